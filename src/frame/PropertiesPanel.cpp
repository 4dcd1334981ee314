#include "frame/PropertiesPanel.h"

#include <limits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <wx/msgdlg.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "core/controller/FormReferences.h"
#include "core/controller/IDEController.h"
#include "core/dialogs/WxHost.h"
#include "frame/IconProperty.h"
#include "frame/PropertiesPanelRules.h"
#include "model/code/CodeScan.h"
#include "model/host/Host.h"
#include "model/object/Events.h"
#include "model/project/ProjectJson.h"
#include "model/template/ShortHelp.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

// The grid places its row editors itself. Scrolling a row's button into view
// when the press gives it the focus moved it from under the pointer and the
// click was lost: the button of the top row sticks out of the grid by a pixel
// whenever the grid is scrolled.
class RowGrid : public wxPropertyGrid {
 protected:
  bool ShouldScrollToChildOnFocus(wxWindow* child) override {
    return child != GetEditorControlSecondary() && wxPropertyGrid::ShouldScrollToChildOnFocus(child);
  }
  // The rows' help goes to the help panel. Left to the toolkit it would also
  // overwrite the main window's first status field at every row change, and
  // with it what the program said there (a refused value, a formatter error).
  wxStatusBar* GetStatusBar() override { return nullptr; }
};

class RowGridManager : public wxPropertyGridManager {
 protected:
  wxPropertyGrid* CreatePropertyGrid() const override { return new RowGrid; }
};

const log::Logger& Log() { return log::GetLogger("PropertiesPanel"); }

wxString W(const std::string& s) { return wxString::FromUTF8(s); }
std::string U(const wxString& s) { return s.utf8_string(); }

// A stored value as the text a row shows.
std::string Text(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  return value.dump();
}

std::string TypeOf(const Json& shadow) {
  const auto it = shadow.find("type");
  return it != shadow.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string Key(const Json& shadow, const char* key) {
  const auto it = shadow.find(key);
  return it != shadow.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Json Field(const Json& shadow, const char* key) {
  const auto it = shadow.find(key);
  return it != shadow.end() ? *it : Json();
}

bool IsFormChoice(const std::string& name) { return NamesAForm(name); }

bool IsIntText(const std::string& text, long& out) {
  const auto n = ParseWholeNumberAfterBlanks(text);
  if (!n || *n < std::numeric_limits<long>::min() || *n > std::numeric_limits<long>::max()) return false;
  out = static_cast<long>(*n);
  return true;
}

// The project's page: the first child of the project.
TarnObjectPtr PageOf(const TarnObjectPtr& project) {
  if (!project) return nullptr;
  for (const auto& child : project->Children())
    if (child->Kind() == BuiltinKind::Page) return child;
  return nullptr;
}

// A long-text row whose button hands the text to the pop-up code editor.
class CssProperty : public wxLongStringProperty {
 public:
  CssProperty(PropertiesPanel* panel, const wxString& label, const wxString& name, const wxString& value)
      : wxLongStringProperty(label, name, value), panel_(panel) {}

 protected:
  bool DisplayEditorDialog(wxPropertyGrid*, wxVariant&) override {
    panel_->OnCssButton(this);
    return false;
  }

 private:
  PropertiesPanel* panel_;
};

// Told what a whole-number row refused: a key typed, or the text committed.
using Refusal = std::function<void(const wxString& refused, bool key)>;

// The whole-number row's key filter drops every other key without a word;
// this one names the key it drops, and refuses an emptied row the same way.
class WholeNumberValidator : public wxNumericPropertyValidator {
 public:
  explicit WholeNumberValidator(Refusal refused) : wxNumericPropertyValidator(Signed), refused_(std::move(refused)) {
    Bind(wxEVT_CHAR, &WholeNumberValidator::OnKey, this);
  }
  WholeNumberValidator(const WholeNumberValidator& other)
      : wxNumericPropertyValidator(other), refused_(other.refused_) {
    Bind(wxEVT_CHAR, &WholeNumberValidator::OnKey, this);
  }
  wxObject* Clone() const override { return new WholeNumberValidator(*this); }

  // Runs on commit when the text parsed (a number, or nothing at all).
  bool Validate(wxWindow*) override {
    auto* text = wxDynamicCast(GetWindow(), wxTextCtrl);
    long number = 0;
    if (!text || IsIntText(U(text->GetValue()), number)) return true;
    if (refused_) refused_(text->GetValue(), false);
    return false;
  }

 private:
  // Before the toolkit's filter, which eats the key (and rings) after us.
  void OnKey(wxKeyEvent& event) {
    event.Skip();
    const int key = event.GetUnicodeKey();
    if (key < WXK_SPACE || key == WXK_DELETE || IsValidChar(wxUniChar(key))) return;
    if (refused_) refused_(wxString(wxUniChar(key)), true);
  }

  Refusal refused_;
};

// A whole-number row that says what it refused: a key (through its
// validator) or a text that reads as no whole number (pasted, say), which
// the toolkit would drop as "not modified".
class WholeNumberProperty : public wxIntProperty {
 public:
  WholeNumberProperty(const wxString& label, const wxString& name, const Refusal& refused)
      : wxIntProperty(label, name), refused_(refused) {
    SetValidator(WholeNumberValidator(refused));
  }

  bool StringToValue(wxVariant& variant, const wxString& text, int flags) const override {
    if (wxIntProperty::StringToValue(variant, text, flags)) return true;
    long number = 0;
    if ((flags & wxPG_EDITABLE_VALUE) && !text.empty() && !IsIntText(U(text), number) && refused_)
      refused_(text, false);
    return false;
  }

 private:
  Refusal refused_;
};

}  // namespace

PropertiesPanel::PropertiesPanel(wxWindow* parent, IDEController* controller)
    : IDEPanel(parent, controller, {}, {"TarnObject"}, wxSize(192, 66), "PropertiesPanel") {
  SetClientSize(192, 66);
  SetBackgroundColour(*wxWHITE);
  SetLayoutDirection(wxLayout_LeftToRight);

  openCodeEditor = [](const CodeEditorRequest& request) {
    if (!request.controller) return;
    auto* dialog = new CodeEditorDialog(request);
    dialog->CentreOnParent();
    dialog->Show();
  };

  // Made in two steps so that the manager's own grid is a RowGrid.
  pg = new RowGridManager;
  pg->Create(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER | wxPG_AUTO_SORT);
  pg->SetExtraStyle(wxPG_EX_MULTIPLE_SELECTION);
  wxPropertyGrid* g = pg->GetGrid();
  g->AddActionTrigger(wxPG_ACTION_NEXT_PROPERTY, WXK_RETURN);
  g->DedicateKey(WXK_RETURN);
  // Enter moves to the next row, which commits the edit; the last row has
  // none, so Enter commits there itself.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    event.Skip();
    const int key = event.GetKeyCode();
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) return;
    wxPropertyGrid* grid = pg->GetGrid();
    wxPGProperty* row = grid->GetSelection();
    if (!row || !grid->GetEditorControl() || !grid->IsEditorsValueModified()) return;
    wxPropertyGridIterator next = grid->GetIterator(wxPG_ITERATE_VISIBLE, row);
    ++next;
    if (next.AtEnd()) grid->CommitChangesFromEditor();
  });
  // The id check shows its own message box; the grid's would be a second one.
  g->SetValidationFailureBehavior(0);
  pg->AddPage("Object");

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(pg, 1, wxEXPAND);
  SetSizer(sizer);

  // Bound on the manager: bound on its grid they never arrive.
  pg->Bind(wxEVT_PG_CHANGING, &PropertiesPanel::OnPropGridChanging, this);
  pg->Bind(wxEVT_PG_CHANGED, &PropertiesPanel::OnPropGridChange, this);
  pg->Bind(wxEVT_PG_SELECTED, &PropertiesPanel::OnPropGridSelected, this);
  pg->Bind(wxEVT_CHILD_FOCUS, &PropertiesPanel::OnPropGridChildFocus, this);

  handlers_.Add("do_commit", [this](const MessageArgs&) -> Json {
    do_commit();
    return nullptr;
  });
}

wxPropertyGrid* PropertiesPanel::grid() const { return pg->GetGrid(); }

wxPGProperty* PropertiesPanel::Row(const std::string& property) const {
  auto it = _props_by_name.find(property);
  return it == _props_by_name.end() ? nullptr : it->second;
}

Json PropertiesPanel::Message(const std::string& method, const MessageArgs& args) {
  Json answer;
  if (handlers_.Call(method, args, answer)) return answer;
  return nullptr;
}

std::string PropertiesPanel::ProjectDir() const {
  TarnObjectPtr project = _controller ? _controller->GetCurrent() : nullptr;
  if (!project) return {};
  const std::string file = project->GetText("filename");
  return file.empty() ? std::string() : fs::path(file).parent_path().lexically_normal().string();
}

const Json* PropertiesPanel::ShadowOf(const std::string& name) const {
  auto it = _attrs_by_prop_name.find(name);
  return it == _attrs_by_prop_name.end() ? nullptr : &it->second;
}

void PropertiesPanel::do_commit(const OptSelection&) {
  wxPropertyGrid* g = grid();
  if (g && g->GetSelection() && g->GetEditorControl()) g->CommitChangesFromEditor();
}

// ---- rebuild

void PropertiesPanel::do_select(const Selection& selection, const std::string&) {
  do_commit();
  _categories.clear();
  _attrs_by_prop_name.clear();
  _props_by_name.clear();
  attrs.clear();
  _selection.clear();
  _refused_keys.clear();
  if (_controller) _controller->PopupEditorClosed();
  ++_rebuilds;
  // The focused editor goes with the rows, and with it the kill-focus event
  // that would give the accelerators back.
  if (_accelerators_suspended) {
    _accelerators_suspended = false;
    if (_controller) _controller->toggle_accelerators(true);
  }
  pg->Freeze();
  pg->Clear();
  pg->AddPage("Object");
  struct Thaw {
    wxWindow* w;
    ~Thaw() { w->Thaw(); }
  } thaw{pg};

  if (selection.size() > 1) {
    Log().Info("Bailing out - multiple objects!");
    return;
  }
  if (selection.empty() || !selection.front()) return;

  _events = {""};
  if (_controller) _controller->Message(this, IDECMessages::MSG_COMMIT);

  _selection = selection;
  TarnObjectPtr object = display_object();
  if (!object) {
    _selection.clear();
    return;
  }
  _functions.clear();
  std::vector<std::string> functionNames;
  if (TarnObjectPtr code = props::GoverningCode(object)) {
    for (auto& decl : build_code_declarations(code->GetText("script"))) {
      if (!decl->AsFunction()) continue;
      functionNames.push_back(decl->Id());
      _functions.push_back(decl);
    }
  }

  // Groups are named in English (the toolbox files, the collapsed list) and shown translated.
  _categories["Common"] = pg->Append(new wxPropertyCategory(W(Translate("Common")), "Common"));
  // Values the program keeps on objects for itself; a new page's
  // "manifestFile" is one, which no page class declares.
  static const std::set<std::string> skipped = {"children",     "cached_js",             "cache_dirty", "_controller",
                                                "expanded_pmp", "cached_js_script_hash", "manifestFile"};
  const std::string id = object->Id();
  const std::string separator = props::EventSeparator(*object);
  for (const auto& [name, value] : object->Values().items()) {
    // Names with an underscore are run-time values, never shown.
    if (name.empty() || name[0] == '_' || skipped.count(name)) continue;
    if (name == "script" && object->Kind() == BuiltinKind::Widget) continue;
    const Json* shadow = object->Shadow(name);
    if (!shadow) {
      Log().Warning("Property does not exist: " + name);
      continue;
    }
    const std::string display = Key(*shadow, "display");
    AddProperty(display.empty() ? name : display, value, *shadow, name);
    if (IsEvent(*object, name)) _events.push_back(props::EventEntry(name, id, separator, functionNames));
  }

  wxArrayString entries;
  for (const auto& e : _events) entries.Add(W(e));
  auto* events = new wxEnumProperty("events", "events", entries);
  events->SetValue(0L);
  pg->AppendIn(_categories["Common"], events);
  attrs["events"] = Json{{"type", "events"}};
  _attrs_by_prop_name["events"] = attrs["events"];

  SendObjectHelp(*object);

  std::vector<std::string> collapsed;
  if (object->Type() == "Page")
    collapsed = {"Electron", "Frameworks", "GaleBuilder", "Progressive Web App", "GaleServer"};
  else if (object->Type() == "Form")
    collapsed = {"Vazav"};
  for (const auto& group : collapsed)
    if (auto it = _categories.find(group); it != _categories.end()) pg->Collapse(it->second);
  // A new object's rows start at the first header, wherever the last one's were scrolled.
  pg->GetGrid()->Scroll(0, 0);
}

void PropertiesPanel::SendObjectHelp(const TarnObject& object) {
  std::string label, content;
  if (object.Kind() == BuiltinKind::Page) {
    content = object.GetText("description");
  } else {
    label = object.Class()->GetText("_displayname");
    content = object.Class()->GetText("_shorthelp");
    std::string term = object.Class()->GetText("_wikipage");
    if (term.empty()) term = label;
    // The wiki look-up reads a folder: only when the help asks for it.
    if (content.find("_docurl") != std::string::npos)
      content = FillShortHelp(content, _controller ? _controller->get_wiki_page(term) : std::string());
    else
      content = FillShortHelp(content, {});
  }
  if (_controller) _controller->Message(this, IDECMessages::MSG_SET_HELP_TEXT, MessageArgs(Json::array({label, content})));
}

// ---- rows

void PropertiesPanel::AddProperty(const std::string& label, const Json& value, const Json& shadow,
                                  const std::string& name) {
  const std::string type = TypeOf(shadow);
  const wxString l = W(label), n = W(name);
  const std::string projectDir = ProjectDir();
  const std::string text = Text(value);
  wxPGProperty* row = nullptr;
  if (type == "str") {
    if (IsFormChoice(name)) {
      wxArrayString forms;
      forms.Add(wxEmptyString);
      if (auto page = PageOf(_controller ? _controller->GetCurrent() : nullptr))
        for (const auto& child : page->Children())
          if (child->Kind() == BuiltinKind::Form) forms.Add(W(child->Id()));
      row = new wxEnumProperty(l, n, forms);
    } else {
      row = new wxStringProperty(l, n);
    }
  } else if (type == "file") {
    row = new wxFileProperty(l, n);
    row->SetAttribute(wxPG_FILE_SHOW_RELATIVE_PATH, W(projectDir));
  } else if (type == "color") {
    row = new wxColourProperty(l, n);
    row->SetAttribute(wxPG_COLOUR_HAS_ALPHA, true);
  } else if (type == "font") {
    row = new wxFontProperty(l, n, GetFont());
  } else if (type == "dir") {
    row = new wxDirProperty(l, n);
  } else if (type == "image") {
    std::string shown = text;
    if (Field(shadow, "null_value").is_string() && shown == Key(shadow, "null_value")) shown.clear();
    const bool pageIcon = name == "icon" && _selection.size() == 1 && _selection[0]->Kind() == BuiltinKind::Page;
    if (!pageIcon && shown.rfind("data:", 0) == 0) {
      row = new wxLongStringProperty(l, n);
    } else {
      row = pageIcon ? new wxFileProperty(l, n) : new wxImageFileProperty(l, n);
      row->SetAttribute(wxPG_FILE_SHOW_RELATIVE_PATH, W(projectDir));
    }
  } else if (type == "int") {
    long number = 0;
    // A value that is no whole number ("auto") is shown as it stands.
    if (value.is_number_integer() || IsIntText(text, number))
      row = new WholeNumberProperty(
          l, n, [this, name](const wxString& refused, bool key) { RefuseNumber(name, refused, key); });
    else
      row = new wxStringProperty(l, n);
  } else if (type == "enum") {
    wxArrayString keys;
    for (const auto& k : Field(shadow, "keys")) keys.Add(W(Text(k)));
    row = new wxEnumProperty(l, n, keys);
  } else if (type == "css") {
    row = new CssProperty(this, l, n, wxEmptyString);
  } else if (type == "icon") {
    std::vector<std::string> icons;
    for (const auto& i : Field(shadow, "icon_map"))
      if (i.is_string()) icons.push_back(i.get<std::string>());
    row = new IconProperty(std::move(icons), this, l, n);
  } else if (type == "ro") {
    row = new wxStringProperty(l, n);
    row->ChangeFlag(wxPG_PROP_READONLY, true);
  } else {
    return;  // "hidden", "js" and unknown types have no row
  }

  ShowValue(row, shadow, name, value, true);

  std::string group = Key(shadow, "group");
  if (group.empty()) group = "Common";
  auto cat = _categories.find(group);
  if (cat == _categories.end())
    cat = _categories.emplace(group, pg->Append(new wxPropertyCategory(W(Translate(group)), W(group)))).first;
  pg->AppendIn(cat->second, row);

  const Json desc = Field(shadow, "desc");
  if (desc.is_string()) {
    row->SetHelpString(W(desc.get<std::string>()));
  } else if (desc.is_array()) {
    std::string joined;
    for (const auto& d : desc) joined += Text(d);
    row->SetHelpString(W(joined));
  }
  _props_by_name[name] = row;
  _attrs_by_prop_name[name] = shadow;
  attrs[label] = shadow;
}

bool PropertiesPanel::ShowValue(wxPGProperty* row, const Json& shadow, const std::string& name, const Json& value,
                                bool fallback) {
  const std::string type = TypeOf(shadow);
  const std::string text = Text(value);
  auto choose = [&](const wxPGChoices& choices, int index) {
    if (index < 0) {
      if (!fallback) return false;
      Log().Warning(Fmt("{} has a bad enum value: {}", name, text));
      index = 0;
    }
    if (choices.GetCount() > 0) row->SetValue(static_cast<long>(index));
    return true;
  };
  if (type == "enum") {
    int index = -1;
    const Json values = Field(shadow, "values");
    for (std::size_t i = 0; values.is_array() && i < values.size(); ++i)
      if (values[i] == value) {
        index = static_cast<int>(i);
        break;
      }
    if (index >= static_cast<int>(row->GetChoices().GetCount())) index = -1;
    return choose(row->GetChoices(), index);
  }
  if (type == "str" && IsFormChoice(name)) return choose(row->GetChoices(), row->GetChoices().Index(W(text)));
  if (type == "color") {
    const wxColour colour = props::ColourFromText(text);
    if (colour.IsOk())
      row->SetValue(WXVARIANT(colour));
    else
      row->SetValueToUnspecified();
    return true;
  }
  if (type == "font") {
    wxFont font;
    if (text.empty() || !font.SetNativeFontInfo(W(text))) font = GetFont();
    row->SetValue(WXVARIANT(font));
    return true;
  }
  if (type == "file") {
    row->SetValue(W(props::FileRowValue(text, ProjectDir(), Field(shadow, "null_value"))));
    return true;
  }
  if (type == "image") {
    std::string shown = text;
    if (Field(shadow, "null_value").is_string() && shown == Key(shadow, "null_value")) shown.clear();
    const bool pageIcon = name == "icon" && _selection.size() == 1 && _selection[0]->Kind() == BuiltinKind::Page;
    if (!pageIcon && !shown.empty() && shown.rfind("data:", 0) != 0) shown = props::AbsoluteIn(shown, ProjectDir());
    row->SetValue(W(shown));
    return true;
  }
  if (type == "int") {
    long number = 0;
    const bool whole = value.is_number_integer() ? (number = value.get<long>(), true) : IsIntText(text, number);
    if (row->IsKindOf(wxCLASSINFO(wxIntProperty))) {
      if (!whole) return false;
      row->SetValue(number);
    } else {
      row->SetValue(W(text));
    }
    return true;
  }
  row->SetValue(W(text));
  return true;
}

// ---- changes

void PropertiesPanel::OnPropGridChanging(wxPropertyGridEvent& event) {
  wxPGProperty* row = event.GetProperty();
  if (!row || !OneObject()) return;
  const Json* shadow = ShadowOf(U(row->GetName()));
  if (!shadow || row->GetName() != "id") return;
  TarnObjectPtr object = display_object();
  const std::string current = object->Id();
  const std::string wanted = U(event.GetValue().GetString());
  if (wanted == current) return;
  if (auto problem = props::CheckNewId(wanted, _controller->GetObjIds())) {
    RunMessageBox(this, W(problem->message), W(problem->title), wxOK | wxICON_ERROR | wxCENTRE);
    event.Veto();
    return;
  }
}

void PropertiesPanel::OnPropGridChange(wxPropertyGridEvent& event) { RowChanged(event.GetProperty()); }

void PropertiesPanel::RowChanged(wxPGProperty* row) {
  if (_blocking || !row || !OneObject()) return;
  const std::string name = U(row->GetName());
  const Json* shadow = ShadowOf(name);
  if (!shadow) return;
  const std::string type = TypeOf(*shadow);
  if (type == "events") {
    ChooseEvent(U(row->GetValueAsString()));
    return;
  }
  TarnObjectPtr object = display_object();
  const std::string projectDir = ProjectDir();
  const wxVariant v = row->GetValue();
  Json value;
  if (type == "dir") {
    value = U(row->GetValueAsString());
  } else if (type == "file" || type == "image") {
    value = props::FileWriteBack(U(v.IsNull() ? wxString() : v.GetString()), projectDir, Field(*shadow, "null_value"));
  } else if (type == "color") {
    wxColour colour;
    if (!row->IsValueUnspecified()) colour << v;
    value = props::ColourToText(colour);
  } else if (type == "font") {
    wxFont font;
    if (!row->IsValueUnspecified()) font << v;
    value = font.IsOk() ? U(font.GetNativeFontInfoDesc()) : std::string();
  } else if (type == "enum") {
    const Json values = Field(*shadow, "values");
    const long index = v.IsNull() ? -1 : v.GetLong();
    if (!values.is_array() || index < 0 || index >= static_cast<long>(values.size())) return;
    value = values[static_cast<std::size_t>(index)];
  } else if (type == "str" && IsFormChoice(name)) {
    value = U(row->GetValueAsString());
  } else if (type == "int") {
    long number = 0;
    if (v.GetType() == "long")
      value = v.GetLong();
    else if (IsIntText(U(row->GetValueAsString()), number))
      value = number;
    else
      value = U(row->GetValueAsString());
  } else {
    value = U(v.IsNull() ? wxString() : v.GetString());
  }

  if (name == "src" && object->Kind() == BuiltinKind::Code && (type == "file" || type == "image") &&
      value.is_string()) {
    const std::string path = props::AbsoluteIn(value.get<std::string>(), projectDir);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
      std::ifstream in(path, std::ios::binary);
      std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!IsUtf8(script)) {
        // Decoding it would replace the module's code with garbage, and the
        // next save would write that over the user's file.
        RunMessageBox(this, W(Fmt(Translate("The file {} is not UTF-8 text and was not loaded."), path)),
                      W(Translate("Kestrel")), wxOK | wxICON_ERROR | wxCENTRE);
        ShowValue(row, *shadow, name, object->GetProperty(name), true);
        return;
      }
      const Selection selection = _selection;
      _controller->set_property(selection, "script", ToLineFeeds(script));
      _controller->set_property(selection, "language", props::LanguageOfPath(value.get<std::string>()));
    }
  }

  if (value.is_string()) value = ToLineFeeds(value.get<std::string>());
  const Selection selection = _selection;
  auto guard = _blocking.Guard();
  _controller->set_property(selection, name, value);
}

void PropertiesPanel::ChooseEvent(const std::string& entry) {
  const std::string event = props::EventOfEntry(entry);
  TarnObjectPtr object = display_object();
  if (!object) return;
  if (!event.empty()) {
    const std::string handler = object->Id() + props::EventSeparator(*object) + event + "()";
    const Selection selection = _selection;
    CallAfter([this, selection, event, handler] { delay_set_property(selection, event, handler); });
  }
  // The row only offers a choice; it never holds one.
  CallAfter([this] {
    if (wxPGProperty* row = pg->GetPropertyByName("events")) row->SetValue(0L);
  });
}

void PropertiesPanel::delay_set_property(const Selection& selection, const std::string& property, const Json& value) {
  auto guard = _blocking.Guard();
  if (_controller) _controller->set_property(selection, property, value);
}

void PropertiesPanel::update_property(const Selection& selection, const std::string& property, const Json& value,
                                      bool) {
  if (_blocking || selection.empty()) return;
  TarnObjectPtr object = display_object();
  if (!object || selection.front() != object) return;
  auto guard = _blocking.Guard();
  const Json* shadow = object->Shadow(property);
  if (!shadow) return;
  wxPGProperty* row = Row(property);
  if (!row) {
    const std::string display = Key(*shadow, "display");
    if (!display.empty()) row = pg->GetGrid()->GetPropertyByLabel(W(display));
  }
  if (!row) return;
  if (!ShowValue(row, *shadow, property, value, false) && TypeOf(*shadow) == "int" &&
      row->IsKindOf(wxCLASSINFO(wxIntProperty))) {
    // A number row cannot hold "auto" (a widget moved into a container): it
    // becomes a text row, as a rebuild would make it.
    auto* text = new wxStringProperty(row->GetLabel(), row->GetName());
    text->SetHelpString(row->GetHelpString());
    row = pg->GetGrid()->ReplaceProperty(row, text);
    if (_props_by_name.count(property)) _props_by_name[property] = row;
    ShowValue(row, *shadow, property, value, false);
  }
}

void PropertiesPanel::RefuseNumber(const std::string& property, const wxString& refused, bool key) {
  if (key) _refused_keys += U(refused);
  // A refused key still deletes the selected text: the row is then empty
  // because of the keys, which are what the user typed.
  const bool keys = key || (refused.empty() && !_refused_keys.empty());
  TarnObjectPtr object = OneObject() ? display_object() : nullptr;
  const std::string message = Fmt(Translate("{}.{}: \"{}\" was refused; the value must be a whole number."),
                                  object ? object->Id() : std::string(), property, keys ? _refused_keys : U(refused));
  if (_controller) _controller->SetStatusText(message, 0);
}

// ---- buttons, selection, focus

void PropertiesPanel::OnCssButton(wxPGProperty* row) {
  if (!row || !OneObject()) return;
  const std::string name = U(row->GetName());
  const Json* shadow = ShadowOf(name);
  pg->EnableProperty(row, false);
  CodeEditorRequest request;
  request.grid = grid();
  request.caption = _selection.front()->Id() + "." + U(row->GetLabel());
  request.controller = _controller;
  request.language = shadow ? Key(*shadow, "language") : std::string();
  request.selection = _selection;
  request.real_name = name;
  request.giveBack = [this, name, rebuilds = _rebuilds] {
    // After a rebuild the row is gone, and a row of the same name may belong
    // to a later editor.
    if (!_controller || !_controller->PopupEditorOpen() || rebuilds != _rebuilds) return;
    if (wxPGProperty* p = Row(name)) pg->EnableProperty(p, true);
  };
  if (openCodeEditor) openCodeEditor(request);
}

void PropertiesPanel::OnPropGridSelected(wxPropertyGridEvent& event) {
  _refused_keys.clear();
  wxPGProperty* row = event.GetProperty();
  if (!row) return;
  if (_controller)
    _controller->Message(this, IDECMessages::MSG_SET_HELP_TEXT,
                         MessageArgs(Json::array({U(row->GetLabel()), U(row->GetHelpString())})));
  // A text editor reaching past the grid's right edge is narrowed to fit.
  if (wxWindow* editor = grid()->GetEditorControl(); editor && dynamic_cast<wxTextCtrl*>(editor)) {
    const wxRect r = editor->GetRect();
    const int width = grid()->GetClientSize().GetWidth();
    if (r.GetRight() + 1 > width && width > r.x) editor->SetSize(r.x, r.y, width - r.x, r.height);
  }
  IDEPanel::SetFocus();
}

void PropertiesPanel::OnPropGridChildFocus(wxChildFocusEvent& event) {
  event.Skip();
  auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
  if (!text) return;
  text->Unbind(wxEVT_KILL_FOCUS, &PropertiesPanel::OnPropGridTextCtrlKillFocus, this);
  text->Bind(wxEVT_KILL_FOCUS, &PropertiesPanel::OnPropGridTextCtrlKillFocus, this);
  if (!_accelerators_suspended && _controller) {
    _accelerators_suspended = true;
    _controller->toggle_accelerators(false);
  }
}

void PropertiesPanel::OnPropGridTextCtrlKillFocus(wxFocusEvent& event) {
  event.Skip();
  if (_accelerators_suspended && _controller) {
    _accelerators_suspended = false;
    _controller->toggle_accelerators(true);
  }
}

}  // namespace kestrel
