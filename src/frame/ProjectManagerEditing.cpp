// The explorer's editing commands: rename by label editing, move, delete,
// cut, copy and paste through the controller's clipboard, and files dropped
// on the panel turned into code modules.
#include <algorithm>
#include <charconv>
#include <limits>
#include <filesystem>

#include <wx/dnd.h>
#include <wx/msgdlg.h>
#include <wx/treectrl.h>

#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/controller/IDEController.h"
#include "core/controller/UserError.h"
#include "core/dialogs/WxHost.h"
#include "frame/ProjectManagerPanel.h"
#include "model/code/Unicode.h"
#include "model/project/ProjectPaths.h"
#include "model/template/TemplateText.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

// A decimal number with optional blanks around it and an optional sign.
std::optional<double> ParseNumber(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool DigitsOnly(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// Properties copied to a pasted object: the value map without run-time
// values (a fresh `_uuid` and links come with the new object) and without the
// children, which travel as records.
Json PropertiesOf(const TarnObject& object) {
  Json record = Json::object();
  for (const auto& item : object.Values().items()) {
    if (item.key().empty() || item.key()[0] == '_' || item.key() == "children") continue;
    record[item.key()] = item.value();
  }
  return record;
}

std::string ChildId(const std::string& id, const TarnObject& project) {
  if (id.empty() || !project.UniqueId(id).empty()) return id;
  if (!project.UniqueId(id + "Copy").empty()) return id + "Copy";
  return project.UniqueId(id + "Copy", true);
}

Json ChildRecord(const TarnObject& child, const TarnObject& project) {
  Json record = PropertiesOf(child);
  record["!type"] = child.Type();
  record["id"] = ChildId(child.Id(), project);
  Json children = Json::array();
  for (const auto& grandchild : child.Children()) children.push_back(ChildRecord(*grandchild, project));
  record["children"] = children;
  return record;
}

// True when `folder` is `inner` or holds it.
bool Holds(const fs::path& folder, const fs::path& inner) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(folder, ec);
  const fs::path b = fs::weakly_canonical(inner, ec);
  auto ia = a.begin();
  auto ib = b.begin();
  for (; ia != a.end(); ++ia, ++ib)
    if (ib == b.end() || *ia != *ib) return false;
  return true;
}

class PMPDropTarget : public wxFileDropTarget {
 public:
  PMPDropTarget(IDEController* controller, ProjectManagerPanel* panel) : controller_(controller), panel_(panel) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    if (!controller_) return false;
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.utf8_string());
    return panel_->DropFiles(paths);
  }

 private:
  IDEController* controller_;
  ProjectManagerPanel* panel_;
};

}  // namespace

// ---------------------------------------------------------------- rules

namespace explorer {

std::optional<IdProblem> CheckNewId(const std::string& text, const std::set<std::string>& taken) {
  if (taken.count(text))
    return IdProblem{Translate("This ID is already used by another object."), Translate("Duplicate ID")};
  if (text.find_first_of(" -") != std::string::npos)
    return IdProblem{Translate("ID cannot contain spaces or dashes."), Translate("Bad ID")};
  std::size_t pos = 0;
  if (text.empty() || !unicode::IsLetter(unicode::NextCodePoint(text, pos)))
    return IdProblem{Translate("ID must start with a letter."), Translate("Bad ID")};
  auto head = [](unsigned char c) { return std::isalpha(c) || c == '_' || c == '$'; };
  auto tail = [&](unsigned char c) { return head(c) || (c >= '0' && c <= '9'); };
  bool valid = head(static_cast<unsigned char>(text[0])) && (static_cast<unsigned char>(text[0]) < 0x80);
  for (std::size_t i = 1; valid && i < text.size(); ++i)
    valid = static_cast<unsigned char>(text[i]) < 0x80 && tail(static_cast<unsigned char>(text[i]));
  if (!valid) return IdProblem{Translate("ID must be a valid javascript identifier."), Translate("Bad ID")};
  return std::nullopt;
}

Json ShiftedPosition(const Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (!text.empty() && text.back() == '%') {
      // A percentage that is no number stays as it is.
      if (auto number = ParseNumber(std::string_view(text).substr(0, text.size() - 1)))
        return tmpl::FloatRepr(*number + 10) + "%";
      return value;
    }
    if (DigitsOnly(text)) {
      unsigned long long number = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
      if (ec == std::errc() && number <= std::numeric_limits<unsigned long long>::max() - 10) return number + 10;
    }
    return value;
  }
  if (value.is_number_unsigned()) return value.get<unsigned long long>() + 10;
  if (value.is_number_integer()) return value.get<long long>() + 10;
  if (value.is_number_float()) return value.get<double>() + 10;
  return value;
}

Json PasteRecord(const TarnObject& widget, const TarnObject& project, bool shift) {
  Json record = PropertiesOf(widget);
  record["!type"] = widget.Type();
  if (shift) {
    record["left"] = ShiftedPosition(widget.GetProperty("left"));
    record["top"] = ShiftedPosition(widget.GetProperty("top"));
  }
  static const std::set<std::string> unexamined = {"cached_js", "expanded_pmp", "borderscss", "fontscss"};
  for (auto& item : record.items()) {
    if (unexamined.count(item.key())) continue;
    if (widget.IsEventProperty(item.key())) item.value() = "";
  }
  Json children = Json::array();
  for (const auto& child : widget.Children()) children.push_back(ChildRecord(*child, project));
  record["children"] = children;
  return record;
}

}  // namespace explorer

// ---------------------------------------------------------------- rename

void ProjectManagerPanel::OnActivate(wxTreeEvent& event) {
  TarnObjectPtr object = ObjectOf(event.GetItem());
  if (!object || object->Kind() == BuiltinKind::Page) {
    event.Skip();
    return;
  }
  tree_->EditLabel(event.GetItem());
}

void ProjectManagerPanel::OnBeginEdit(wxTreeEvent& event) {
  TarnObjectPtr object = ObjectOf(event.GetItem());
  if (!object || object->Kind() == BuiltinKind::Page) event.Veto();
}

void ProjectManagerPanel::OnEditEnd(wxTreeEvent& event) {
  if (event.IsEditCancelled() || !event.GetItem().IsOk()) return;
  TarnObjectPtr object = ObjectOf(event.GetItem());
  if (!object || !_controller) return;
  // An edit confirmed as it started changes nothing, also for a linked code
  // module, whose label is its path and no id (the generic tree reports this
  // as a cancel, native trees do not).
  if (event.GetLabel() == tree_->GetItemText(event.GetItem())) {
    event.Veto();
    return;
  }
  const std::string text = explorer::StripSuffixes(event.GetLabel().utf8_string());
  if (text != object->Id()) {
    if (auto problem = explorer::CheckNewId(text, _controller->GetObjIds())) {
      ShowError(problem->message, problem->caption);
      event.Veto();
      return;
    }
  }
  _controller->set_property({object}, "id", text);
  // The broadcast has relabelled the node with its suffix; the typed text
  // must not replace that label.
  event.Veto();
}

// ---------------------------------------------------------------- move, delete

void ProjectManagerPanel::OnBtnMoveButton(const std::string& action) {
  TarnObjectPtr object = SelectedObject();
  if (!object || !_controller) return;
  tree_->SetFocus();
  _controller->Modify(static_cast<IDEPanel*>(this), action, object);
  if (IDEPanel* work = _controller->PanelOf("work")) work->do_refresh(Selection{object});
}

void ProjectManagerPanel::OnBtnDeleteButton() {
  TarnObjectPtr object = SelectedObject();
  if (!object || !_controller) return;
  if (object->Kind() == BuiltinKind::Form || object->Kind() == BuiltinKind::Code) {
    if (RunMessageBox(this, wxString::FromUTF8(Translate("Are you sure you want to delete this item?")),
                      wxString::FromUTF8(Translate("Delete?")), wxYES_NO | wxICON_QUESTION | wxCENTRE) != wxID_YES)
      return;
  }
  _controller->delete_({object});
}

// ---------------------------------------------------------------- clipboard

void ProjectManagerPanel::Copy() {
  TarnObjectPtr object = SelectedObject();
  if (!object || !_controller) return;
  _controller->CopyToClipboard({object});
}

void ProjectManagerPanel::Cut() {
  TarnObjectPtr object = SelectedObject();
  if (!object || !_controller) return;
  Copy();
  _controller->delete_({object});
}

void ProjectManagerPanel::Paste() {
  TarnObjectPtr target = SelectedObject();
  if (!target || !_controller || !_controller->GetCurrent()) return;
  const TarnObjectPtr project = _controller->GetCurrent();
  const TarnObjectPtr shown = _controller->current_object();
  const std::vector<TarnObjectPtr> snapshot = _controller->GetClipboard();
  Selection pasted;
  for (const auto& widget : snapshot) {
    if (!widget) continue;
    const bool shift = shown && widget->Parent() == shown;
    Json record = explorer::PasteRecord(*widget, *project, shift);
    TarnObjectPtr copy = TarnObject::Create(widget->Class(), record, _controller->GetPalette(), _controller->Host());
    // The position is in the record already; AddWidget leaves 0, 0 alone.
    if (TarnObjectPtr added = _controller->AddWidget(copy, 0, 0, true, target)) pasted.push_back(added);
  }
  Update_(_controller->ObjectIndex());
  _controller->RegenerateDesignAfterEdit(pasted);
  _controller->refresh(std::nullopt, false);
  if (!pasted.empty()) _controller->select(pasted, "Design");
}

// ---------------------------------------------------------------- drop

void ProjectManagerPanel::InstallDropTarget() { SetDropTarget(new PMPDropTarget(_controller, this)); }

bool ProjectManagerPanel::DropFiles(const std::vector<std::string>& paths) {
  if (!_controller || !_controller->GetCurrent()) return false;
  const TarnObjectPtr project = _controller->GetCurrent();
  const fs::path folder = fs::absolute(ProjectFolder(project->GetText("filename")));
  auto tell = [this](const std::string& text) {
    RunMessageBox(this, wxString::FromUTF8(text), "Kestrel", wxOK | wxCENTRE);
  };
  for (const auto& dropped : paths) {
    try {
      fs::path path = fs::absolute(fs::path(dropped)).lexically_normal();
      if (path.filename().empty()) path = path.parent_path();
      const std::string name = path.filename().string();
      if (name.empty() || name == "..") continue;
      std::error_code ec;
      const bool isFolder = fs::is_directory(path, ec);

      std::string text = Translate("Binary content.  Do not edit.");
      if (!isFolder && TarnBuild::IsEditableFile(name)) text = ReadProjectText(path.string());

      const std::string id = project->UniqueId(name);
      if (id.empty()) {
        tell(Translate("File already exists"));
        return false;
      }

      const fs::path target = folder / name;
      const bool targetExists = fs::exists(fs::symlink_status(target, ec));
      if (isFolder) {
        if (Holds(path, folder)) {
          tell(Translate("Cannot copy a folder into itself!"));
          return false;
        }
        if (targetExists) {
          tell(Translate("Already exists!"));
          return false;
        }
        fs::copy(path, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      } else if (targetExists) {
        // The very file dropped again is used as it is; another file of that
        // name (the project file included) is never replaced.
        if (!fs::equivalent(path, target, ec)) {
          tell(Translate("Already exists!"));
          return false;
        }
      } else if (!fs::copy_file(path, target, ec)) {
        // A module whose file is not in the project folder would be a broken link.
        log::GetLogger("ProjectManagerPanel").Warning("Cannot copy " + path.string() + ": " + ec.message());
        tell(Fmt(Translate("Cannot copy {}: {}"), path.string(), ec.message()));
        return false;
      }

      const std::string src = fs::path(name).generic_string();
      _controller->AddCode(_controller->ChooseFromPalette(TarnLoader::PAL_CODE), id, text, src);

      if (path.extension().string() == ".db") {
        auto& index = _controller->Index();
        if (index.size() > 1 && index[1]) {
          const TarnObjectPtr page = index[1];
          _controller->set_property({page}, "manifest", page->GetText("manifest") + "\n" + src);
        }
      }

      if (isFolder) {
        for (const auto& entry : fs::recursive_directory_iterator(target, ec)) {
          const std::string file = entry.path().filename().string();
          if (!entry.is_directory(ec) && file.find(' ') != std::string::npos)
            tell(Substitute(Translate("Illegal filename: {filename}"), "{filename}", file));
        }
      }
    } catch (...) {
      // An unreadable file, a failed folder copy: the user is told which and why.
      ReportUserError(this, std::current_exception());
      return false;
    }
  }
  return true;
}

}  // namespace kestrel
