/*
 * Edits one text property of the selected objects in a window that stays open beside the rest of
 * the program. The constructor loads the text of the first object and registers the dialog as a
 * view. From then on changes travel both ways: the control's text events go out through
 * pre_commit, and edits made elsewhere come in through do_pre_commit, with _blocking stopping the
 * dialog from answering its own. OK and Apply store the text with set_property. OK, Cancel and the
 * window's close button all go through Closing, which does its work once.
 */
#include "editors/CodeEditorDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "editors/CodeEditorCtrl.h"

namespace kestrel {

namespace {

std::string LineFeedsOnly(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each CR becomes LF and swallows an LF right after it: "a\r\nb\rc" becomes "a\nb\nc", with no
    // blank line added for the pair.
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

wxSize StoredSize(const IDEController& controller, const wxSize& fallback) {
  const Settings* s = controller.GetSettings();
  // Until two numbers have been stored, the size passed to the constructor applies.
  if (!s || s->ide_codeWindowSize.size() < 2) return fallback;
  return wxSize(s->ide_codeWindowSize[0], s->ide_codeWindowSize[1]);
}

}  // namespace

CodeEditorDialog::CodeEditorDialog(const CodeEditorRequest& request, const wxPoint& pos, const wxSize& size, long style)
    : ControllerProtocol(request.controller, request.selection, {"TarnForm", "TarnCode", "TarnPage"},
                         "CodeEditorDialog"),
      request_(request) {
  IDEController& controller = *request.controller;
  controller.PopupEditorOpened();
  wxDialog::Create(request.grid, wxID_ANY, wxString::FromUTF8(request.caption), pos, StoredSize(controller, size),
                   style);
  registration_ = controller.AddBroadcastView(this);
  if (request.grid) SetFont(request.grid->GetFont());

  // This comes before the text is read, so the editor starts from the property as the commit
  // leaves it.
  controller._commit();
  std::string value;
  // Only the first object's text is shown, though writing back goes to the whole selection. An
  // empty selection, or a null first entry, gives an empty editor.
  if (!request_.selection.empty() && request_.selection.front())
    value = request_.selection.front()->GetText(request_.real_name);

  CodeEditorCtrl::Options options;
  options.text = value;
  options.popup = true;
  control_ = new CodeEditorCtrl(this, controller, request_.language, options);
  // Without this, undo could take back the loading of the text and leave the editor empty.
  control_->EmptyUndoBuffer();

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(control_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
  auto* buttons = new wxStdDialogButtonSizer();
  buttons->AddButton(new wxButton(this, wxID_OK));
  buttons->AddButton(new wxButton(this, wxID_APPLY));
  buttons->AddButton(new wxButton(this, wxID_CANCEL));
  buttons->Realize();
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizer(sizer);
  Layout();

  // The main window's shortcuts would take the keys typed into the text.
  control_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    // A focus event can still arrive after Closing has turned the shortcuts on; the test keeps it
    // from turning them off again.
    if (!closed_) _controller->toggle_accelerators(false);
  });
  control_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
    event.Skip();
    _controller->toggle_accelerators(true);
  });
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnApply(); }, wxID_APPLY);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { Closing(); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Closing(); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // The skip lets the dialog lay out its sizer as usual. The size stored next is the one
    // StoredSize gives to the next editor.
    event.Skip();
    if (Settings* s = _controller->GetSettings()) s->ide_codeWindowSize = {event.GetSize().x, event.GetSize().y};
  });
  control_->Bind(EVT_TEXT_MODIFIED, [this](TextEvent& event) {
    event.Skip();
    // The guard holds while pre_commit runs, so if the change is sent back to this dialog,
    // do_pre_commit returns at once and the text being typed is not replaced.
    auto guard = _blocking.Guard();
    _controller->pre_commit(request_.selection, request_.real_name, event.text);
  });
}

// Destroyed with its parent while still open: the registration leaves the
// broadcast list.
CodeEditorDialog::~CodeEditorDialog() = default;

std::string CodeEditorDialog::Text() const { return LineFeedsOnly(control_->RawText()); }

void CodeEditorDialog::do_pre_commit(const Selection& selection, const std::string& property, const Json& value) {
  if (_blocking) return;
  if (!SameSelection(selection, request_.selection) || property != request_.real_name || !value.is_string()) return;
  // Equal text is left alone, since setting it again would lose the caret position and add an undo
  // step.
  if (control_->RawText() != value.get_ref<const std::string&>())
    control_->SetText(wxString::FromUTF8(value.get<std::string>()));
}

void CodeEditorDialog::OnOK() {
  const std::string text = Text();
  // Copies: the dialog is on its way out.
  IDEController* controller = _controller;
  const Selection selection = request_.selection;
  const std::string property = request_.real_name;
  // The page's style sheet reaches every design page only through a refresh.
  const bool css = request_.caption == "styleheaders" || request_.caption.find("projectCSS") != std::string::npos;
  // Closing comes first so that the dialog has left the broadcast list before the property is
  // written. The text was read earlier, while the control was certain to exist.
  Closing();
  controller->set_property(selection, property, text);
  if (css) controller->refresh();
}

void CodeEditorDialog::OnApply() {
  _controller->set_property(request_.selection, request_.real_name, Text());
  _controller->refresh();
}

void CodeEditorDialog::Closing() {
  if (closed_) return;
  // Set before anything else, so that a second close request, or one caused by the steps below,
  // returns at once.
  closed_ = true;
  registration_.Reset();
  // The row is given back only while the controller still counts a pop-up editor as open, and
  // calling an empty function would throw.
  if (_controller->PopupEditorOpen() && request_.giveBack) request_.giveBack();
  _controller->toggle_accelerators(true);
  Hide();
  Destroy();
}

}  // namespace kestrel
