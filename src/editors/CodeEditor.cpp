#include "editors/CodeEditor.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/controller/IDEController.h"

namespace kestrel {

CodeEditor::CodeEditor(wxWindow* parent, IDEController* controller, Selection selection, BaseEditor* owner,
                       std::string property, std::string viewName)
    : BaseEditor(parent, controller, std::move(selection), {"TarnForm", "TarnCode", "TarnPage"}, "CodeEditor", owner),
      property_(std::move(property)),
      viewName_(std::move(viewName)) {
  text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxTE_MULTILINE | wxTE_RICH2 | wxHSCROLL);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(text_, 1, wxEXPAND);
  _SetSizer(sizer);
  Load();
  text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (_blocking) return;
    auto scope = _blocking.Guard();
    _controller->pre_commit({object_}, property_, Text());
  });

  auto yes = [](const MessageArgs&) -> Json { return true; };
  handlers_.Add("CanUndo", [this](const MessageArgs&) -> Json { return text_->CanUndo(); });
  handlers_.Add("CanRedo", [this](const MessageArgs&) -> Json { return text_->CanRedo(); });
  handlers_.Add("CanPaste", [this](const MessageArgs&) -> Json { return text_->CanPaste(); });
  handlers_.Add("CanCut", [this](const MessageArgs&) -> Json { return !text_->GetStringSelection().empty(); });
  handlers_.Add("CanCopy", [this](const MessageArgs&) -> Json { return !text_->GetStringSelection().empty(); });
  for (const char* name : {"CanClear", "CanSelectAll", "CanFindReplace", "CanGotoLine", "CanBlockComment",
                           "CanBlockUncomment"})
    handlers_.Add(name, yes);
  handlers_.Add("CanFormatCode", [this](const MessageArgs&) -> Json {
    const std::string language = object_ ? object_->GetText("language") : std::string();
    return language == "BASIC" || language == "JavaScript";
  });
  handlers_.Add("Undo", [this](const MessageArgs&) -> Json { return text_->Undo(), Json(); });
  handlers_.Add("Redo", [this](const MessageArgs&) -> Json { return text_->Redo(), Json(); });
  handlers_.Add("Cut", [this](const MessageArgs&) -> Json { return text_->Cut(), Json(); });
  handlers_.Add("Copy", [this](const MessageArgs&) -> Json { return text_->Copy(), Json(); });
  handlers_.Add("Paste", [this](const MessageArgs&) -> Json { return text_->Paste(), Json(); });
  handlers_.Add("Clear", [this](const MessageArgs&) -> Json {
    long from, to;
    text_->GetSelection(&from, &to);
    if (from != to) text_->Remove(from, to);
    return nullptr;
  });
  handlers_.Add("SelectAll", [this](const MessageArgs&) -> Json { return text_->SelectAll(), Json(); });
  handlers_.Add("GetSelectedText",
                [this](const MessageArgs&) -> Json { return text_->GetStringSelection().utf8_string(); });
  handlers_.Add("GetCurrentPos", [this](const MessageArgs&) -> Json { return text_->GetInsertionPoint(); });
  handlers_.Add("GetLength", [this](const MessageArgs&) -> Json { return text_->GetLastPosition(); });
  auto gotoPos = [this](long pos) {
    pos = std::clamp(pos, 0L, text_->GetLastPosition());
    text_->SetInsertionPoint(pos);
    text_->ShowPosition(pos);
    text_->SetFocus();
  };
  handlers_.Add("GotoPos", [gotoPos](const MessageArgs& a) -> Json {
    Json p = a.Arg(0);
    gotoPos(p.is_number() ? p.get<long>() : 0);
    return nullptr;
  });
  handlers_.Add("GotoTop", [gotoPos](const MessageArgs&) -> Json { return gotoPos(0), Json(); });
  handlers_.Add("GotoBottom", [this, gotoPos](const MessageArgs&) -> Json {
    return gotoPos(text_->XYToPosition(0, std::max(0, text_->GetNumberOfLines() - 1))), Json();
  });
  handlers_.Add("SetSavePoint", [this](const MessageArgs&) -> Json { return text_->DiscardEdits(), Json(); });
  // These need the styled code control of the full editor; accepted here.
  for (const char* name :
       {"Replace", "GotoLineDialog", "GotoFunction", "BlockComment", "BlockUncomment", "FormatCode", "Restyle"})
    handlers_.Add(name, [](const MessageArgs&) -> Json { return nullptr; });
}

std::string CodeEditor::Text() const { return text_->GetValue().utf8_string(); }

void CodeEditor::SetText(const std::string& text) { text_->SetValue(wxString::FromUTF8(text)); }

void CodeEditor::Load() {
  auto scope = _blocking.Guard();
  long from, to;
  text_->GetSelection(&from, &to);
  text_->ChangeValue(wxString::FromUTF8(object_ ? object_->GetText(property_) : std::string()));
  text_->SetSelection(std::min(from, text_->GetLastPosition()), std::min(to, text_->GetLastPosition()));
}

bool CodeEditor::is_dirty() const { return object_ && Text() != object_->GetText(property_); }

void CodeEditor::do_commit(const OptSelection& selection) {
  if (!object_ || (selection && !InSelection(*selection, object_.get()))) return;
  if (Text() == object_->GetText(property_)) return;
  auto scope = _blocking.Guard();
  _controller->set_property({object_}, property_, Text());
}

void CodeEditor::do_refresh(const OptSelection& selection) {
  if (_blocking) return;
  if (!selection || selection->empty() || InSelection(*selection, object_.get()) || property_ == "styleheaders")
    Load();
}

void CodeEditor::do_select(const Selection& selection, const std::string&) {
  _selection = selection;
  // Gathered here, on the GUI thread, where the tree cannot change meanwhile;
  // a worker may colour with the copy.
  keywords_ = _controller->GetObjIds();
  keywords_ = _controller->GetObjEventIds(nullptr, std::move(keywords_));
}

void CodeEditor::OnClose(wxEvent& event) {
  do_commit();
  event.Skip();
}

void CodeEditor::do_save(const OptSelection&) { _dirty = false; }

void CodeEditor::update_property(const Selection& selection, const std::string& property, const Json&, bool) {
  if (_blocking || property != property_ || !InSelection(selection, object_.get())) return;
  Load();
}

}  // namespace kestrel
