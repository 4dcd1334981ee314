// The hosting deploy's sign-in wizard: a demo page, a sign-up page and a
// login page in a book whose pages change only under the wizard's control.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "dialogs/ProductHeader.h"

class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxSimplebook;
class wxStaticText;
class wxTextCtrl;

namespace kestrel {

class Settings;

// Checks an account with the service; throws on refusal (GaleError) or failure.
using GaleVerifier = std::function<void(const std::string& email, const std::string& password)>;

class GaleDemoPage : public wxPanel {
 public:
  explicit GaleDemoPage(wxWindow* parent);
  wxRadioButton* signup = nullptr;
  wxRadioButton* login = nullptr;
};

class GaleSignupPage : public wxPanel {
 public:
  GaleSignupPage(wxWindow* parent, const std::string& dashboard, const BrowserOpener* open);
};

class GaleLoginPage : public wxPanel {
 public:
  GaleLoginPage(wxWindow* parent, const std::string& dashboard, const BrowserOpener* open, GaleVerifier verifier);
  // Checks the two fields with the service; shows the outcome on the message line.
  bool verify();
  wxTextCtrl* email = nullptr;
  wxTextCtrl* password = nullptr;
  wxStaticText* message = nullptr;

 private:
  GaleVerifier verifier_;
};

class GaleDialog : public wxDialog {
 public:
  enum State { DEMO_SIGNUP = 0, DEMO_LOGIN = 1, LOGIN = 2, SIGNUP = 3, DEPLOY = 4, VERIFY = 5 };
  enum Page { PAGE_DEMO = 0, PAGE_SIGNUP = 1, PAGE_LOGIN = 2 };

  // `verifier` defaults to the hosting client at the settings' address.
  GaleDialog(wxWindow* parent, const Settings& settings, GaleVerifier verifier = {});

  void change_state(int state);

  // Results.
  std::optional<std::string> email, password;
  bool disable_dialog = false;

  int state() const { return state_; }
  std::optional<int> back_state() const { return back_; }

  wxSimplebook* book = nullptr;
  GaleDemoPage* demo = nullptr;
  GaleSignupPage* signup = nullptr;
  GaleLoginPage* login = nullptr;
  wxCheckBox* dont_show = nullptr;
  wxButton* back_button = nullptr;
  wxButton* forward_button = nullptr;
  BrowserOpener openBrowser = SystemBrowser();

 private:
  void OnClose(wxCloseEvent& event);
  void Finish();
  int state_ = DEMO_SIGNUP;
  std::optional<int> back_;
  int forward_ = SIGNUP;
  wxSizer* buttons_ = nullptr;
};

}  // namespace kestrel
