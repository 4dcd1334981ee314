/*
 * Runs the find and replace window, which does no searching itself: it packs its fields into a
 * request and sends that to the controller as a message. The constructor fills the controls from
 * the settings, and Closing writes them back and hides the window, so the same object can be shown
 * again through Present. Each search first moves its texts to the front of the history lists.
 * While the window is active the controller's accelerators are off, and both deactivation and
 * Closing turn them on again.
 */
#include "dialogs/FindDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gbsizer.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/config/Settings.h"
#include "model/host/Host.h"

namespace kestrel {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return s.utf8_string(); }

// The longest history kept: 10 without settings, and a negative setting counts as 0.
int MaxItems(const IDEController& controller) {
  return controller.GetSettings() ? std::max(0, controller.GetSettings()->ide_findDialog_maxItems) : 10;
}

wxArrayString Items(const std::vector<std::string>& list) {
  wxArrayString out;
  for (const auto& item : list) out.Add(W(item));
  return out;
}

std::vector<std::string> Items(const wxComboBox* box) {
  std::vector<std::string> out;
  for (unsigned i = 0; i < box->GetCount(); ++i) out.push_back(U(box->GetString(i)));
  return out;
}

}  // namespace

Find::Find(wxWindow* parent, IDEController& controller)
    : wxDialog(parent, wxID_ANY, _("Find and Replace")), MAX_ITEMS(MaxItems(controller)), controller_(controller) {
  // The settings may be null; each control then gets a fixed default, such as empty lists, the
  // first scope and the direction Down.
  const Settings* s = controller.GetSettings();
  auto* grid = new wxGridBagSizer(10, 10);
  const int label = wxLEFT | wxALIGN_CENTER_VERTICAL;
  const int button = wxLEFT | wxEXPAND;

  grid->Add(new wxStaticText(this, wxID_ANY, _("&Find What")), wxGBPosition(0, 0), wxDefaultSpan, label, 2);
  findCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(253, 26),
                             s ? Items(s->ide_findDialog_findList) : wxArrayString(), wxCB_DROPDOWN);
  findCombo->SetMaxSize(wxSize(253, -1));
  grid->Add(findCombo, wxGBPosition(0, 1), wxGBSpan(1, 2));
  findNextButton = new wxButton(this, wxID_ANY, _("Find &Next"));
  findNextButton->SetDefault();
  grid->Add(findNextButton, wxGBPosition(0, 3), wxDefaultSpan, button, 5);

  grid->Add(new wxStaticText(this, wxID_ANY, _("&Replace With")), wxGBPosition(1, 0), wxDefaultSpan, label, 2);
  replaceCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(253, 26),
                                s ? Items(s->ide_findDialog_replaceList) : wxArrayString(), wxCB_DROPDOWN);
  replaceCombo->SetMaxSize(wxSize(253, -1));
  grid->Add(replaceCombo, wxGBPosition(1, 1), wxGBSpan(1, 2));
  replaceButton = new wxButton(this, wxID_REPLACE, _("&Replace"));
  grid->Add(replaceButton, wxGBPosition(1, 3), wxDefaultSpan, button, 5);

  grid->Add(new wxStaticText(this, wxID_ANY, _("&Scope")), wxGBPosition(2, 0), wxDefaultSpan, label, 2);
  // The order matters: the selected index is sent as the scope and compared with the controller's
  // SCOPE_ constants.
  wxArrayString scopes;
  scopes.Add(_("Current Code Tab"));
  scopes.Add(_("Open Code Tabs"));
  scopes.Add(_("All Code"));
  scopeChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxSize(250, -1), scopes);
  const int scope = s ? s->ide_findDialog_scope : 0;
  // A stored scope outside 0 to 2 falls back to 0, as an invalid index must not reach the control.
  scopeChoice->SetSelection(scope >= 0 && scope < 3 ? scope : 0);
  grid->Add(scopeChoice, wxGBPosition(2, 1), wxGBSpan(1, 2), wxTOP | wxBOTTOM | wxRIGHT | wxEXPAND, 3);
  replaceAllButton = new wxButton(this, wxID_ANY, _("Replace &All"));
  grid->Add(replaceAllButton, wxGBPosition(2, 3), wxDefaultSpan, button, 5);

  wholeWord = new wxCheckBox(this, wxID_ANY, _("Find &Whole Word Only"));
  wholeWord->SetValue(s && s->ide_findDialog_wholeWord);
  grid->Add(wholeWord, wxGBPosition(3, 0), wxGBSpan(1, 2), wxTOP | wxBOTTOM, 4);
  // Index 0 is Up and 1 is Down; Request and Closing rely on this order.
  wxArrayString directions;
  directions.Add(_("Up"));
  directions.Add(_("Down"));
  direction = new wxRadioBox(this, wxID_ANY, _("&Direction"), wxDefaultPosition, wxDefaultSize, directions, 1,
                             wxRA_SPECIFY_COLS);
  const int dir = s ? s->ide_findDialog_dir : 1;
  // Any stored value other than 0 selects Down.
  direction->SetSelection(dir == 0 ? 0 : 1);
  grid->Add(direction, wxGBPosition(3, 2), wxGBSpan(2, 1), wxTOP | wxALIGN_RIGHT, 4);
  cancelButton = new wxButton(this, wxID_CANCEL);
  grid->Add(cancelButton, wxGBPosition(3, 3), wxDefaultSpan, button, 5);

  matchCase = new wxCheckBox(this, wxID_ANY, _("&Match Case"));
  matchCase->SetValue(s && s->ide_findDialog_matchCase);
  grid->Add(matchCase, wxGBPosition(4, 0), wxGBSpan(1, 2));

  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(grid, 1, wxALL | wxEXPAND, 15);
  SetSizerAndFit(outer);
  CentreOnParent();

  findNextButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFindNext(); });
  replaceButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReplace(); });
  replaceAllButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnReplaceAll(); });
  // Cancel, the Escape key (which the dialog turns into Cancel) and the close box.
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Closing(); }, wxID_CANCEL);
  // The event is not skipped and the window is not destroyed, so the close box only hides it.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Closing(); });
  // Runs OnShown at each showing, whoever caused it; Skip lets the toolkit handle the event too.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    if (event.IsShown()) OnShown();
  });
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
    event.Skip();
    // Passes false when the window becomes active and true when it stops being so.
    controller_.toggle_accelerators(!event.GetActive());
  });
  for (wxComboBox* box : {findCombo, replaceCombo}) {
    box->Bind(wxEVT_SET_FOCUS, [box](wxFocusEvent& event) {
      event.Skip();
      // After the toolkit has placed the caret.
      box->CallAfter([box] { box->SelectAll(); });
    });
  }
}

// The controller is told, so that it does not go on using a destroyed window.
Find::~Find() { controller_.FindDialogGone(this); }

std::string Find::find_text() const { return U(findCombo->GetValue()); }

// No value leaves the present text alone, while an empty string clears it.
void Find::set_find_text(const std::optional<std::string>& text) {
  if (text) findCombo->SetValue(W(*text));
}

// Showing a hidden window raises the show event, and OnShown sets the focus. A window already on
// show gets no such event, so the focus is set here.
void Find::Present() {
  if (!IsShown()) {
    CentreOnParent();
    Show();
  } else {
    Raise();
    findCombo->SetFocus();
  }
}

// Adjusts the scope when the current view is not "Code". With objects open, the current tab gives
// way to the open tabs and the wider scopes stay; with none open, the scope becomes the whole
// project. In the code view the user's choice is kept.
void Find::OnShown() {
  findCombo->SetFocus();
  if (controller_.current_view() == std::optional<std::string>("Code")) return;
  const bool open = !controller_.open_objects().empty();
  if (open && scopeChoice->GetSelection() == IDEController::SCOPE_CURRENT_DOC)
    scopeChoice->SetSelection(IDEController::SCOPE_OPEN_DOCS);
  else if (!open)
    scopeChoice->SetSelection(IDEController::SCOPE_PROJECT);
}

// The shared form of a search, read from the controls at the moment of the call. A choice without
// a selection answers -1, which is sent as 0.
Json Find::Request() const {
  return Json{{"find", U(findCombo->GetValue())},
              {"replace", U(replaceCombo->GetValue())},
              {"match_case", matchCase->GetValue()},
              {"whole_word", wholeWord->GetValue()},
              {"dir", direction->GetSelection() == 0 ? IDEController::DIR_UP : IDEController::DIR_DOWN},
              {"scope", std::max(0, scopeChoice->GetSelection())}};
}

// Moves the box's text to the front of its list. The comparison ignores case and the newest
// spelling wins: with "foo" and "Bar" listed, "bar" gives "bar", "foo". An empty text is not
// recorded.
void Find::UpdateHistory(wxComboBox* box) const {
  // Copied first, because changing the list can change the text field; the last line puts it back.
  const wxString text = box->GetValue();
  if (text.empty()) return;
  for (unsigned i = 0; i < box->GetCount(); ++i) {
    if (box->GetString(i).IsSameAs(text, false)) {
      box->Delete(i);
      break;
    }
  }
  // Inserted before the list is cut, so the oldest entries fall off the end. With a limit of 0 the
  // new entry goes too, but the text stays in the field.
  box->Insert(text, 0);
  while (static_cast<int>(box->GetCount()) > MAX_ITEMS) box->Delete(box->GetCount() - 1);
  box->SetValue(text);
}

void Find::OnFindNext() {
  if (findCombo->GetValue().empty()) return;
  UpdateHistory(findCombo);
  UpdateHistory(replaceCombo);
  // The search options travel as the message's keyword part; the positional part is an empty
  // array.
  controller_.Message(this, IDECMessages::MSG_FIND_NEXT, MessageArgs(Json::array(), Request()));
  // A search may have moved the focus to a code view.
  Raise();
  SetFocus();
}

// Replaces one occurrence, then searches on through OnFindNext, which also updates the histories.
// This message carries the request nested under "find_message", unlike the other two, which pass
// it directly.
void Find::OnReplace() {
  if (findCombo->GetValue().empty()) return;
  controller_.Message(this, IDECMessages::MSG_FIND_REPLACE_ONE,
                      MessageArgs(Json::array(), Json{{"find_message", Request()}}));
  OnFindNext();
}

void Find::OnReplaceAll() {
  if (findCombo->GetValue().empty()) return;
  UpdateHistory(findCombo);
  UpdateHistory(replaceCombo);
  Json count = controller_.Message(this, IDECMessages::MSG_FIND_REPLACE_ALL, MessageArgs(Json::array(), Request()));
  // A null answer means there is no count to report, so no message is shown; a count of 0 is
  // reported.
  if (count.is_null()) return;
  std::string text = Translate("{count} occurrence(s) replaced.");
  // The placeholder is 7 characters long. A translation that lacks it is shown unchanged.
  if (auto at = text.find("{count}"); at != std::string::npos) text.replace(at, 7, count.dump());
  controller_.Host()->MessageBox(text, Translate("Occurrence(s) Replaced"), MB_OK | MB_ICON_INFORMATION);
}

// Serves Cancel, Escape and the close box alike. The options and histories reach the settings only
// here, so until then they live in the controls alone.
void Find::Closing() {
  if (Settings* s = controller_.GetSettings()) {
    s->ide_findDialog_wholeWord = wholeWord->GetValue();
    s->ide_findDialog_matchCase = matchCase->GetValue();
    s->ide_findDialog_dir = direction->GetSelection() == 0 ? 0 : 1;
    // The lists are saved as the boxes hold them, newest first, already cut to MAX_ITEMS by
    // UpdateHistory if a search was made.
    s->ide_findDialog_findList = Items(findCombo);
    s->ide_findDialog_replaceList = Items(replaceCombo);
    s->ide_findDialog_scope = std::max(0, scopeChoice->GetSelection());
  }
  Hide();
  // A hidden window is not always told that it stopped being active.
  controller_.toggle_accelerators(true);
}

}  // namespace kestrel
