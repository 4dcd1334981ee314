/*
 * Shows the live window tree beside the properties of the window under the mouse. InspectorHotKey
 * filters key events and opens the single inspector, which g_inspector tracks. The tree is read on
 * opening and on Refresh, whereas a timer drives the details through ShowPointer, ShowWindow and
 * Properties. The inspector leaves its own windows out of both panes, and all of this belongs on
 * the GUI thread.
 */
#include "core/dialogs/WidgetInspector.h"

#include <cstdlib>
#include <memory>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include <wx/app.h>
#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "base/StrFormat.h"

namespace kestrel {

namespace {

// Set by the constructor and cleared by the destructor; it does not own the window, which
// wxWidgets deletes.
WidgetInspector* g_inspector = nullptr;

// Since wxWindow is polymorphic, typeid gives the dynamic type. With GCC or Clang the raw name is
// demangled, for example "N7kestrel10PleaseWaitE" to "kestrel::PleaseWait"; the buffer comes from
// malloc, hence std::free. If demangling fails, the raw name is returned.
std::string TypeName(wxWindow* w) {
  const char* raw = typeid(*w).name();
#if defined(__GNUG__)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  if (status == 0 && name) return name.get();
#endif
  return raw;
}

std::string Utf8(const wxString& s) { return s.utf8_string(); }

std::string RectText(const wxRect& r) { return Fmt("({}, {}, {}, {})", r.x, r.y, r.width, r.height); }
std::string SizeText(const wxSize& s) { return Fmt("{} x {}", s.x, s.y); }
const char* YesNo(bool b) { return b ? "yes" : "no"; }

std::string ColourText(const wxColour& c) {
  return c.IsOk() ? Utf8(c.GetAsString(wxC2S_HTML_SYNTAX)) : std::string("none");
}

std::string SizerText(wxSizer* s) { return s ? Utf8(s->GetClassInfo()->GetClassName()) : std::string("none"); }

}  // namespace

WidgetInspector* WidgetInspector::Current() { return g_inspector; }

// The result of new is not stored here because the constructor sets g_inspector itself. A missing
// application or top window only means that the frame gets no parent.
WidgetInspector* WidgetInspector::Open() {
  if (!g_inspector) {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    new WidgetInspector(top);
  }
  g_inspector->RefreshTree();
  g_inspector->Show();
  g_inspector->Raise();
  return g_inspector;
}

WidgetInspector::WidgetInspector(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "Widget Inspector", wxDefaultPosition, wxSize(760, 520),
              wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW, "widgetInspector"),
      timer_(this) {
  g_inspector = this;
  auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE);
  auto* left = new wxPanel(splitter);
  tree = new wxTreeCtrl(left, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
  auto* reread = new wxButton(left, wxID_REFRESH, "Refresh");
  auto* leftSizer = new wxBoxSizer(wxVERTICAL);
  leftSizer->Add(tree, 1, wxEXPAND);
  leftSizer->Add(reread, 0, wxALL, 4);
  left->SetSizer(leftSizer);

  details = new wxTextCtrl(splitter, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
  details->SetFont(wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE)));
  splitter->SplitVertically(left, details, 420);
  splitter->SetMinimumPaneSize(80);

  // The lambdas capture this without a guard, which works because the button and the timer are
  // both part of this frame.
  reread->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RefreshTree(); });
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowPointer(); });
  timer_.Start(TIMER_MS);
}

WidgetInspector::~WidgetInspector() {
  timer_.Stop();
  // The comparison keeps the destructor from clearing a pointer that already names another
  // inspector.
  if (g_inspector == this) g_inspector = nullptr;
}

// Climbs from the window to its top parent, counting the window itself, so the frame and
// everything inside it match. A null window gives false.
bool WidgetInspector::IsOwn(wxWindow* window) const {
  for (wxWindow* w = window; w; w = w->GetParent())
    if (w == this) return true;
  return false;
}

void WidgetInspector::RefreshTree() {
  // Freeze stops repainting while the items are rebuilt. Each Freeze needs its Thaw, so an early
  // return between the two would leave the tree frozen.
  tree->Freeze();
  tree->DeleteAllItems();
  wxTreeItemId root = tree->AddRoot("windows");
  for (wxWindow* top : wxTopLevelWindows) {
    // A destroyed top-level window stays in the global list until wxWidgets really deletes it, so
    // those on their way out are passed over.
    if (IsOwn(top) || top->IsBeingDeleted()) continue;
    // Top-level children of another window show under it as well.
    if (top->GetParent()) continue;
    wxTreeItemId item = tree->AppendItem(root, wxString::FromUTF8(Describe(top)));
    AddChildren(item, top);
    tree->Expand(item);
  }
  tree->Thaw();
}

// Recurses depth first, adding each child below its parent's item. The IsOwn test is needed here
// too, because the inspector is normally a child of the application's top window and would
// otherwise list itself.
void WidgetInspector::AddChildren(const wxTreeItemId& item, wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (IsOwn(child) || child->IsBeingDeleted()) continue;
    wxTreeItemId sub = tree->AppendItem(item, wxString::FromUTF8(Describe(child)));
    AddChildren(sub, child);
  }
}

// A null result, with the pointer over no window of this application, is passed on so that the
// pane says so.
void WidgetInspector::ShowPointer() {
  wxPoint at;
  wxWindow* under = wxFindWindowAtPointer(at);
  // Over the inspector itself the last window stays, so it can be read.
  if (under && IsOwn(under)) return;
  ShowWindow(under);
}

void WidgetInspector::ShowWindow(wxWindow* window) {
  std::string text;
  if (!window) {
    text = "(no window under the mouse)";
  } else {
    for (const auto& [name, value] : Properties(window)) text += name + ": " + value + "\n";
  }
  if (text == shownText_) return;  // no flicker while nothing changes
  shownText_ = text;
  // ChangeValue, unlike SetValue, sends no text event. Replacing the text also loses selection and
  // scroll position, another reason to skip equal text.
  details->ChangeValue(wxString::FromUTF8(text));
}

// The wx class is added only where it differs from the C++ type. PleaseWait declares no wx class
// information of its own, so it reads "kestrel::PleaseWait [wxDialog]", while a plain wxButton
// shows one name.
std::string WidgetInspector::Describe(wxWindow* w) {
  std::string type = TypeName(w);
  std::string wxClass = Utf8(w->GetClassInfo()->GetClassName());
  std::string text = type;
  if (wxClass != type) text += " [" + wxClass + "]";
  text += Fmt(" name=\"{}\"", Utf8(w->GetName()));
  std::string label = Utf8(w->GetLabel());
  if (!label.empty()) text += Fmt(" label=\"{}\"", label);
  return text + " " + RectText(w->GetRect());
}

// The pairs are kept in a vector because their order is the order on screen. A null window gives
// an empty list.
std::vector<std::pair<std::string, std::string>> WidgetInspector::Properties(wxWindow* w) {
  std::vector<std::pair<std::string, std::string>> p;
  if (!w) return p;
  p.emplace_back("class", TypeName(w));
  p.emplace_back("wx class", Utf8(w->GetClassInfo()->GetClassName()));
  p.emplace_back("name", Utf8(w->GetName()));
  p.emplace_back("id", std::to_string(w->GetId()));
  p.emplace_back("label", Utf8(w->GetLabel()));
  p.emplace_back("rectangle", RectText(w->GetRect()));
  p.emplace_back("screen rectangle", RectText(w->GetScreenRect()));
  p.emplace_back("client size", SizeText(w->GetClientSize()));
  p.emplace_back("min size", SizeText(w->GetMinSize()));
  p.emplace_back("best size", SizeText(w->GetBestSize()));
  p.emplace_back("shown", YesNo(w->IsShown()));
  p.emplace_back("shown on screen", YesNo(w->IsShownOnScreen()));
  p.emplace_back("enabled", YesNo(w->IsEnabled()));
  p.emplace_back("focus", YesNo(w->HasFocus()));
  p.emplace_back("style", Fmt("0x{}", Utf8(wxString::Format("%lx", w->GetWindowStyleFlag()))));
  p.emplace_back("background", ColourText(w->GetBackgroundColour()));
  p.emplace_back("foreground", ColourText(w->GetForegroundColour()));
  p.emplace_back("font", w->GetFont().IsOk() ? Utf8(w->GetFont().GetNativeFontInfoUserDesc()) : "none");
  p.emplace_back("sizer", SizerText(w->GetSizer()));
  p.emplace_back("in sizer", SizerText(w->GetContainingSizer()));
  p.emplace_back("children", std::to_string(w->GetChildren().GetCount()));
  // Lists the nearest parent first: a button in a panel in a frame gives the panel, " < ", then
  // the frame.
  std::string parents;
  for (wxWindow* up = w->GetParent(); up; up = up->GetParent())
    parents += (parents.empty() ? "" : " < ") + TypeName(up) + " \"" + Utf8(up->GetName()) + "\"";
  p.emplace_back("parents", parents.empty() ? "none" : parents);
  return p;
}

// wxWidgets keeps a plain pointer to the filter, so the destructor has to take it out again before
// the object goes.
InspectorHotKey::InspectorHotKey() { wxEvtHandler::AddFilter(this); }

InspectorHotKey::~InspectorHotKey() { wxEvtHandler::RemoveFilter(this); }

bool InspectorHotKey::IsHotKey(const wxKeyEvent& key) {
  return key.GetKeyCode() == 'I' && key.GetModifiers() == (wxMOD_CONTROL | wxMOD_ALT);
}

// Sees events before their handlers do. Event_Processed ends the handling of the key, so the
// focused control does not also receive it; everything else passes through.
int InspectorHotKey::FilterEvent(wxEvent& event) {
  const wxEventType type = event.GetEventType();
  if ((type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN) && IsHotKey(static_cast<wxKeyEvent&>(event))) {
    // Not in the middle of another window's event handling.
    if (wxTheApp) wxTheApp->CallAfter([] { WidgetInspector::Open(); });
    return Event_Processed;
  }
  return Event_Skip;
}

}  // namespace kestrel
