// The main window. This layer is the bare frame that start-up shows and whose
// closing ends the event loop; menus, panels and the project open join later.
#pragma once
#include <memory>
#include <string>

#include <wx/frame.h>

namespace kestrel {

class IDEController;
class Settings;

class MainFrame : public wxFrame {
 public:
  MainFrame(wxWindow* parent, IDEController& controller, std::shared_ptr<Settings> settings,
            const std::string& projectFile);

  const std::string& projectFile() const { return projectFile_; }

 private:
  void OnClose(wxCloseEvent& event);
  IDEController& controller_;
  std::shared_ptr<Settings> settings_;
  std::string projectFile_;
};

}  // namespace kestrel
