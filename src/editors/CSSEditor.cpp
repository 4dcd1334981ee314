/*
 * Adapts the code view to a style sheet held in another property of the object. Loading,
 * committing and searching stay with the base class; the overrides change how refreshes, property
 * updates, formatting, the JavaScript view and ESLint behave. An edit first runs the base handler
 * and then tells the controller that the project's CSS has changed.
 */
#include "editors/CSSEditor.h"

#include "base/TarnLog.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "editors/CSSEditorFormat.h"
#include "editors/CodeEditorCtrl.h"
#include "model/translator/Translator.h"

namespace kestrel {

CSSEditor::CSSEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* embedded)
    : CodeEditor(parent, controller, std::move(selection), embedded, Kind{"styleheaders", "CSS"}) {}

void CSSEditor::do_refresh(const OptSelection& selection) {
  if (!object_) return;
  if (selection && !selection->empty() && !InSelection(*selection, object_.get())) return;
  // Unlike the base view's refresh, this one does not restore the selection or the scroll position
  // after the load.
  Load(false);
}

void CSSEditor::update_property(const Selection& selection, const std::string& property, const Json&, bool) {
  // Handler names and languages are for the page's Code view.
  if (selection.size() != 1 || selection.front() != object_ || property != property_) return;
  // An update that matches the text, such as the commit of this view's own edit, leaves the
  // control alone, so the caret stays put.
  if (Stored() != Text()) {
    SetText(Stored());
    ctrl_->SendFunctionEvent();
  }
}

void CSSEditor::OnTextModified(TextEvent& event) {
  CodeEditor::OnTextModified(event);
  if (_controller) _controller->NoteProjectCssModified();
}

void CSSEditor::FormatCode() {
  const std::string language = Language();
  if (language == "BASIC") {
    ctrl_->format_code();
  } else if (language == "JavaScript") {
    // A style sheet goes through the CSS formatter: a JavaScript one would
    // read "a:hover" as a label.
    auto formatted = FormatCss(Text(), INDENT_SPACES);
    // No result means the formatter failed and has logged it; the text stays as it was.
    if (!formatted) return;
    ctrl_->BeginUndoAction();
    ctrl_->SetTextRaw(formatted->c_str());
    ctrl_->EndUndoAction();
  }
}

void CSSEditor::ViewJavascript() {
  const int from = ctrl_->GetSelectionStart(), to = ctrl_->GetSelectionEnd();
  std::string code = Text();
  if (from != to) {
    const int first = ctrl_->LineFromPosition(from);
    const int last = std::max(first, ctrl_->LineFromPosition(to - 1));
    code = ctrl_->RawRange(ctrl_->PositionFromLine(first), ctrl_->GetLineEndPosition(last));
  }
  if (Language() == "BASIC") {
    try {
      code = translator_->translate(code, std::nullopt, std::nullopt, _controller->GetCurrent(), true);
    } catch (...) {
      ReportUserError(this, std::current_exception());  // the translator says why
      return;
    }
  } else {
    code = Text();
  }
  ClipboardMessageDialog dialog(this, wxString::FromUTF8(code), _("JavaScript"));
  dialog.CentreOnParent();
  dialog.ShowModal();
}

void CSSEditor::RunESLint() {
  std::string report;
  try {
    report = translator_->eslint(Text());
  } catch (...) {
    ReportUserError(this, std::current_exception());
    return;
  }
  if (report.empty()) report = _("Hooray! No problems found.").utf8_string();
  // Passing true refills a report window that is still open instead of stacking a second one.
  ShowReport(report, true);
}

}  // namespace kestrel
