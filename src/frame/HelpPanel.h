// The help panel: a bold title over an HTML description, showing the help of
// what was selected last in the property grid or the toolbox. Other views
// reach it through the controller's message "SetHelpText".
#pragma once
#include <functional>
#include <string>

#include "core/controller/IDEPanel.h"

class wxStaticText;
class wxHtmlWindow;
class wxHtmlLinkEvent;

namespace kestrel {

class HelpPanel : public IDEPanel {
 public:
  HelpPanel(wxWindow* parent, IDEController* controller);

  // The title as plain text; the description (HTML) as a new page.
  void SetHelpText(const std::string& label, const std::string& description);
  Json Message(const std::string& method, const MessageArgs& args = {}) override;

  // Opens an address in the system browser; tests replace it.
  std::function<void(const std::string&)> openBrowser;

  wxStaticText* label() const { return _label; }
  wxHtmlWindow* description() const { return _desc; }

 private:
  void OnLink(wxHtmlLinkEvent& event);

  wxStaticText* _label;
  wxHtmlWindow* _desc;
  MessageTable handlers_;
};

}  // namespace kestrel
