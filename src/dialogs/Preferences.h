// The modal Preferences dialog: six tabs over copies of the settings and of
// the open project's deployment location. Nothing is applied before OK;
// Cancel discards every edit.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/validate.h>

#include "dialogs/ProductHeader.h"
#include "model/object/TarnObject.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxKeyEvent;
class wxNotebook;
class wxRadioButton;
class wxTextCtrl;

namespace kestrel {

class IDEController;
class LocalServer;
class Settings;

// Lets digits, control keys and navigation keys into a text box; any other
// character is dropped with the bell (unless validators are silent).
class NumbersOnly : public wxValidator {
 public:
  NumbersOnly();
  wxObject* Clone() const override { return new NumbersOnly; }
  // One or more digits.
  bool Validate(wxWindow* parent) override;
  bool TransferToWindow() override { return true; }
  bool TransferFromWindow() override { return true; }
  void OnChar(wxKeyEvent& event);
};

// A text box followed by "Browse..."; the chooser opens at the box's value.
struct PathField {
  wxTextCtrl* text = nullptr;
  wxButton* button = nullptr;
};

class DeployPrefs : public wxPanel {
 public:
  // The eight fields of one deployment location, as text.
  struct Location {
    std::string protocol, port, server, path, userName, password, key, localPath;
  };

  DeployPrefs(Settings& settings, wxWindow* parent);

  Location global;   // entry 0 of deploy_servers
  Location project;  // the project's deploy_* properties
  bool deploy_global = true;

  // Clicking a scope's radio button; the scope shown already does nothing.
  void OnScopeChange(wxRadioButton* button);
  // Shows the copy of the scope `button` names.
  void ChangeScope(wxRadioButton* button);
  // Stores the fields into the copy of the scope shown.
  void SaveScope();
  void OnProtocolChoice();

  wxRadioButton* globalButton = nullptr;
  wxRadioButton* projectButton = nullptr;
  wxChoice* protocol = nullptr;
  wxTextCtrl* server = nullptr;
  wxTextCtrl* port = nullptr;
  wxTextCtrl* path = nullptr;
  wxTextCtrl* userName = nullptr;
  wxTextCtrl* password = nullptr;
  PathField key, localPath;
  wxCheckBox* saveOnDeploy = nullptr;

 private:
  Location& Shown() { return deploy_global ? global : project; }
};

class LanguagePrefs : public wxPanel {
 public:
  LanguagePrefs(Settings& settings, wxWindow* parent);
  // "System Default" (the empty code), then `languages` by code.
  void Fill(const std::map<std::string, std::string>& languages, const std::string& selected);
  std::string SelectedCode() const;

  wxChoice* language = nullptr;

 private:
  std::vector<std::string> codes_;
};

class CodePrefs : public wxPanel {
 public:
  CodePrefs(Settings& settings, wxWindow* parent);
  // Indent 2, size 11, colours not reversed, the face "Courier New".
  void OnBtnDefault();

  wxChoice* font = nullptr;
  wxChoice* size = nullptr;
  wxChoice* indent = nullptr;
  wxCheckBox* reverse = nullptr;
  wxButton* defaults = nullptr;
};

class GaleBuilderPrefs : public wxPanel {
 public:
  GaleBuilderPrefs(Settings& settings, wxWindow* parent);

  wxTextCtrl* credentials = nullptr;
  PathField downloadTo;
};

class GaleServerPrefs : public wxPanel {
 public:
  GaleServerPrefs(Settings& settings, wxWindow* parent);
  // The hosting dashboard's forgot-password and sign-up pages.
  void OnBtnForgot();
  void OnBtnSignup();
  // The dashboard's base address; empty when none is configured.
  std::string Dashboard() const;

  wxTextCtrl* email = nullptr;
  wxTextCtrl* password = nullptr;
  wxButton* forgot = nullptr;
  wxButton* signup = nullptr;
  BrowserOpener openBrowser = SystemBrowser();

 private:
  Settings& settings_;
};

class AdvancedPrefs : public wxPanel {
 public:
  AdvancedPrefs(Settings& settings, wxWindow* parent);

  wxTextCtrl* staticPort = nullptr;
  PathField toolbox;
  wxCheckBox* deployOnSave = nullptr;
};

class Preferences : public wxDialog {
 public:
  enum Tab { TAB_DEPLOY, TAB_LANGUAGE, TAB_CODE, TAB_GALEBUILDER, TAB_GALESERVER, TAB_ADVANCED };

  // `code`: opens on the Code tab. Works on the controller's open project.
  Preferences(wxWindow* parent, IDEController& controller, bool code = false);

  // What OK does: applies every tab and ends the dialog with the OK result.
  // False, with the dialog kept open, when a port is refused or the local
  // server cannot be restarted.
  bool _button_ok_click();

  wxNotebook* notebook = nullptr;
  DeployPrefs* deploy = nullptr;
  LanguagePrefs* language = nullptr;
  CodePrefs* code = nullptr;
  GaleBuilderPrefs* galeBuilder = nullptr;
  GaleServerPrefs* galeServer = nullptr;
  AdvancedPrefs* advanced = nullptr;

  // Asks for a folder or a file to open, starting at `current`; nothing on
  // Cancel. The toolkit's choosers by default; tests answer it.
  std::function<std::optional<std::string>(bool folder, const std::string& current)> choosePath;

  // The running static server (the application's by default; none in a bare run).
  LocalServer* localServer;

 private:
  void _init_data();
  bool PortsAccepted();
  bool RestartLocalServer(int port);
  void ApplyDeploy();
  void Tell(const std::string& text);

  IDEController& controller_;
  Settings& settings_;
  TarnObjectPtr project_;
  DeployPrefs::Location loadedGlobal_, loadedProject_;
  std::string loadedStaticPort_;
};

// The number of a static port field: empty counts as 0; nothing for other
// text or a number above 65535.
std::optional<int> StaticPortNumber(const std::string& text);
// A deploy port field: empty, or a number from 1 to 65535.
bool IsDeployPort(const std::string& text);

// Runs the dialog modal, centred on `parent`; true after OK.
bool RunPreferences(wxWindow* parent, IDEController& controller, bool code = false);

}  // namespace kestrel
