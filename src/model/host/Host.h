// How the wx-free model reaches the user: message boxes through an injected
// host. The GUI implements it with real dialogs; tests give a fake that
// answers and records.
#pragma once
#include <optional>
#include <string>

namespace kestrel {

// Button sets and icons of a message box (combinable flags).
enum MessageStyle : int {
  MB_OK = 0x0004,
  MB_YES_NO = 0x000A,
  MB_CANCEL = 0x0010,
  MB_YES_NO_CANCEL = MB_YES_NO | MB_CANCEL,
  MB_NO_DEFAULT = 0x0080,  // No, not Yes, answers Enter
  MB_ICON_ERROR = 0x0200,
  MB_ICON_WARNING = 0x0100,
  MB_ICON_QUESTION = 0x0400,
  MB_ICON_INFORMATION = 0x0800,
};

// Answers of a message box.
enum MessageAnswer : int { ANSWER_OK = 1, ANSWER_YES = 2, ANSWER_NO = 3, ANSWER_CANCEL = 4 };

class IHost {
 public:
  virtual ~IHost() = default;
  // A modal message box; answers the button pressed.
  virtual int MessageBox(const std::string& text, const std::string& caption, int style) = 0;
};

// A host that can also show a save-file dialog (the backup offer before an
// old project's controls are converted). Callers ask the IHost they are
// given whether it is one of these.
class IFileDialogHost {
 public:
  virtual ~IFileDialogHost() = default;
  struct SaveRequest {
    std::string message;      // dialog title
    std::string folder;       // where it opens
    std::string defaultName;  // proposed file name
    std::string wildcard;     // "Label (*.ext)|*.ext"
    bool confirmOverwrite = true;
  };
  // The chosen path, or nothing on Cancel.
  virtual std::optional<std::string> SaveFileDialog(const SaveRequest& request) = 0;
};

// Translation of user-facing texts (the message catalogue "kestrel"); the GUI
// installs the real catalogue, without one the text stays as written.
std::string Translate(const std::string& text);
using TranslateFn = std::string (*)(const std::string&);
void SetTranslator(TranslateFn fn);

}  // namespace kestrel
