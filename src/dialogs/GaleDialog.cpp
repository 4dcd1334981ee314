/*
 * Walks the user from a choice between signing up and signing in, through the login fields, to
 * credentials checked by a verifier. One state machine, change_state(), drives it: each step it
 * completes shows a page, labels the forward button and stores the next targets in forward_ and
 * back_. The two buttons feed those targets back into it, and the radio buttons of the first page
 * feed it their own states. A successful check copies the fields into the dialog's results, and
 * the deploy step then ends the dialog with wxID_OK. Callers must look at the return code, because
 * a verified email and password stay set when the dialog is cancelled afterwards.
 */
#include "dialogs/GaleDialog.h"

#include <algorithm>

#include <wx/arrstr.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/config/Settings.h"
#include "core/dialogs/WxHost.h"
#include "net/GaleApi.h"
#include "deploy/GaleDeploy.h"
#include "model/host/Host.h"

namespace kestrel {

namespace {
wxString T(const char* text) { return wxString::FromUTF8(Translate(text)); }

// The size a text needs in a font: its widest line by its lines' heights.
wxSize TextSize(const wxWindow* w, const wxString& text, const wxFont& font) {
  wxSize out;
  // The '\0' turns off wxSplit's escape character, so a backslash in a text is kept as it is.
  for (const wxString& line : wxSplit(text, '\n', '\0')) {
    int x = 0, y = 0;
    // An empty line is measured as a space so that it still adds a line's height: "a\n\nb" counts
    // three heights, not two. The font is passed in, so the window's own font plays no part.
    w->GetTextExtent(line.empty() ? wxString(" ") : line, &x, &y, nullptr, nullptr, &font);
    out.x = std::max(out.x, x);
    out.y += y;
  }
  return out;
}

// Sets a larger font. GTK answers the control's best size in its old font
// until the control is first shown (a page of the book may never have been),
// so the sizers would give it the old text's room: its minimum is its best
// size with the text measured in the new font.
void SetLargerFont(wxWindow* w, const wxFont& font) {
  // Read before SetFont, since the text's old size is measured in this font further down.
  const wxFont old = w->GetFont();
  w->SetFont(font);
  const wxSize best = w->GetBestSize();
  const wxSize now = TextSize(w, w->GetLabel(), font);
  // The best size already has room for the new text, so the minimum is left alone.
  if (best.x >= now.x && best.y >= now.y) return;
  const wxSize was = TextSize(w, w->GetLabel(), old);
  // What the best size has beyond the old text is the control's own padding, and it is kept. With
  // a best size of 110 by 20, old text of 100 by 16 and new text of 180 by 30, the minimum becomes
  // 190 by 34.
  w->SetMinSize(wxSize(std::max(best.x, best.x - was.x + now.x), std::max(best.y, best.y - was.y + now.y)));
}

// Makes a bold title at 1.85 times the default size, so 10 points become 18.5. The fractional size
// calls keep the half point that whole point sizes would lose.
wxStaticText* Header(wxWindow* parent, const wxString& text, int style = 0) {
  auto* t = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style);
  wxFont f = t->GetFont();
  f.SetFractionalPointSize(f.GetFractionalPointSize() * 1.85);
  f.SetWeight(wxFONTWEIGHT_BOLD);
  SetLargerFont(t, f);
  return t;
}

// The weaker of the two enlargements: bold at 1.385 times the current size. It multiplies the font
// the control has now, so a second call on the same control would enlarge it again.
void Emphasise(wxWindow* w) {
  wxFont f = w->GetFont();
  f.SetFractionalPointSize(f.GetFractionalPointSize() * 1.385);
  f.SetWeight(wxFONTWEIGHT_BOLD);
  SetLargerFont(w, f);
}

// Wrapped at 400 pixels; lines begun by a tab are broken by hand already and
// keep their breaks even where the font makes them wider.
wxStaticText* Text(wxWindow* parent, const wxString& text) {
  auto* t = new wxStaticText(parent, wxID_ANY, text);
  int width = 400;
  // The widest tabbed line sets the width for the whole text, plain paragraphs included. One of
  // 430 pixels gives 431, while one of 300 leaves the 400. The extra pixel keeps that line just
  // inside the limit.
  for (const wxString& line : wxSplit(text, '\n', '\0'))
    if (line.StartsWith("\t")) width = std::max(width, t->GetTextExtent(line).x + 1);
  t->Wrap(width);
  return t;
}

wxHyperlinkCtrl* Link(wxWindow* parent, const wxString& label, const std::string& url, const BrowserOpener* open) {
  auto* link = new wxHyperlinkCtrl(parent, wxID_ANY, label, wxString::FromUTF8(url));
  Emphasise(link);
  // The pointer is captured, not the function behind it, so an opener assigned later is the one
  // used, and the pointer must still be valid at the click. The event is not skipped, which keeps
  // wxWidgets from launching its default browser as well. With no opener a click does nothing.
  link->Bind(wxEVT_HYPERLINK, [open, url](wxHyperlinkEvent&) {
    if (open && *open) (*open)(url);
  });
  return link;
}
}  // namespace

GaleDemoPage::GaleDemoPage(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Demo") {
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(Header(this, T("You're deploying to GaleServer using a"), wxALIGN_CENTRE_HORIZONTAL), 0,
         wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL, 10);
  s->Add(Header(this, T("demo account!"), wxALIGN_CENTRE_HORIZONTAL), 0,
         wxBOTTOM | wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL, 10);
  // The sentences are translated one by one and joined here. The leading tabs mark the lines whose
  // breaks Text() must keep.
  const wxString text = T("Signing up for a GaleServer account gives you access to useful and powerful features:") +
                        "\n\n\t" + T("- Your apps are not removed after an hour") + "\n\t" +
                        T("- You can change the link for your app") + "\n\t" +
                        T("- You get powerful email and storage capabilities") + "\n\n" +
                        T("Best of all, signing up is free and just takes a few seconds!");
  s->Add(Text(this, text), 0, wxALL, 10);
  auto* radios = new wxBoxSizer(wxVERTICAL);
  // wxRB_GROUP starts a group that the next radio button joins, so choosing one clears the other.
  // The dialog binds both to decide where its forward button leads.
  signup = new wxRadioButton(this, wxID_ANY, T("I'd like to sign up for an account"), wxDefaultPosition, wxDefaultSize,
                             wxRB_GROUP);
  login = new wxRadioButton(this, wxID_ANY, T("I've already got an account and would like to sign in"));
  radios->Add(signup, 0, wxALL, 5);
  radios->Add(login, 0, wxLEFT | wxRIGHT, 5);
  s->Add(radios, 0, wxLEFT, 30);
  s->AddSpacer(15);
  SetSizer(s);
}

GaleSignupPage::GaleSignupPage(wxWindow* parent, const std::string& dashboard, const BrowserOpener* open)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Signup") {
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(Header(this, T("Sign up for GaleServer")));
  // Continuation lines start with a tab too, followed by spaces that align them under the item.
  // Without the tab Text() would not count them when it picks the wrap width.
  const wxString first = T("Signing up for GaleServer just takes a few seconds!") + "\n\n\t" +
                         T("- Click the link below to open the GaleServer sign up form in") + "\n\t   " +
                         T("your browser.");
  s->Add(Text(this, first), 0, wxALL | wxEXPAND, 20);
  s->Add(Link(this, T("Sign up for GaleServer"), dashboard + "/#/signup", open), 0,
         wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL, 20);
  const wxString second = "\t" + T("- After you've signed up, wait for the confirmation email") + "\n\t   " +
                          T("to arrive and follow the directions in the email to") + "\n\t   " +
                          T("confirm your account.") + "\n\n" +
                          T("Once you've confirmed your account you can continue by clicking the Login button below.");
  s->Add(Text(this, second), 0, wxALL, 20);
  SetSizer(s);
}

// The page keeps the verifier for verify(), which calls it without testing for an empty one.
// GaleDialog puts in a default before it builds the page.
GaleLoginPage::GaleLoginPage(wxWindow* parent, const std::string& dashboard, const BrowserOpener* open,
                             GaleVerifier verifier)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "Login"),
      verifier_(std::move(verifier)) {
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(Header(this, T("Login to GaleServer")));
  s->AddSpacer(20);
  s->Add(Text(this, T("Your account information will be saved securely for future use.")), 0, wxLEFT | wxRIGHT, 15);
  s->AddSpacer(10);
  auto* grid = new wxFlexGridSizer(2);
  grid->AddGrowableCol(1);
  email = new wxTextCtrl(this, wxID_ANY);
  password = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
  grid->Add(new wxStaticText(this, wxID_ANY, T("Email")), 0, wxALL, 5);
  grid->Add(email, 0, wxALL | wxEXPAND, 5);
  grid->Add(new wxStaticText(this, wxID_ANY, T("Password")), 0, wxALL, 5);
  grid->Add(password, 0, wxALL | wxEXPAND, 5);
  // An empty label fills the first column of the third row, so the link lands under the fields.
  grid->Add(new wxStaticText(this, wxID_ANY, wxString()), 0, wxALL, 5);
  grid->Add(Link(this, T("I forgot my password"), dashboard + "/#/forgot", open), 0, wxALL, 5);
  s->Add(grid, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);
  message = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
  // Must come before the measuring below, which uses the message's current font.
  Emphasise(message);
  // 400 by 30 pixels, or what the longest of its texts needs; the room is
  // kept while the line is hidden, so the dialog fits it from the start.
  wxSize room(400, 30);
  // These are the texts verify() can show. One added there belongs in this list too, or it may not
  // fit, as the control does not resize itself to its label. IncTo raises width and height
  // separately, so the room covers the largest of both.
  for (const wxString& text : {T("Login verified!"), T("Please confirm your account before uploading."),
                               T("Login problem! Please try again.")})
    room.IncTo(TextSize(message, text, message->GetFont()));
  message->SetMinSize(room);
  message->Hide();
  s->Add(message, 0, wxTOP | wxALIGN_CENTER_HORIZONTAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 50);
  SetSizer(s);
}

// Runs the verifier on the calling thread and returns after it has finished. The result is true
// only if the verifier returns without throwing; a refusal or a failure becomes text on the
// message line.
bool GaleLoginPage::verify() {
  wxProgressDialog wait(T("Please wait..."), T("Verifying your login information..."), 100, this,
                        wxPD_APP_MODAL | wxPD_AUTO_HIDE);
  // The verifier reports no progress, so the bar shows activity instead of a percentage.
  wait.Pulse();
  bool ok = false;
  try {
    verifier_(email->GetValue().utf8_string(), password->GetValue().utf8_string());
    ok = true;
    message->SetLabel(T("Login verified!"));
  } catch (const GaleError& e) {
    // Status 403 is shown as an account awaiting confirmation. Another status, such as 401, gets
    // the general text.
    message->SetLabel(e.status == 403 ? T("Please confirm your account before uploading.")
                                      : T("Login problem! Please try again."));
  } catch (const std::exception&) {
    message->SetLabel(T("Login problem! Please try again."));
  }
  // Reaching the maximum of 100 makes wxPD_AUTO_HIDE close the progress window, after success and
  // handled failure alike.
  wait.Update(100);
  message->Show();
  Layout();
  return ok;
}

GaleDialog::GaleDialog(wxWindow* parent, const Settings& settings, GaleVerifier verifier)
    : wxDialog(parent, wxID_ANY, T("GaleServer Deploy")) {
  if (!verifier) {
    // The address is copied into the lambda, so the verifier does not need the settings to outlive
    // this constructor. Each check makes its own GaleApi.
    const std::string base = GaleServerAddress(settings);
    verifier = [base](const std::string& e, const std::string& p) { GaleApi(base).verify(e, p); };
  }
  const std::string dashboard = GaleDashboardAddress(settings);
  book = new wxSimplebook(this);
  demo = new GaleDemoPage(book);
  // The pages get the member's address, so assigning openBrowser after construction changes what
  // their links do.
  signup = new GaleSignupPage(book, dashboard, &openBrowser);
  login = new GaleLoginPage(book, dashboard, &openBrowser, std::move(verifier));
  // The order must match the Page enum, whose values change_state() passes to SetSelection as
  // indexes.
  book->AddPage(demo, wxString());
  book->AddPage(signup, wxString());
  book->AddPage(login, wxString());

  dont_show = new wxCheckBox(this, wxID_ANY, T("Don't show this dialog again"));
  back_button = new wxButton(this, wxID_ANY, T("< &Back"));
  forward_button = new wxButton(this, wxID_ANY, T("Login"));
  back_button->Hide();

  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(book, 1, wxTOP | wxLEFT | wxRIGHT | wxEXPAND, 15);
  s->Add(new wxStaticLine(this), 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
  s->AddSpacer(5);
  buttons_ = new wxBoxSizer(wxHORIZONTAL);
  buttons_->Add(dont_show, 0, wxALIGN_CENTER_VERTICAL);
  buttons_->AddStretchSpacer();
  buttons_->Add(back_button, 0, wxRIGHT, 10);
  buttons_->Add(forward_button);
  s->Add(buttons_, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
  SetSizer(s);

  // forward_ is read at the click, so this one binding serves every step.
  forward_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { change_state(forward_); });
  back_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    if (back_) change_state(*back_);
  });
  demo->signup->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { change_state(DEMO_SIGNUP); });
  demo->login->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { change_state(DEMO_LOGIN); });
  Bind(wxEVT_CLOSE_WINDOW, &GaleDialog::OnClose, this);

  // Sets the first label and targets in place of the members' initial values. It needs the book,
  // the buttons and their sizer to exist, and it runs before Fit so that the label is measured.
  change_state(DEMO_LOGIN);
  Fit();
}

// Enters a state. Most cases set the page, the label and the targets, then fall out to the layout
// and the storing of state_. A failed check, DEPLOY and an unknown number return early, the last
// without changing anything.
void GaleDialog::change_state(int state) {
  switch (state) {
    case DEMO_SIGNUP:
    case DEMO_LOGIN:
      book->SetSelection(PAGE_DEMO);
      forward_button->SetLabel(state == DEMO_SIGNUP ? T("Sign up") : T("Login"));
      back_button->Hide();
      forward_ = state == DEMO_SIGNUP ? SIGNUP : LOGIN;
      break;
    case SIGNUP:
      book->SetSelection(PAGE_SIGNUP);
      forward_button->SetLabel(T("Login"));
      back_button->Show();
      forward_ = LOGIN;
      // Returns to the demo page with signing up still the forward step.
      back_ = DEMO_SIGNUP;
      break;
    case LOGIN:
      book->SetSelection(PAGE_LOGIN);
      forward_button->SetLabel(T("Verify"));
      back_button->Show();
      forward_ = VERIFY;
      // state_ still holds the step being left, so Back returns there: DEMO_LOGIN if the user came
      // straight from the demo page, SIGNUP if by way of the sign-up page.
      back_ = state_;
      break;
    case VERIFY:
      if (login->verify()) {
        // The fields are copied right after the check, so the results hold the pair that was
        // verified, even if the boxes are edited before Deploy. The page and back_ stay as they
        // were.
        email = login->email->GetValue().utf8_string();
        password = login->password->GetValue().utf8_string();
        forward_button->SetLabel(T("Deploy"));
        forward_ = DEPLOY;
      } else {
        // Back keeps the target the login page had.
        state_ = back_.value_or(DEMO_LOGIN);
        // The LOGIN case takes back_ from state_, which was LOGIN until the line above; Back would
        // then lead to the login page itself. Coming from SIGNUP, state_ is put back to SIGNUP,
        // and this call sets back_ to SIGNUP and state_ to LOGIN. The return keeps VERIFY from
        // being stored over that.
        change_state(LOGIN);
        return;
      }
      break;
    case DEPLOY:
      // Read only on Deploy, so a cancelled dialog leaves disable_dialog false whatever the box
      // shows.
      disable_dialog = dont_show->GetValue();
      state_ = DEPLOY;
      Finish();
      return;
    default:
      return;
  }
  // A new label or a shown Back button changes the widths in the row, so it is laid out again.
  buttons_->Layout();
  Layout();
  // Stored last because the LOGIN case needs the previous state.
  state_ = state;
}

// EndModal is valid only during a modal run. A modeless dialog gets the same return code and is
// hidden, so its results can still be read.
void GaleDialog::Finish() {
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}

// Asks before giving up the deployment, with No as the default answer. Anything but Yes vetoes the
// close and leaves the wizard at its current step.
void GaleDialog::OnClose(wxCloseEvent& event) {
  const int answer = ShowMessageBox(T("Cancel your deployment?"), T("GaleServer Deploy"),
                                    wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
  if (answer == wxYES) {
    SetReturnCode(wxID_CANCEL);
    event.Skip();  // the dialog's own close ends it as Cancel
  } else {
    event.Veto();
  }
}

}  // namespace kestrel
