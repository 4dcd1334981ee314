// The modal "Create a Project" dialog: the project file's path, the language
// and the default form size. It creates nothing; after the modal run the
// caller reads `results`.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/dialog.h>

class wxButton;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;

namespace kestrel {

class IDEController;

class NewProjectDialog : public wxDialog {
 public:
  NewProjectDialog(wxWindow* parent, IDEController& controller);

  // Empty until Create; then "project_file", "language" and "form_size". A
  // bare name typed as the file lies in the proposed file's folder.
  std::map<std::string, std::string> results;

  // The proposed project file: a free "ProjectN.project" (no such file and no
  // "ProjectN.kestrel" folder) beside the open project's folder, else in
  // `projectsFolder` (the application's ProjectsFolder()).
  static std::string DefaultPath(const IDEController& controller, const std::string& projectsFolder);

  // Asks for a folder (message, start folder); nothing on Cancel. A folder
  // chooser by default; tests answer it.
  std::function<std::optional<std::string>(const std::string&, const std::string&)> chooseFolder;

  // What the buttons call.
  void on_ok();
  void _on_browse();

  wxTextCtrl* fileText() const { return file_; }
  const std::vector<wxRadioButton*>& radios() const { return radios_; }
  wxListCtrl* sizeList() const { return sizes_; }
  wxButton* createButton() const { return create_; }

 private:
  void RefreshCreate();

  IDEController& controller_;
  std::vector<std::pair<std::string, std::string>> languages_;  // (label, value)
  std::string proposedFolder_;
  wxTextCtrl* file_ = nullptr;
  std::vector<wxRadioButton*> radios_;
  wxListCtrl* sizes_ = nullptr;
  wxButton* create_ = nullptr;
};

// Runs the dialog modal over `parent`: its results after Create, nothing
// after Cancel.
std::optional<std::map<std::string, std::string>> RunNewProjectDialog(wxWindow* parent, IDEController& controller);

}  // namespace kestrel
