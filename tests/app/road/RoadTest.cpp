// The first day of a new user on the real application: the assembled
// installation (tool service, static and hot-reload servers), a temporary
// HOME, real input events and the generated pages in headless Chromium.
// The steps share one running application and run in order; a step that
// fails leaves the ones after it failing on their own preconditions.
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/menu.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "TestSupport.h"
#include "WxTestSupport.h"
#include "app/Kestrel.h"
#include "platform/ChildProcess.h"
#include "base/TarnBuild.h"
#include "core/config/CredentialStore.h"
#include "core/config/Settings.h"
#include "core/config/TarnConfig.h"
#include "core/controller/IDECMessages.h"
#include "core/controller/IDEController.h"
#include "net/HotReloadServer.h"
#include "net/LocalServer.h"
#include "dialogs/FindDialog.h"
#include "dialogs/NewProjectDialog.h"
#include "DeployTestSupport.h"
#include "MenuInput.h"
#include "dialogs/OpenSampleDialog.h"
#include "dialogs/Preferences.h"
#include "editors/CodeEditor.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/DesignEditor.h"
#include "editors/DesignWebSkin.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"
#include "frame/IconDialog.h"
#include "frame/MainFrame.h"
#include "frame/ProjectCommands.h"
#include "frame/PropertiesPanel.h"
#include "frame/ToolboxPanel.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

wxApp* kestrel::test::CreateTestApp() { return new kestrel::Kestrel; }

namespace kestrel::test {
namespace {

Kestrel& TheApp() { return *GetKestrel(); }

// What the steps share: the folders, the running program and the browser.
struct Road {
  std::unique_ptr<TempDir> root;
  fs::path home, documents, samples, bin, opened, store;
  std::string oldPath;
  std::shared_ptr<MemoryCredentialStore> credentials = std::make_shared<MemoryCredentialStore>();
  MainFrame* frame = nullptr;
  std::unique_ptr<ChildProcess> browser;
  std::vector<std::string> browserLines;  // every line the page driver printed
  TarnObjectPtr form, button, label;
  std::string address;  // of the new project in the browser
  int nodePid = 0;
  fs::path localDeploy;   // the local folder the last deploy went to
  TarnObjectPtr textBox;  // the tutorial's
};
Road& R() {
  static Road road;
  return road;
}

std::vector<std::string> OpenedAddresses() {
  std::vector<std::string> lines;
  std::ifstream in(R().opened);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Waits with the event loop running; a bounded poll.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
  return PumpUntil(done, static_cast<int>(limit.count()));
}

// The whole screen over the main window, menu bar included, under build/screenshots.
void Shot(const std::string& name, wxWindow* window = nullptr) {
  SaveScreenShot(window ? window : R().frame, "road-" + name);
}

void MoveTo(wxWindow* w, wxPoint at) {
  wxUIActionSimulator sim;
  sim.MouseMove(w->ClientToScreen(at));
  PumpEvents(3);
}
void ClickAt(wxWindow* w, wxPoint at) {
  MoveTo(w, at);
  wxUIActionSimulator().MouseClick();
  PumpEvents(5);
}
void ClickMiddle(wxWindow* w) {
  const wxSize s = w->GetClientSize();
  ClickAt(w, wxPoint(s.x / 2, s.y / 2));
}
void Key(int key, int modifiers = wxMOD_NONE) {
  wxUIActionSimulator().Char(key, modifiers);
  PumpEvents(4);
}
void Type(const std::string& text) {
  wxUIActionSimulator sim;
  for (char ch : text) {
    sim.Text(std::string(1, ch).c_str());
    PumpEvents(2);
  }
}

// Brings the main window forward with the keyboard focus in `w`.
bool FocusIn(wxWindow* w) {
  R().frame->Raise();
  PumpEvents(3);
  w->SetFocus();
  return WaitFor(
      [&] { return wxWindow::FindFocus() == w || (wxWindow::FindFocus() && w->IsDescendant(wxWindow::FindFocus())); },
      30s);
}

// GTK menus open from synthetic input only under a window manager.
const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

const GtkMenus& Menus() {
  static const GtkMenus menus;
  return menus;
}

// A menu of the menu bar, the letter that opens it with Alt, and one of its items.
struct MenuPick {
  wxMenu* menu = nullptr;
  char letter = 0;
  wxMenuItem* item = nullptr;
};
MenuPick FindMenuItem(const std::string& menu, const std::string& label) {
  MenuPick pick;
  wxMenuBar* bar = R().frame->GetMenuBar();
  const int m = bar->FindMenu(wxString::FromUTF8(menu));
  if (m == wxNOT_FOUND) return pick;
  pick.menu = bar->GetMenu(m);
  const wxString title = bar->GetMenuLabel(m);
  if (const int amp = title.Find('&'); amp != wxNOT_FOUND && size_t(amp) + 1 < title.size())
    pick.letter = static_cast<char>(wxTolower(title[amp + 1]));
  for (wxMenuItem* item : pick.menu->GetMenuItems())
    if (!item->IsSeparator() && item->GetItemLabelText().Trim(false) == wxString::FromUTF8(label)) pick.item = item;
  return pick;
}

// The item can be chosen by real input, the main window active.
void MenuReady(const MenuPick& pick, const std::string& what) {
  ASSERT_TRUE(WindowManager::up) << "no window manager (openbox): GTK menus do not open from synthetic input";
  ASSERT_TRUE(Menus().ok());
  ASSERT_TRUE(pick.menu && pick.letter && pick.item) << "no menu item " << what;
  ASSERT_TRUE(pick.item->IsEnabled()) << what;
  R().frame->Raise();
  ASSERT_TRUE(WaitFor([] { return R().frame->IsActive(); }, 30s)) << "the main window is not active";
  PumpEvents(3);
}

// A menu command as the user gives it: Alt and the menu's letter, then a
// click on the item; a dialog it shows runs before this returns.
void ChooseMenu(const std::string& menu, const std::string& label) {
  const MenuPick pick = FindMenuItem(menu, label);
  ASSERT_NO_FATAL_FAILURE(MenuReady(pick, menu + " > " + label));
  ASSERT_TRUE(Menus().Choose(pick.menu, pick.letter, pick.item)) << menu << " > " << label;
  PumpEvents(4);
}

// Runs `steps` on a modal dialog of type T once it is on the screen, one step
// per tick until a step answers true; bounded, so that a missed press cannot
// hang the run.
template <class T>
class WhileModal : public wxTimer {
 public:
  using Step = std::function<bool(T&)>;
  explicit WhileModal(std::vector<Step> steps) : steps_(std::move(steps)) { Start(100); }
  void Notify() override {
    T* dialog = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<T*>(w); d && d->IsShownOnScreen() && d->IsModal()) dialog = d;
    if (!dialog) return;
    if (++ticks_ > 300) {
      ADD_FAILURE() << "the dialog was not closed by the simulated input (step " << at_ << ")";
      dialog->EndModal(wxID_CANCEL);
      Stop();
      return;
    }
    if (at_ < steps_.size() && steps_[at_](*dialog)) ++at_;
    if (at_ == steps_.size()) seen = true;
  }
  bool seen = false;

 private:
  std::vector<Step> steps_;
  size_t at_ = 0;
  int ticks_ = 0;
};

std::string Shown() {
  std::string out;
  for (const auto& d : ModalAnswers::Get().shown) out += "[" + d.kind + " " + d.caption + ": " + d.text + "] ";
  return out;
}

PropertiesPanel* Props() { return dynamic_cast<PropertiesPanel*>(R().frame->Properties); }
ToolboxPanel* Toolbox() { return dynamic_cast<ToolboxPanel*>(R().frame->Toolbox); }
IDEController& Controller() { return *TheApp().controller; }

DesignEditor* Design(const TarnObjectPtr& form) {
  auto* page = dynamic_cast<TabbedEditor*>(R().frame->Work->PageOf(*form));
  return page ? dynamic_cast<DesignEditor*>(page->View("Design")) : nullptr;
}
CodeEditor* Code(const TarnObjectPtr& form) {
  auto* page = dynamic_cast<TabbedEditor*>(R().frame->Work->PageOf(*form));
  return page ? dynamic_cast<CodeEditor*>(page->View("Code")) : nullptr;
}
bool PageReady(DesignEditor* d) { return d && d->PageReady() && d->web()->queued() == 0; }

// The middle of a widget's drawn box in the design surface.
wxPoint Middle(DesignEditor* d, const std::string& id) {
  const Json& e = (*d->ElementMap())[id];
  return wxPoint(static_cast<int>(e[0].get<double>() + e[2].get<double>() / 2),
                 static_cast<int>(e[1].get<double>() + e[3].get<double>() / 2));
}

// ---------------------------------------------------------------- the browser

// The next line of the page driver that starts with `prefix`, the loop
// running meanwhile; console errors are collected on the way.
std::optional<std::string> BrowserLine(const std::string& prefix, std::chrono::milliseconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    auto line = R().browser->ReadLine(50ms);
    if (line) {
      R().browserLines.push_back(*line);
      if (line->rfind("console-error", 0) == 0) ADD_FAILURE() << "the page logged: " << *line;
      if (line->rfind(prefix, 0) == 0) return line;
    }
    PumpEvents(1);
  }
  return std::nullopt;
}

// One command to the page; answers what came after "ok ".
std::string Page(const std::string& command) {
  R().browser->WriteStdin(command + "\n");
  for (;;) {
    auto line = BrowserLine("", 60s);
    if (!line) {
      ADD_FAILURE() << "no answer to " << command;
      return {};
    }
    if (line->rfind("ok ", 0) == 0) return line->substr(3);
    if (line->rfind("fail ", 0) == 0) {
      ADD_FAILURE() << command << ": " << *line;
      return {};
    }
  }
}

void StartBrowser() {
  if (R().browser) return;
  ChildOptions o;
  o.argv = {(InstallTree() / "node" / "bin" / "node").string(),
            (SourceDir() / "tests" / "app" / "road" / "road-page.js").string()};
  o.pipeStdin = true;
  o.pipeStdout = true;
  R().browser = ChildProcess::Spawn(o);
}

void EndBrowser() {
  if (!R().browser) return;
  R().browser->WriteStdin("exit\n");
  R().browser->CloseStdin();
  EXPECT_EQ(R().browser->WaitFor(30s).value_or(-1), 0);
  R().browser.reset();
}

// F5 with the keyboard focus in the work panel.
void PressF5() {
  FocusIn(R().frame->Work);
  Key(WXK_F5);
}

class RoadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Road& r = R();
    r.root = std::make_unique<TempDir>();
    r.home = r.root->path() / "home";
    r.documents = r.home / "Documents";
    r.samples = r.root->path() / "samples";
    r.bin = r.root->path() / "bin";
    r.opened = r.root->path() / "opened.txt";
    r.store = r.home / ".config" / "Kestrel.conf";
    fs::create_directories(r.documents);
    fs::create_directories(r.bin);
    fs::create_directories(r.store.parent_path());
    // A sample opened and saved must not change the installation.
    fs::copy(InstallTree() / "samples", r.samples, fs::copy_options::recursive);
    // The system's opener: records the address and hands nothing on.
    const fs::path opener = r.bin / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << r.opened.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    r.oldPath = path ? path : "";
    ::setenv("PATH", (r.bin.string() + ":" + r.oldPath).c_str(), 1);
    ::setenv("HOME", r.home.c_str(), 1);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);

    BuildConstants c = TarnBuild::Current();
    c.LEVEL = TarnBuild::REL;
    c.FROZEN = true;
    c.INSTALL_DIR = InstallTree().string();
    c.SAMPLES_DIR = r.samples.string();
    TarnBuild::OverrideForTest(c);
    // The program's own start limits, with room for a loaded machine.
    TheApp().toolServiceLimit = std::chrono::seconds(120);
    TheApp().staticServerLimit = std::chrono::seconds(120);
    TarnConfig::SetStoreFile(r.store.string());
    TarnConfig::SetCredentialStore(r.credentials);
  }
  static void TearDownTestSuite() {
    EndBrowser();
    if (GetKestrel() && GetKestrel()->GetTopWindow()) {
      GetKestrel()->GetTopWindow()->Close(true);
      PumpEvents();
      GetKestrel()->Shutdown();
    }
    TarnConfig::SetStoreFile("");
    TarnConfig::SetCredentialStore(nullptr);
    ::setenv("PATH", R().oldPath.c_str(), 1);
    R().root.reset();
  }
  void SetUp() override {
    if (!R().frame && std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) != "Step1FirstStart")
      GTEST_SKIP() << "the program did not start";
  }
  // A box the step did not queue an answer for is one a user would have had
  // to answer: it fails the step.
  void TearDown() override {
    for (const auto& d : ModalAnswers::Get().shown)
      EXPECT_TRUE(d.answered) << "unexpected " << d.kind << " \"" << d.caption << "\": " << d.text;
  }
};

// ---------------------------------------------------------------- 1

TEST_F(RoadTest, Step1FirstStart) {
  // The first start offers the samples; the dialog runs for real, HelloWorld
  // is its first entry, and Return in the list opens it.
  ModalAnswers::Get().Push(wxID_NONE);
  WhileModal<OpenSampleDialog> choose({
      [](OpenSampleDialog& d) {
        Shot("1-samples", &d);
        return true;
      },
      [](OpenSampleDialog& d) {
        d.tree()->GetView()->SetFocus();
        const wxTreeListItem item = d.tree()->GetSelection();
        return item.IsOk() && d.tree()->GetItemText(item, 0) == "HelloWorld";
      },
      [](OpenSampleDialog&) {
        wxUIActionSimulator().Char(WXK_RETURN);
        return true;
      },
  });
  ASSERT_TRUE(TheApp().Start({"kestrel"}));
  R().frame = dynamic_cast<MainFrame*>(TheApp().GetTopWindow());
  ASSERT_TRUE(R().frame);
  R().nodePid = TheApp().node->pid();
  ASSERT_TRUE(WaitFor([] { return Controller().GetCurrent() != nullptr; }, 60s)) << "no sample opened";
  choose.Stop();
  EXPECT_TRUE(choose.seen);
  ASSERT_GE(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Choose a Sample");
  TarnObjectPtr project = Controller().GetCurrent();
  EXPECT_THAT(project->GetText("filename"), HasSubstr("HelloWorld"));
  EXPECT_THAT(TheApp().settings->ide_openSampleDialog_selection, HasSubstr("Basics/HelloWorld/HelloWorld.project"));
  Shot("1-helloworld");

  // F5: the address goes to the system's opener; Chromium loads it and the
  // app answers the button.
  PressF5();
  ASSERT_TRUE(WaitFor([] { return !OpenedAddresses().empty(); }, 60s)) << "no browser opened";
  const std::string address = OpenedAddresses().front();
  EXPECT_THAT(address, HasSubstr("http://127.0.0.1:" + std::to_string(TheApp().local_server->port()) + "/"));
  StartBrowser();
  Page("goto " + address);
  Shot("1-run");
  Page("fill #TextBox1 Ann");
  Page("click #Button1");
  EXPECT_EQ(Page("text #Label1"), "\"Hello, Ann!\"");
  // Away from the sample, so that the next run opens its own page.
  Page("goto about:blank");
  EXPECT_TRUE(WaitFor([] { return TheApp().hotreload_server->clients() == 0; }, 20s));
}

// ---------------------------------------------------------------- 2

// The steps of "Create a Project" by real input: `first` on the opened
// dialog, then a click into Project File, its whole text replaced by `text`
// and a click on Create.
std::vector<WhileModal<NewProjectDialog>::Step> TypeProjectFile(const std::string& text,
                                                                std::function<void(NewProjectDialog&)> first) {
  auto clickOn = [](wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    wxUIActionSimulator().MouseMove(r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
  };
  return {
      [=](NewProjectDialog& d) {
        first(d);
        clickOn(d.fileText());
        return true;
      },
      [](NewProjectDialog&) {
        wxUIActionSimulator().MouseClick();
        return true;
      },
      [](NewProjectDialog& d) {
        if (wxWindow::FindFocus() != d.fileText()) d.fileText()->SetFocus();
        return wxWindow::FindFocus() == d.fileText();
      },
      [=](NewProjectDialog&) {
        wxUIActionSimulator().Char('a', wxMOD_CONTROL);
        wxUIActionSimulator().Text(text.c_str());
        return true;
      },
      [=](NewProjectDialog& d) { return d.fileText()->GetValue().utf8_string() == text; },
      [=](NewProjectDialog& d) {
        clickOn(d.createButton());
        return true;
      },
      [](NewProjectDialog&) {
        wxUIActionSimulator().MouseClick();
        return true;
      },
  };
}

TEST_F(RoadTest, Step2NewProject) {
  const fs::path file = R().documents / "Road" / "Road.project";
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_NONE);
  auto steps = TypeProjectFile(file.string(), [](NewProjectDialog& d) { Shot("2-new-project", &d); });
  // Before Create: the size a user picks, "Large phone (375x667)".
  const auto large = [](NewProjectDialog& d) { return d.sizeList()->FindItem(-1, "375x667"); };
  steps.insert(
      steps.begin() + 5,
      {[=](NewProjectDialog& d) {
         wxRect r;
         d.sizeList()->GetItemRect(large(d), r);
         wxUIActionSimulator().MouseMove(d.sizeList()->ClientToScreen(r.GetPosition() + wxPoint(10, r.height / 2)));
         return true;
       },
       [](NewProjectDialog&) {
         wxUIActionSimulator().MouseClick();
         return true;
       },
       [=](NewProjectDialog& d) {
         return d.sizeList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == large(d);
       },
       [](NewProjectDialog& d) {
         Shot("2-new-project-large-phone", &d);
         return true;
       }});
  WhileModal<NewProjectDialog> create(std::move(steps));
  FocusIn(R().frame->Work);
  Key('N', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor(
      [&] {
        auto p = Controller().GetCurrent();
        // The project gets a folder of its own beside the name typed.
        return p && fs::path(p->GetText("filename")).filename() == "Road.project" &&
               p->GetText("filename").rfind(file.parent_path().string(), 0) == 0;
      },
      60s))
      << "no new project; shown: " << Shown()
      << " current: " << (Controller().GetCurrent() ? Controller().GetCurrent()->GetText("filename") : "none");
  create.Stop();
  ASSERT_GE(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Create a Project");
  TarnObjectPtr page = Controller().GetCurrent()->Children().front();
  for (const auto& child : page->Children())
    if (child->Kind() == BuiltinKind::Form) R().form = child;
  ASSERT_TRUE(R().form);
  EXPECT_TRUE(R().form->Children().empty());
  ASSERT_TRUE(WaitFor([] { return PageReady(Design(R().form)); }, 60s)) << "the design page did not load";
  EXPECT_EQ(Controller().current_view(), "Design");
  EXPECT_TRUE(Design(R().form)->ElementMap()->empty());
  // The design surface is the size chosen (and its frame), not a default.
  EXPECT_EQ(R().form->GetProperty("width"), Json(375));
  EXPECT_EQ(Design(R().form)->web()->SurfaceSize(), wxSize(379, 671));
  Shot("2-empty-form");
}

// ---------------------------------------------------------------- 3

TEST_F(RoadTest, Step3ToolboxDesign) {
  TarnObjectPtr form = R().form;
  ASSERT_TRUE(form);
  DesignEditor* d = Design(form);
  ASSERT_TRUE(d);
  ToolboxPanel* box = Toolbox();
  ASSERT_TRUE(box);
  wxTreeCtrl* tree = box->tree;
  ASSERT_TRUE(WaitFor([&] { return tree->IsShownOnScreen(); }, 30s));
  // The button: a double-click on its toolbox entry.
  std::function<wxTreeItemId(wxTreeItemId)> find = [&](wxTreeItemId at) -> wxTreeItemId {
    wxTreeItemIdValue cookie;
    for (auto c = tree->GetFirstChild(at, cookie); c.IsOk(); c = tree->GetNextChild(at, cookie)) {
      if (auto cls = box->ComponentOf(c); cls && cls->Name() == "Button_jqm14") return c;
      if (auto inner = find(c); inner.IsOk()) return inner;
    }
    return {};
  };
  const wxTreeItemId entry = find(tree->GetRootItem());
  ASSERT_TRUE(entry.IsOk()) << "no button in the toolbox";
  tree->EnsureVisible(entry);
  PumpEvents(5);
  wxRect rect;
  ASSERT_TRUE(tree->GetBoundingRect(entry, rect, true));
  MoveTo(tree, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
  wxUIActionSimulator().MouseDblClick();
  ASSERT_TRUE(WaitFor([&] { return form->Children().size() == 1; }, 30s)) << "the double-click added nothing";
  R().button = form->Children().back();
  // The label: dropped through the design surface's drop target (a drag from
  // the toolbox tree is a toolkit drag and drop, which synthetic input cannot
  // carry under Xvfb).
  ASSERT_TRUE(d->drop_target()->Drop("Label_jqm14", 40, 200));
  ASSERT_EQ(form->Children().size(), 2u);
  R().label = form->Children().back();
  ASSERT_TRUE(WaitFor([&] { return PageReady(d) && d->ElementMap()->size() == 2; }, 30s));
  Shot("3-added");

  // The button dragged 40 px down and 40 right.
  const TarnObjectPtr button = R().button, label = R().label;
  const long left = button->GetProperty("left").get<long>(), top = button->GetProperty("top").get<long>();
  ClickAt(d->skin(), Middle(d, button->Id()));
  ASSERT_EQ(Controller().GetSelection(), Selection{button});
  DragBy(d->skin(), Middle(d, button->Id()), wxPoint(40, 40));
  ASSERT_TRUE(WaitFor([&] { return PageReady(d); }, 30s));
  EXPECT_EQ(button->GetProperty("left"), Json(left + 40));
  EXPECT_EQ(button->GetProperty("top"), Json(top + 40));

  // The label resized by its bottom-right corner.
  ClickAt(d->skin(), Middle(d, label->Id()));
  ASSERT_EQ(Controller().GetSelection(), Selection{label});
  const Json e = (*d->ElementMap())[label->Id()];
  const long width = std::lround(e[2].get<double>() - e[6].get<double>());
  wxPoint corner(static_cast<int>(e[0].get<double>() + e[2].get<double>()) + 1,
                 static_cast<int>(e[1].get<double>() + e[3].get<double>()) + 1);
  DragBy(d->skin(), corner, wxPoint(30, 20));
  ASSERT_TRUE(WaitFor([&] { return PageReady(d); }, 30s));
  ASSERT_TRUE(label->GetProperty("width").is_number()) << label->GetProperty("width").dump();
  EXPECT_NEAR(label->GetProperty("width").get<double>(), width + 30, 2);
  Shot("3-moved-resized");
}

// ---------------------------------------------------------------- 4

// A click on a row's value opens its editor with the keyboard focus in it.
void FocusRow(const std::string& property) {
  PropertiesPanel* props = Props();
  wxPGProperty* row = props->Row(property);
  if (!row) row = props->pg->GetPropertyByName(wxString::FromUTF8(property));
  ASSERT_TRUE(row) << property;
  wxPropertyGrid* g = props->grid();
  g->EnsureVisible(row);
  PumpEvents(3);
  const wxRect r = g->GetPropertyRect(row, row);
  const wxPoint at = g->CalcScrolledPosition(wxPoint(g->GetSplitterPosition() + 30, r.y + r.height / 2));
  ClickAt(g, at);
  ASSERT_TRUE(WaitFor([&] { return g->GetSelection() == row && g->GetEditorControl(); }, 30s)) << property;
  wxWindow* editor = g->GetEditorControl();
  if (wxWindow::FindFocus() != editor) editor->SetFocus();
  PumpEvents(5);
}

void TypeRow(const std::string& property, const std::string& text) {
  FocusRow(property);
  Key('a', wxMOD_CONTROL);
  Type(text);
  Key(WXK_RETURN);
  PumpEvents(5);
}

void Select(const TarnObjectPtr& widget) {
  // Back from the Code view as the editor bar's Design button does.
  if (Controller().current_view() != std::optional<std::string>("Design")) {
    Controller().select({R().form}, "Design");
    PumpEvents(5);
  }
  DesignEditor* d = Design(R().form);
  ASSERT_TRUE(WaitFor([&] { return PageReady(d); }, 30s));
  ClickAt(d->skin(), Middle(d, widget->Id()));
  ASSERT_TRUE(WaitFor([&] { return Controller().GetSelection() == Selection{widget}; }, 30s)) << widget->Id();
}

TEST_F(RoadTest, Step4Properties) {
  const TarnObjectPtr button = R().button, label = R().label;
  ASSERT_TRUE(button && label);
  Select(button);
  TypeRow("value", "Say hello");
  EXPECT_EQ(button->GetText("value"), "Say hello");

  // A bad id is refused with its message and the old id stays.
  Select(label);
  const std::string before = label->Id();
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_OK);
  TypeRow("id", "1st");
  ASSERT_TRUE(WaitFor([] { return !ModalAnswers::Get().shown.empty(); }, 30s)) << "no message for a bad id";
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "ID must start with a letter.");
  EXPECT_EQ(label->Id(), before);
  TypeRow("id", "Answer");
  EXPECT_EQ(label->Id(), "Answer");

  // An icon picked with the row's button, then a button of the chooser. The
  // grid is scrolled here, which puts the icon row at its top edge.
  Select(button);
  FocusRow("icon");
  wxWindow* more = Props()->grid()->GetEditorControlSecondary();
  ASSERT_TRUE(more);
  std::string chosen;
  WhileModal<IconDialog> pick({[&](IconDialog& d) {
                                 wxButton* b = d.panel()->buttons().at(3);
                                 chosen = b->GetName().utf8_string();
                                 MoveTo(b, wxPoint(b->GetSize().x / 2, b->GetSize().y / 2));
                                 return true;
                               },
                               [&](IconDialog& d) {
                                 Shot("4-icon-chooser", &d);
                                 wxUIActionSimulator().MouseClick();
                                 return true;
                               }});
  ModalAnswers::Get().Push(wxID_NONE);  // the chooser runs for real
  ClickMiddle(more);
  ASSERT_TRUE(WaitFor([&] { return pick.seen; }, 20s)) << "the chooser did not open";
  ASSERT_FALSE(chosen.empty());
  EXPECT_EQ(button->GetText("icon"), chosen);
  EXPECT_EQ(Props()->Row("icon")->GetValueAsString().utf8_string(), chosen);

  Shot("4-properties");
}

// ---------------------------------------------------------------- 5

// The events row: its first event chosen with the keyboard opens the Code view.
void OpenFirstEvent() {
  FocusRow("events");
  Key(WXK_DOWN);
  if (!WaitFor([] { return Controller().current_view() == std::optional<std::string>("Code"); }, 3s)) Key(WXK_RETURN);
  ASSERT_TRUE(WaitFor([] { return Controller().current_view() == std::optional<std::string>("Code"); }, 30s))
      << "the handler did not open";
}

TEST_F(RoadTest, Step5CodeView) {
  const TarnObjectPtr button = R().button, label = R().label;
  ASSERT_TRUE(button && label);
  Select(button);
  ASSERT_NO_FATAL_FAILURE(OpenFirstEvent());
  CodeEditor* view = Code(R().form);
  ASSERT_TRUE(view);
  auto* c = view->ctrl();
  ASSERT_THAT(view->Text(), HasSubstr(button->Id() + "_onclick"));
  ASSERT_TRUE(FocusIn(c));
  // Into the handler's body.
  Key(WXK_END);
  Key(WXK_RETURN);
  Type(label->Id() + ".");
  EXPECT_TRUE(WaitFor([&] { return c->AutoCompActive(); }, 30s)) << "no completion after the dot";
  Shot("5-completion");
  Type("textContent");
  if (c->AutoCompActive()) Key(WXK_ESCAPE);
  Type(" = \"Clicked\"");
  const int good = c->GetCurrentLine();
  EXPECT_EQ(c->RawLine(good).substr(c->RawLine(good).find_first_not_of(" \t")),
            label->Id() + ".textContent = \"Clicked\"");
  Key(WXK_RETURN);
  PumpEvents(10);
  EXPECT_EQ(c->Errors().count(good), 0u);
  auto firstChar = [&](int line) {
    return c->PositionFromLine(line) + static_cast<int>(c->RawLine(line).find_first_not_of(" \t"));
  };
  EXPECT_EQ(c->IndicatorValueAt(0, firstChar(good)), 0) << "a good line has no squiggle";

  // A wrong line, left: the check marks it.
  Type("u = \"javascript:go\"");  // JavaScript the check refuses: a script URL
  const int bad = c->GetCurrentLine();
  Key(WXK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return c->Errors().count(bad) == 1; }, 30s)) << "no error for the wrong line";
  c->Update();
  EXPECT_NE(c->IndicatorValueAt(0, firstChar(bad)), 0) << "the bad line has its squiggle";
  Shot("5-squiggle");
  // Away with the wrong line: up onto it, select it, delete.
  Key(WXK_UP);
  Key(WXK_HOME);
  Key(WXK_END, wxMOD_SHIFT);
  Key(WXK_BACK);
  Key(WXK_BACK);
  EXPECT_THAT(view->Text(), ::testing::Not(HasSubstr("javascript:")));
  PumpEvents(10);
  Controller().Message(nullptr, IDECMessages::MSG_COMMIT);
  EXPECT_THAT(R().form->GetText("script"), HasSubstr(".textContent = \"Clicked\""));
}

// ---------------------------------------------------------------- 6

int Loads() {
  int n = 0;
  for (const auto& l : R().browserLines) n += l.rfind("load ", 0) == 0;
  return n;
}

TEST_F(RoadTest, Step6RunAndHotReload) {
  const TarnObjectPtr button = R().button, label = R().label;
  ASSERT_TRUE(button && label && R().browser);
  const size_t openedBefore = OpenedAddresses().size();
  PressF5();
  ASSERT_TRUE(WaitFor([&] { return OpenedAddresses().size() == openedBefore + 1; }, 60s)) << "no browser opened";
  R().address = OpenedAddresses().back();
  Page("goto " + R().address);
  ASSERT_TRUE(WaitFor([] { return TheApp().hotreload_server->clients() == 1; }, 20s));
  EXPECT_THAT(Page("text #" + button->Id()), HasSubstr("Say hello"));
  Page("click #" + button->Id());
  EXPECT_EQ(Page("text #" + label->Id()), "\"Clicked\"");
  Shot("6-run");

  // A new caption and F5 again: the open page reloads, no second browser.
  Select(button);
  TypeRow("value", "Press me");
  ASSERT_EQ(button->GetText("value"), "Press me");
  const int loads = Loads();
  PressF5();
  ASSERT_TRUE(BrowserLine("load", 60s)) << "the page did not reload";
  EXPECT_EQ(Loads(), loads + 1);
  EXPECT_THAT(Page("text #" + button->Id()), HasSubstr("Press me"));
  PumpEvents(10);
  EXPECT_EQ(OpenedAddresses().size(), openedBefore + 1) << "a second browser was opened";
}

// ---------------------------------------------------------------- 7

TEST_F(RoadTest, Step7SaveReopenDeployFind) {
  const TarnObjectPtr form = R().form;
  ASSERT_TRUE(form);
  const std::string file = Controller().GetCurrent()->GetText("filename");
  FocusIn(R().frame->Work);
  Key('S', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return !Controller().dirty(); }, 30s));
  const std::string saved = ReadFile(file);
  auto tree = [](const TarnObjectPtr& project) {
    std::string out;
    std::function<void(const TarnObjectPtr&, int)> walk = [&](const TarnObjectPtr& o, int depth) {
      out += std::string(depth, ' ') + o->Type() + " " + o->Id() + "\n";
      for (const auto& c : o->Children()) walk(c, depth + 1);
    };
    walk(project, 0);
    return out;
  };
  const std::string before = tree(Controller().GetCurrent());
  const std::string script = form->GetText("script");

  // Closed by opening the sample's project file (Ctrl+P), then opened again
  // by its folder (Ctrl+O).
  struct Reopen {
    std::string path, answer;
    char key;
  } steps[] = {{(R().samples / "Basics/HelloWorld/HelloWorld.project").string(),
                (R().samples / "Basics/HelloWorld/HelloWorld.project").string(), 'P'},
               {file, fs::path(file).parent_path().string(), 'O'}};
  for (const auto& step : steps) {
    // The toolkit's file chooser cannot be answered headless: the command's
    // chooser answers the path a user would pick.
    auto& chooser = R().frame->projectCommands->chooseFile;
    const auto real = chooser;
    std::vector<std::string> asked;
    chooser = [&](const FileRequest& r) -> std::optional<std::string> {
      asked.push_back(r.message);
      return step.answer;
    };
    FocusIn(R().frame->Work);
    Key(step.key, wxMOD_CONTROL);
    chooser = real;
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_TRUE(WaitFor(
        [&] { return Controller().GetCurrent() && Controller().GetCurrent()->GetText("filename") == step.path; }, 30s))
        << step.path << "; shown: " << Shown()
        << " current: " << (Controller().GetCurrent() ? Controller().GetCurrent()->GetText("filename") : "none");
  }
  TarnObjectPtr project = Controller().GetCurrent();
  EXPECT_EQ(tree(project), before);
  EXPECT_EQ(ReadFile(file), saved);
  for (const auto& child : project->Children().front()->Children())
    if (child->Kind() == BuiltinKind::Form) R().form = child;
  EXPECT_EQ(R().form->GetText("script"), script);
  for (const auto& w : R().form->Children()) {
    if (w->Id() == R().button->Id()) R().button = w;
    if (w->Id() == R().label->Id()) R().label = w;
  }
  Shot("7-reopened");
  // The same app: F5 reloads the open page, which works as before.
  const int loads = Loads();
  PressF5();
  ASSERT_TRUE(BrowserLine("load", 60s)) << "the page did not reload";
  EXPECT_EQ(Loads(), loads + 1);
  EXPECT_THAT(Page("text #" + R().button->Id()), HasSubstr("Press me"));
  Page("click #" + R().button->Id());
  EXPECT_EQ(Page("text #" + R().label->Id()), "\"Clicked\"");
  EXPECT_EQ(OpenedAddresses().size(), 2u);
}

TEST_F(RoadTest, Step7DeployLocalAndFtp) {
  TarnObjectPtr project = Controller().GetCurrent();
  ASSERT_TRUE(project);
  const std::string pageId = project->Children().front()->Id();
  // The locations as the preferences and the project's deploy rows keep them.
  const fs::path out = R().root->path() / "deployed";
  auto& servers = TheApp().settings->deploy_servers;
  servers = {{{"server", ""},
              {"path", ""},
              {"userName", ""},
              {"password", ""},
              {"key", ""},
              {"localPath", out.string()},
              {"port", "21"},
              {"protocol", "ftp"},
              {"deploymode", ""}}};

  // Local folder: the success box offers the browser; No.
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_NO);
  ChooseMenu("Run", "Deploy to Local Folder");
  ASSERT_TRUE(WaitFor([] { return !ModalAnswers::Get().shown.empty(); }, 60s));
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Successful Deployment") << ModalAnswers::Get().shown[0].text;
  EXPECT_THAT(ReadFile(out / pageId / "index.html"), HasSubstr("</html>"));
  R().localDeploy = out;

  // FTP on loopback.
  TempDir ftpRoot;
  fs::create_directories(ftpRoot.path() / "www");
  PythonServer ftp("ftp_server.py", {ftpRoot.str(), "deployer", "ftp-Pass3"});
  auto& v = project->MutableValues();
  v["deploy_global"] = false;
  v["deploy_server"] = "127.0.0.1";
  v["deploy_port"] = std::to_string(ftp.port());
  v["deploy_userName"] = "deployer";
  v["deploy_password"] = "ftp-Pass3";
  v["deploy_path"] = "www";
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_OK);
  ModalAnswers::Get().Push(wxID_OK);
  ChooseMenu("Run", "Deploy to FTP/SFTP Server");
  ASSERT_TRUE(WaitFor([] { return ModalAnswers::Get().shown.size() >= 2; }, 60s)) << Shown();
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "OK to deploy to FTP/SFTP now?");
  EXPECT_EQ(ModalAnswers::Get().shown[1].text, "You can now run your app from your server.");
  EXPECT_THAT(ReadFile(ftpRoot.path() / "www" / pageId / "index.html"), HasSubstr("</html>"));
  Shot("7-deployed");
}

TEST_F(RoadTest, Step7FindAndReplaceInAllCode) {
  ASSERT_TRUE(R().form);
  ASSERT_THAT(R().form->GetText("script"), HasSubstr("\"Clicked\""));
  FocusIn(R().frame->Work);
  Key('F', wxMOD_CONTROL);
  Find* find = nullptr;
  ASSERT_TRUE(WaitFor(
      [&] {
        find = dynamic_cast<Find*>(Controller().GetFindDialog());
        return find && find->IsShownOnScreen();
      },
      30s))
      << "no Find dialog";
  ClickMiddle(find->findCombo);
  Key('a', wxMOD_CONTROL);
  Type("Clicked");
  ClickMiddle(find->replaceCombo);
  Key('a', wxMOD_CONTROL);
  Type("Pressed");
  // The scope chooser: to its last entry with the keyboard.
  find->scopeChoice->SetFocus();
  PumpEvents(3);
  for (int i = 0; i < 3 && find->scopeChoice->GetSelection() != IDEController::SCOPE_PROJECT; ++i) Key(WXK_DOWN);
  ASSERT_EQ(find->scopeChoice->GetSelection(), IDEController::SCOPE_PROJECT);
  Shot("7-find", find);
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_OK);
  ClickMiddle(find->replaceAllButton);
  ASSERT_TRUE(WaitFor(
      [] {
        Controller().Message(nullptr, IDECMessages::MSG_COMMIT);
        return R().form->GetText("script").find("\"Pressed\"") != std::string::npos;
      },
      30s))
      << R().form->GetText("script");
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text, "1 occurrence(s) replaced.");
  EXPECT_THAT(R().form->GetText("script"), ::testing::Not(HasSubstr("Clicked")));
  ClickMiddle(find->cancelButton);
  EXPECT_TRUE(WaitFor([&] { return !find->IsShown(); }, 30s));
}

// ---------------------------------------------------------------- the tutorial

// The installed tutorial's first part, walked as it is worded: the names,
// texts and code it tells the user to type are read from the page.
struct Tutorial {
  std::string html;
  std::string Find(const std::string& pattern) const {
    std::smatch m;
    if (!std::regex_search(html, m, std::regex(pattern))) {
      ADD_FAILURE() << "the tutorial no longer says /" << pattern << "/";
      return {};
    }
    return Decode(m[1].str());
  }
  static std::string Decode(std::string s) {
    for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
      for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, strlen(from), to);
    return s;
  }
};
// The part of the page from the heading with id `from` to the one with id `to`.
Tutorial Section(const std::string& from, const std::string& to) {
  const std::string page = ReadFile(InstallTree() / "docs" / "wiki" / "Tutorials.html");
  const auto a = page.find("id=\"" + from + "\""), b = page.find("id=\"" + to + "\"");
  EXPECT_NE(a, std::string::npos) << from;
  EXPECT_NE(b, std::string::npos) << to;
  return Tutorial{a == std::string::npos || b == std::string::npos ? std::string() : page.substr(a, b - a)};
}
const Tutorial& T() {
  static const Tutorial t = Section("basic", "javascript");
  return t;
}
const Tutorial& TJS() {
  static const Tutorial t = Section("javascript", "forms");
  return t;
}

// Lines without their indentation, blank ones dropped: the editor indents by itself.
std::string Unindented(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
    if (b != std::string::npos) out += line.substr(b, e - b + 1) + "\n";
  }
  return out;
}

TarnObjectPtr WidgetOf(const std::string& type) {
  for (const auto& w : R().form->Children())
    if (w->Type() == type) return w;
  return nullptr;
}

// File > New Project (Ctrl+N) by real input: `first` on the opened dialog,
// then the whole Project File replaced by `name` and Create. The new project's
// form becomes the road's, its design page loaded.
void CreateTheProject(const std::string& name, std::function<void(NewProjectDialog&)> first) {
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_NONE);
  WhileModal<NewProjectDialog> create(TypeProjectFile(name, std::move(first)));
  FocusIn(R().frame->Work);
  Key('N', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor(
      [&] {
        auto p = Controller().GetCurrent();
        return p && fs::path(p->GetText("filename")).filename() == name + ".project";
      },
      60s))
      << "no new project; shown: " << Shown();
  create.Stop();
  for (const auto& child : Controller().GetCurrent()->Children().front()->Children())
    if (child->Kind() == BuiltinKind::Form) R().form = child;
  ASSERT_TRUE(R().form);
  ASSERT_TRUE(WaitFor([] { return PageReady(Design(R().form)); }, 60s));
}

TEST_F(RoadTest, TutorialMakeTheProject) {
  const std::string name = T().Find(R"(by the name <code>([^<]+)</code>)");
  ASSERT_FALSE(name.empty());
  // The road's project saved, so that the new one asks nothing about it.
  FocusIn(R().frame->Work);
  Key('S', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return !Controller().dirty(); }, 30s));
  std::string proposed;
  // "replace the whole text of Project File by the name"
  ASSERT_NO_FATAL_FAILURE(CreateTheProject(name, [&](NewProjectDialog& d) {
    proposed = d.fileText()->GetValue().utf8_string();
    // "leave the language on BASIC", "leave the first size ... selected"
    EXPECT_TRUE(d.radios().at(0)->GetValue());
    EXPECT_EQ(d.radios().at(0)->GetLabel(), "BASIC");
    EXPECT_EQ(d.sizeList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    Shot("tutorial-new-project", &d);
  }));
  // In a folder of its own, where the dialog proposed.
  const fs::path file = Controller().GetCurrent()->GetText("filename");
  EXPECT_EQ(file, fs::path(proposed).parent_path() / (name + ".kestrel") / (name + ".project"));
  EXPECT_EQ(R().form->Id(), T().Find(R"(The empty form <code>([^<]+)</code>)"));
  EXPECT_EQ(Controller().current_view(), "Design");

  // "Save Project (Ctrl+S) once: the project file ... is written in ... its own folder"
  EXPECT_FALSE(fs::exists(file));
  FocusIn(R().frame->Work);
  Key('S', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return !Controller().dirty(); }, 30s));
  EXPECT_EQ(file.filename(), T().Find(R"(the project file <code>([^<]+)</code>)"));
  EXPECT_EQ(file.parent_path().filename(), T().Find(R"(own folder, <code>([^<]+)</code>)"));
  EXPECT_TRUE(fs::exists(file));
}

// "Place the controls" of the first part, on the current form.
void PlaceTheControls() {
  ASSERT_TRUE(R().form && R().form->Children().empty());
  DesignEditor* d = Design(R().form);
  ASSERT_TRUE(d);
  ToolboxPanel* box = Toolbox();
  wxTreeCtrl* tree = box->tree;
  ASSERT_TRUE(WaitFor([&] { return tree->IsShownOnScreen(); }, 30s));
  // "under jQuery Mobile, double-click TextBox, then Button, then Label"
  const std::string category = T().Find(R"(In the Toolbox, under <b>([^<]+)</b>)");
  std::smatch m;
  const std::string& html = T().html;
  ASSERT_TRUE(std::regex_search(
      html, m, std::regex(R"(double-click <b>([^<]+)</b>, then <b>([^<]+)</b>, then <b>([^<]+)</b>)")));
  int row = 0;
  for (size_t i = 1; i <= 3; ++i) {
    const std::string shown = m[i].str();
    // The entry of that name under the category.
    wxTreeItemId entry;
    wxTreeItemIdValue c1, c2;
    for (auto cat = tree->GetFirstChild(tree->GetRootItem(), c1); cat.IsOk();
         cat = tree->GetNextChild(tree->GetRootItem(), c1)) {
      if (tree->GetItemText(cat).utf8_string() != category) continue;
      for (auto e = tree->GetFirstChild(cat, c2); e.IsOk(); e = tree->GetNextChild(cat, c2))
        if (tree->GetItemText(e).utf8_string() == shown) entry = e;
    }
    ASSERT_TRUE(entry.IsOk()) << "no " << shown << " under " << category;
    tree->EnsureVisible(entry);
    PumpEvents(5);
    wxRect rect;
    ASSERT_TRUE(tree->GetBoundingRect(entry, rect, true));
    const size_t before = R().form->Children().size();
    MoveTo(tree, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    wxUIActionSimulator().MouseDblClick();
    ASSERT_TRUE(WaitFor([&] { return R().form->Children().size() == before + 1; }, 30s)) << shown;
    const TarnObjectPtr added = R().form->Children().back();
    ASSERT_TRUE(WaitFor([&] { return PageReady(d) && d->ElementMap()->contains(added->Id()); }, 30s));
    // "drag them where you like them, one under the other"
    ClickAt(d->skin(), Middle(d, added->Id()));
    ASSERT_TRUE(WaitFor([&] { return Controller().GetSelection() == Selection{added}; }, 30s));
    const Json& e = (*d->ElementMap())[added->Id()];
    const int top = static_cast<int>(e[1].get<double>());
    DragBy(d->skin(), Middle(d, added->Id()), wxPoint(0, 20 + row - top));
    ASSERT_TRUE(WaitFor([&] { return PageReady(d); }, 30s));
    row += 70;
  }
  R().textBox = WidgetOf("TextBox_jqm14");
  R().button = WidgetOf("Button_jqm14");
  R().label = WidgetOf("Label_jqm14");
  ASSERT_TRUE(R().textBox && R().button && R().label);

  // "click the value row, type Say hello and press Enter"
  Select(R().button);
  const std::string caption = T().Find(R"(<code>value</code> row, type <code>([^<]+)</code> and press Enter)");
  TypeRow("value", caption);
  EXPECT_EQ(R().button->GetText("value"), caption);
  // "set its placeholder to Your name"
  Select(R().textBox);
  const std::string hint = T().Find(R"(<code>placeholder</code> to <code>([^<]+)</code>)");
  TypeRow("placeholder", hint);
  EXPECT_EQ(R().textBox->GetText("placeholder"), hint);
  // "click its value row, delete the text and press Enter"
  Select(R().label);
  FocusRow("value");
  Key('a', wxMOD_CONTROL);
  Key(WXK_BACK);
  Key(WXK_RETURN);
  EXPECT_TRUE(WaitFor([] { return R().label->GetText("value").empty(); }, 30s)) << R().label->GetText("value");
  Shot("tutorial-controls");
}

TEST_F(RoadTest, TutorialPlaceTheControls) { ASSERT_NO_FATAL_FAILURE(PlaceTheControls()); }

// Picks onclick in the button's events row and types the handler's body
// so that it reads `code`; the view opens on `stub`, the cursor in its body.
void WriteTheHandler(const std::string& code, const std::string& stub) {
  Select(R().button);
  ASSERT_NO_FATAL_FAILURE(OpenFirstEvent());
  CodeEditor* view = Code(R().form);
  ASSERT_TRUE(view);
  auto* c = view->ctrl();
  EXPECT_THAT(view->Text(), HasSubstr(stub));
  EXPECT_EQ(Unindented(code).substr(0, stub.size()), stub) << "the tutorial's code starts as the events row wrote it";
  EXPECT_EQ(c->GetLine(c->GetCurrentLine()).Trim().Trim(false), "") << "the cursor is in the handler's body";
  ASSERT_TRUE(FocusIn(c));

  // The lines between the first and the last, typed where the cursor is.
  std::vector<std::string> lines;
  {
    std::istringstream in(Unindented(code));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 3u);
  bool offered = false;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& line = lines[i];
    // "After TextBox1. the editor offers the members of the text box"
    const std::string dot = R().textBox->Id() + ".";
    if (const auto at = line.find(dot); at != std::string::npos && !offered) {
      Type(line.substr(0, at + dot.size()));
      offered = WaitFor([&] { return c->AutoCompActive(); }, 30s);
      EXPECT_TRUE(offered) << "no completion after " << dot;
      Type(line.substr(at + dot.size()));
    } else {
      Type(line);
    }
    if (c->AutoCompActive()) Key(WXK_ESCAPE);
    // The editor indents each new line itself.
    if (i + 2 < lines.size()) Key(WXK_RETURN);
  }
  PumpEvents(10);
  EXPECT_THAT(Unindented(view->Text()), HasSubstr(Unindented(code))) << view->Text();
}

std::string CodeBlock(const Tutorial& t, const std::string& language) {
  std::smatch m;
  const std::string& html = t.html;
  if (!std::regex_search(html, m, std::regex("<code class=\"language-" + language + "\">([\\s\\S]*?)</code>"))) {
    ADD_FAILURE() << "no " << language << " code in the tutorial";
    return {};
  }
  return Tutorial::Decode(m[1].str());
}

TEST_F(RoadTest, TutorialWriteTheCode) {
  ASSERT_TRUE(R().button && R().textBox && R().label);
  const std::string code = CodeBlock(T(), "basic");
  // "pick onclick. The Code view opens on a new, empty Function Button1_onclick()"
  ASSERT_NO_FATAL_FAILURE(WriteTheHandler(code, T().Find(R"(a new, empty <code>([^<]+)</code>)")));
  Shot("tutorial-code");
  auto* c = Code(R().form)->ctrl();

  // "A line with a mistake (try name = (Trim() gets a red squiggle as soon as the cursor leaves it"
  const std::string wrong = T().Find(R"(\(try <code>([^<]+)</code>\))");
  Key(WXK_END);
  Key(WXK_RETURN);
  Type(wrong);
  if (c->AutoCompActive()) Key(WXK_ESCAPE);
  const int bad = c->GetCurrentLine();
  Key(WXK_RETURN);
  ASSERT_TRUE(WaitFor([&] { return c->Errors().count(bad) == 1; }, 30s)) << "no squiggle for " << wrong;
  Shot("tutorial-squiggle");
  Key(WXK_UP);
  Key(WXK_HOME);
  Key(WXK_END, wxMOD_SHIFT);
  Key(WXK_BACK);
  Key(WXK_BACK);
  EXPECT_TRUE(WaitFor([&] { return c->Errors().empty(); }, 30s)) << c->Errors().begin()->second;
  Controller().Message(nullptr, IDECMessages::MSG_COMMIT);
  EXPECT_THAT(Unindented(R().form->GetText("script")), HasSubstr(Unindented(code)));
}

// Runs the greeter with F5 in a page of its own: the name typed, the button
// pressed, the label greets.
void RunTheGreeter() {
  ASSERT_TRUE(R().button && R().browser);
  // Away from the page open before, so that the run opens the greeter's own.
  Page("goto about:blank");
  ASSERT_TRUE(WaitFor([] { return TheApp().hotreload_server->clients() == 0; }, 20s));
  const size_t openedBefore = OpenedAddresses().size();
  PressF5();
  ASSERT_TRUE(WaitFor([&] { return OpenedAddresses().size() == openedBefore + 1; }, 60s)) << "no browser opened";
  Page("goto " + OpenedAddresses().back());
  ASSERT_TRUE(WaitFor([] { return TheApp().hotreload_server->clients() == 1; }, 20s));
  EXPECT_EQ(Page("attr #" + R().textBox->Id() + " placeholder"), "\"" + R().textBox->GetText("placeholder") + "\"");
  EXPECT_EQ(Page("text #" + R().label->Id()), "\"\"");
  // "Type a name, say Ann, and press the button: the label says Hello, Ann!"
  Page("fill #" + R().textBox->Id() + " " + T().Find(R"(Type a name, say\s+<code>([^<]+)</code>)"));
  Page("click #" + R().button->Id());
  EXPECT_EQ(Page("text #" + R().label->Id()), "\"" + T().Find(R"(the label says <code>([^<]+)</code>)") + "\"");
}

TEST_F(RoadTest, TutorialRunIt) {
  ASSERT_NO_FATAL_FAILURE(RunTheGreeter());
  const TarnObjectPtr button = R().button;
  const size_t openedBefore = OpenedAddresses().size();
  Shot("tutorial-run");

  // "change the button's value to Greet me and press F5 again: the page already open reloads"
  const std::string caption = T().Find(R"(<code>value</code> to <code>([^<]+)</code> and press F5 again)");
  Select(button);
  TypeRow("value", caption);
  const int loads = Loads();
  PressF5();
  ASSERT_TRUE(BrowserLine("load", 60s)) << "the page did not reload";
  EXPECT_EQ(Loads(), loads + 1);
  EXPECT_THAT(Page("text #" + button->Id()), HasSubstr(caption));
  PumpEvents(10);
  EXPECT_EQ(OpenedAddresses().size(), openedBefore) << "a second browser was opened";
}

TEST_F(RoadTest, TutorialDeployIt) {
  ASSERT_TRUE(R().form);
  const fs::path out = R().root->path() / "greeter-site";
  fs::create_directories(out);
  // "Open Tools > Preferences, page Deploy, and set Local Path ... Press OK."
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_NONE);
  WhileModal<Preferences> prefs({
      [&](Preferences& p) {
        EXPECT_EQ(p.notebook->GetPageText(p.notebook->GetSelection()),
                  T().Find(R"(Preferences</i>, page <b>([^<]+)</b>)"));
        ClickMiddle(p.deploy->localPath.text);
        return true;
      },
      [&](Preferences& p) {
        if (wxWindow::FindFocus() != p.deploy->localPath.text) p.deploy->localPath.text->SetFocus();
        return wxWindow::FindFocus() == p.deploy->localPath.text;
      },
      [&](Preferences&) {
        wxUIActionSimulator().Char('a', wxMOD_CONTROL);
        wxUIActionSimulator().Text(out.string().c_str());
        return true;
      },
      [&](Preferences& p) { return p.deploy->localPath.text->GetValue().utf8_string() == out.string(); },
      [&](Preferences& p) {
        Shot("tutorial-preferences", &p);
        ClickMiddle(p.FindWindow(wxID_OK));
        return true;
      },
  });
  ChooseMenu("Tools", "Preferences");
  ASSERT_TRUE(WaitFor([&] { return prefs.seen && !ModalAnswers::Get().shown.empty(); }, 60s)) << Shown();
  prefs.Stop();
  // "Choose Run > Deploy to Local Folder": the success box offers the browser; No.
  ModalAnswers::Get().Clear();
  ModalAnswers::Get().Push(wxID_NO);
  ChooseMenu("Run", "Deploy to Local Folder");
  ASSERT_TRUE(WaitFor([] { return !ModalAnswers::Get().shown.empty(); }, 60s));
  EXPECT_EQ(ModalAnswers::Get().shown[0].caption, "Successful Deployment") << ModalAnswers::Get().shown[0].text;
  R().localDeploy = out;
  // "the folder holds a folder Greeter with index.html, code.js, ... ThirdPartyNotices.txt"
  const fs::path app = out / T().Find(R"(holds a folder <code>([^<]+)</code>)");
  std::smatch m;
  const std::string& html = T().html;
  ASSERT_TRUE(std::regex_search(html, m, std::regex(R"(holds a folder <code>[^<]+</code> with ([\s\S]*?)\. Copy)")));
  const std::string listed = m[1].str();
  int files = 0;
  const std::regex codes(R"(<code>([^<]+)</code>)");
  for (auto it = std::sregex_iterator(listed.begin(), listed.end(), codes); it != std::sregex_iterator(); ++it, ++files)
    EXPECT_TRUE(fs::exists(app / (*it)[1].str())) << app / (*it)[1].str();
  EXPECT_GE(files, 3);
  EXPECT_THAT(ReadFile(app / "index.html"), HasSubstr("</html>"));
}

TEST_F(RoadTest, TutorialTheSameInJavaScript) {
  // "File > New Project, name GreeterJS, language JavaScript, Create."
  std::smatch m;
  const std::string& html = TJS().html;
  ASSERT_TRUE(std::regex_search(html, m, std::regex(R"(name <code>([^<]+)</code>, language <b>([^<]+)</b>)")));
  const std::string name = m[1].str(), language = m[2].str();
  FocusIn(R().frame->Work);
  Key('S', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return !Controller().dirty(); }, 30s));
  ASSERT_NO_FATAL_FAILURE(CreateTheProject(name, [&](NewProjectDialog& d) {
    for (wxRadioButton* radio : d.radios()) {
      if (radio->GetLabel().utf8_string() != language) continue;
      wxUIActionSimulator sim;
      sim.MouseMove(radio->GetScreenPosition() + wxPoint(8, radio->GetSize().y / 2));
      sim.MouseClick();
    }
  }));
  EXPECT_EQ(Controller().GetCurrent()->Children().front()->GetText("language"), language);

  // "Place a TextBox, a Button and a Label as before, and set the same properties."
  ASSERT_NO_FATAL_FAILURE(PlaceTheControls());
  // "Pick onclick in the button's events row: the Code view opens on a new, empty Button1.onclick=function(){"
  ASSERT_NO_FATAL_FAILURE(
      WriteTheHandler(CodeBlock(TJS(), "javascript"), TJS().Find(R"(a new, empty\s+<code>([^<]+)</code>)")));
  Shot("tutorial-javascript");
  // "F5 runs it"
  ASSERT_NO_FATAL_FAILURE(RunTheGreeter());
}

// ---------------------------------------------------------------- 8

// Our children still running (ended ones not yet collected do not count).
std::vector<int> RunningChildren() {
  std::vector<int> pids;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
    if (ppid != ::getpid() || state == 'Z') continue;
    // The web view's own helper processes live as long as the toolkit does,
    // and the test's window manager as long as the test.
    const std::string command = ReadFile(e.path() / "cmdline");
    if (command.find("webkit2gtk") != std::string::npos || command.rfind("openbox", 0) == 0) continue;
    pids.push_back(std::stoi(name));
  }
  return pids;
}

TEST_F(RoadTest, Step8Exit) {
  EndBrowser();
  // Saved first, so that Exit asks nothing.
  FocusIn(R().frame->Work);
  Key('S', wxMOD_CONTROL);
  ASSERT_TRUE(WaitFor([] { return !Controller().dirty(); }, 30s));
  const int nodePid = TheApp().node->pid();
  EXPECT_FALSE(RunningChildren().empty());
  ModalAnswers::Get().Clear();
  // File > Exit: the window and its menus go with the click.
  MenuPick exit = FindMenuItem("File", "");
  if (exit.menu) exit.item = exit.menu->FindItem(wxID_EXIT);
  ASSERT_NO_FATAL_FAILURE(MenuReady(exit, "File > Exit"));
  Menus().OpenByAlt(exit.letter);
  ASSERT_TRUE(WaitFor([&] { return Menus().IsOpen(exit.menu); }, 30s)) << "the File menu did not open";
  PumpEvents(3);
  Menus().ClickItem(exit.menu, exit.item);
  ASSERT_TRUE(WaitFor([] { return TheApp().GetTopWindow() == nullptr || !TheApp().GetTopWindow()->IsShown(); }, 30s));
  EXPECT_TRUE(ModalAnswers::Get().shown.empty()) << ModalAnswers::Get().shown[0].caption;
  PumpEvents(5);
  TheApp().Shutdown();
  R().frame = nullptr;
  EXPECT_NE(::kill(nodePid, 0) == 0 && RunningChildren().size() > 0, true);
  EXPECT_TRUE(WaitFor([] { return RunningChildren().empty(); }, 30s)) << [] {
    std::string left;
    for (int pid : RunningChildren()) left += ReadFile("/proc/" + std::to_string(pid) + "/cmdline") + "; ";
    return left;
  }();
  const std::string stored = ReadFile(R().store);
  EXPECT_THAT(stored, HasSubstr("Basics/HelloWorld/HelloWorld.project"));
  EXPECT_THAT(stored, HasSubstr(R().localDeploy.string()));
}

}  // namespace
}  // namespace kestrel::test
