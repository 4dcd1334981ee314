/*
 * Drives the real main frame through its menus and checks what each command enables, sends, opens
 * or reports; two plain tests at the end of the Git part's parsing rules need no frame. A typical
 * test sets settings or a project first, then calls Make for the frame, refreshes a menu with
 * UpdateUI, fires an item with ProcessCommand and reads the traces left in opened, ModalAnswers,
 * asked or settings. Editor behaviour is played by an AnsweringView registered as the "work"
 * panel, whose table of answers decides what the frame believes the editor can do. Those traces
 * pile up, so tests clear them just before the step they measure.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <wx/accel.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include "FrameFixture.h"
#include "WxTestSupport.h"
#include "core/config/TarnConfig.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "editors/WorkPanel.h"
#include "frame/GitRemote.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

using namespace IDECMessages;

// Without flags the stock label carries no mnemonic, so it can be compared with GetItemLabelText,
// which strips mnemonics too.
wxString Stock(int id) { return wxGetStockLabel(id, wxSTOCK_NOFLAGS); }

// Every item of every menu as "Menu > Label" -> enabled, after an update.
std::map<std::string, bool> EnabledStates(MainFrame& f) {
  // Keyed by menu and label, so two items with the same label in one menu would share an entry and
  // the later one would win.
  std::map<std::string, bool> states;
  wxMenuBar* bar = f.GetMenuBar();
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
    wxMenu* menu = bar->GetMenu(m);
    // Enabled states are only as fresh as the last update event. This sends one for each item of
    // the menu, so the rules run now and not at some later idle moment.
    menu->UpdateUI(&f);
    // GetLabelText drops the ampersands: "F&ormat" becomes "Format". Item labels below also lose
    // leading blanks, because some Format items are indented with spaces.
    const std::string title = wxMenuItem::GetLabelText(bar->GetMenuLabel(m)).utf8_string();
    for (wxMenuItem* item : menu->GetMenuItems())
      if (!item->IsSeparator())
        states[title + " > " + item->GetItemLabelText().Trim(false).utf8_string()] = item->IsEnabled();
  }
  return states;
}

// Returns the whole set, so an equality check catches an item that is wrongly enabled as well as
// one that is wrongly disabled.
std::set<std::string> Disabled(MainFrame& f) {
  std::set<std::string> out;
  for (const auto& [name, on] : EnabledStates(f))
    if (!on) out.insert(name);
  return out;
}

// Items that stay disabled while no work panel answers for them, even with a project open.
const std::set<std::string> kEditAndFormat = {"Edit > Undo",
                                              "Edit > Redo",
                                              "Edit > Cut",
                                              "Edit > Copy",
                                              "Edit > Paste",
                                              "Edit > Delete",
                                              "Edit > Select All",
                                              "Edit > Find/Replace...",
                                              "Edit > Find Next",
                                              "Edit > Go To Line...",
                                              "Edit > Format Code",
                                              "Edit > Block Comment",
                                              "Edit > Block Uncomment",
                                              "Format > Center In Form",
                                              "Format > Horizontally",
                                              "Format > Vertically",
                                              "Format > Nudge Left",
                                              "Format > Nudge Right",
                                              "Format > Nudge Up",
                                              "Format > Nudge Down",
                                              "View > " + Stock(wxID_REFRESH).utf8_string()};
// Items that are disabled without a project. Two of them, Manage Your GaleServer App and Refresh
// Deploy, need more than a project and stay disabled after one is opened.
const std::set<std::string> kNeedProject = {"File > Save Project",
                                            "File > Save Project As...",
                                            "File > Export Current Form/Code...",
                                            "Project > Add Form",
                                            "Project > Add Existing Form...",
                                            "Project > Add New Code File",
                                            "Project > Add Existing Code File...",
                                            "Project > Open Project CSS",
                                            "Tools > " + Stock(wxID_PREFERENCES).utf8_string(),
                                            "Tools > Open GitHub Desktop",
                                            "Tools > Open GitHub Website",
                                            "Run > Deploy",
                                            "Run > Refresh Deploy",
                                            "Run > Start in Desktop Browser",
                                            "Run > Manage Your GaleServer App",
                                            "Run > Make Native App with GaleBuilder",
                                            "Run > Get GaleBuilder Build Status",
                                            "Run > How to use Debuggers"};

// Takes the first set by value, so the shared constants passed in are copied and never changed.
// Names found in both sets appear once in the result.
std::set<std::string> Union(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Pins down the static shape of the menu bar: titles with mnemonics, shortcuts, separators, ids
// and the exact order of the View menu.
TEST_F(FrameTest, MenusHoldTheirItemsInOrderWithAccelerators) {
  MainFrame& f = Make();
  wxMenuBar* bar = f.GetMenuBar();
  const char* titles[] = {"&File", "&Edit", "&View", "&Project", "F&ormat", "&Run", "&Tools", "&Help"};
  // An assertion, because the loop below indexes eight menus and must not run past a shorter bar.
  ASSERT_EQ(bar->GetMenuCount(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

  // The menu is named by its raw title with the ampersand, the item by its plain label, which is
  // how Item is called throughout.
  struct Accel {
    const char* menu;
    const char* label;
    int flags, key;
  };
  const Accel accels[] = {
      {"&File", "New Project", wxACCEL_CTRL, 'N'},
      {"&File", "Open Older Project...", wxACCEL_CTRL, 'P'},
      {"&File", "Save Project", wxACCEL_CTRL, 'S'},
      {"&Edit", "Redo", wxACCEL_CTRL | wxACCEL_SHIFT, 'Z'},
      {"&Edit", "Find Next", wxACCEL_NORMAL, WXK_F3},
      {"F&ormat", "Nudge Left", wxACCEL_ALT, WXK_LEFT},
      {"F&ormat", "Nudge Down", wxACCEL_ALT, WXK_DOWN},
      {"&Run", "Deploy", wxACCEL_NORMAL, WXK_F6},
      {"&Run", "Start in Desktop Browser", wxACCEL_NORMAL, WXK_F5},
  };
  for (const auto& a : accels) {
    SCOPED_TRACE(a.label);
    wxMenuItem* item = Item(a.menu, a.label);
    ASSERT_NE(item, nullptr);
    // GetAccel builds a new entry that the caller must delete, hence the unique_ptr. It returns
    // null for an item with no shortcut, as checked after the loop.
    std::unique_ptr<wxAcceleratorEntry> entry(item->GetAccel());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetFlags(), a.flags);
    EXPECT_EQ(entry->GetKeyCode(), a.key);
  }
  EXPECT_EQ(std::unique_ptr<wxAcceleratorEntry>(Item("&File", "Open Sample Project...")->GetAccel()), nullptr);

  // The File menu: four items, separator, three items, two separators, Exit.
  const auto& file = f.MenuFile->GetMenuItems();
  // Indexes 0 to 3 are items, 4 is a separator, 5 to 7 are items, 8 and 9 are separators and 10 is
  // Exit. The two separators touch because there are no recent projects here; those are placed
  // from index 8 on.
  ASSERT_EQ(file.size(), 11u);
  for (size_t i : {4u, 8u, 9u}) EXPECT_TRUE(file[i]->IsSeparator()) << i;
  EXPECT_EQ(file.back()->GetId(), wxID_EXIT);
  EXPECT_NE(f.MenuTools->FindChildItem(wxID_PREFERENCES), nullptr);
  EXPECT_NE(f.MenuView->FindChildItem(wxID_REFRESH), nullptr);
  EXPECT_EQ(f.MenuView->FindChildItem(wxID_REFRESH)->GetItemLabelText(), Stock(wxID_REFRESH));
  EXPECT_EQ(Item("&Help", "About Tarn/Kestrel")->GetId(), wxID_ABOUT);
  // The four leading blanks are part of the label. EnabledStates trims them, so its keys read
  // "Format > Horizontally".
  EXPECT_TRUE(Item("F&ormat", "Horizontally")->GetItemLabel().StartsWith("    &Horizontally"));
  EXPECT_EQ(Item("&Help", "Language Reference Offline")->GetItemLabel(), "&Language Reference Offline");

  const auto& view = f.MenuView->GetMenuItems();
  std::vector<std::string> labels;
  // Separators become "-", so a single comparison checks order and grouping together.
  for (wxMenuItem* item : view) labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().utf8_string());
  const std::vector<std::string> expected = {"Project Explorer",
                                             "Properties Window",
                                             "Toolbar",
                                             "Toolbox",
                                             "Help",
                                             "Status Bar",
                                             "Design Grid",
                                             "-",
                                             "Reset IDE Panels",
                                             "Close Other Tabs",
                                             "GaleBuilder Status",
                                             "ESLint",
                                             "-",
                                             Stock(wxID_REFRESH).utf8_string()};
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(f.menu_map.size(), 21u);
  // Disabled before any update has run.
  EXPECT_FALSE(Item("F&ormat", "Center In Form")->IsEnabled());
}

// Runs four situations, each with its own controller and frame, and compares the full set of
// disabled items with the expected one.
TEST_F(FrameTest, ItemsEnableByTheirRules) {
  std::vector<std::string> asked;
  struct Case {
    const char* name;
    bool project;
    bool answers;    // the work panel answers CanCopy and CanNudge true
    bool suspended;  // accelerators taken away
    std::set<std::string> disabled;
  };
  const std::set<std::string> copyAndNudge = {"Edit > Copy", "Format > Nudge Left", "Format > Nudge Right",
                                              "Format > Nudge Up", "Format > Nudge Down"};
  // With those answers given, the 21 edit and format names shrink by 5 to 16; the two in manage
  // are added back in the case table.
  std::set<std::string> answered = kEditAndFormat;
  for (const auto& s : copyAndNudge) answered.erase(s);
  // Refresh Deploy also waits for an FTP/SFTP target.
  const std::set<std::string> manage = {"Run > Manage Your GaleServer App", "Run > Refresh Deploy"};
  // The last case gives the same answers as the third but expects the full edit and format set, so
  // suspending accelerators must outweigh what the editor says.
  const Case cases[] = {
      {"no project", false, false, false, Union(kNeedProject, kEditAndFormat)},
      {"project open", true, false, false, Union(kEditAndFormat, manage)},
      {"editor answers", true, true, false, Union(answered, manage)},
      {"accelerators suspended", true, true, true, Union(kEditAndFormat, manage)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case without a project comes first, before any project has been saved by this test.
    if (c.project) SavedProject();
    MainFrame& f = Make();
    if (!c.project) {
      ASSERT_FALSE(controller->GetCurrent());
    }
    AnsweringView* fake = nullptr;
    // Declared outside the if, so the registration outlives that block and is still in force when
    // the states are read. In cases without answers it stays empty.
    ViewRegistration standIn;
    if (c.answers) {
      fake = new AnsweringView(&f, controller.get(), asked);
      fake->table.Add("CanCopy", [](const MessageArgs&) { return Json(true); });
      // A number instead of a boolean: the nudge items must be enabled by 1 just as by true.
      fake->table.Add("CanNudge", [](const MessageArgs&) { return Json(1); });
      standIn = controller->append_panel("work", fake);
    }
    if (c.suspended) controller->toggle_accelerators(false);
    EXPECT_EQ(Disabled(f), c.disabled);
    // Switched back before the frame closes, so that teardown does not run with accelerators
    // suspended.
    if (c.suspended) controller->toggle_accelerators(true);
    standIn.Reset();
    ASSERT_TRUE(CloseFrame());
    controller.reset();
  }
}

// Adds the conditions one at a time: e-mail only, then e-mail and project, then the app id as
// well, which enables the item. Taking the e-mail away disables it again.
TEST_F(FrameTest, ManageGaleAppNeedsProjectAccountAndAppId) {
  settings->gale_email = "me@example.test";
  MainFrame& f = Make();
  EXPECT_FALSE(EnabledStates(f)["Run > Manage Your GaleServer App"]);  // no project, whatever the e-mail
  ASSERT_TRUE(CloseFrame());
  SavedProject();
  MainFrame& g = Make();
  EXPECT_FALSE(EnabledStates(g)["Run > Manage Your GaleServer App"]);
  // The app id is a property of the project's first child, not of the project itself. It is set
  // directly on the model, and the next EnabledStates call has to notice it.
  controller->GetCurrent()->Children().front()->SetProperty("galeAppId", "app-1");
  // Indexing the map with an unknown label would create a false entry, so the EXPECT_FALSE checks
  // alone could pass on a misspelt name. This check proves that the label exists.
  EXPECT_TRUE(EnabledStates(g)["Run > Manage Your GaleServer App"]);
  settings->gale_email.clear();
  EXPECT_FALSE(EnabledStates(g)["Run > Manage Your GaleServer App"]);
}

// An action asks the editor whether it is still capable, has pending edits committed, and only
// then sends the command. The order of the entries in asked is the point of the test.
TEST_F(FrameTest, MenuActionCommitsFirstAndRechecksItsCapability) {
  std::vector<std::string> asked;
  MainFrame& f = Make();
  auto* fake = new AnsweringView(&f, controller.get(), asked);
  // Captured by reference, so changing it later changes the editor's answer without touching the
  // table.
  bool canCopy = true;
  fake->table.Add("CanCopy", [&](const MessageArgs&) { return Json(canCopy); });
  ViewRegistration standIn = controller->append_panel("work", fake);
  const int copy = Item("&Edit", "Copy")->GetId();
  // Enables Copy first, since ProcessCommand does nothing for a disabled item. The update itself
  // asks CanCopy, so asked is cleared afterwards.
  f.MenuEdit->UpdateUI(&f);
  asked.clear();
  f.ProcessCommand(copy);
  EXPECT_EQ(asked, (std::vector<std::string>{"CanCopy", "do_commit", "Copy"}));
  // Fired while stale (the editor can no longer copy): nothing is sent.
  canCopy = false;
  asked.clear();
  // Calls the handler directly, past the item's enabled state, which is still the old one. Only
  // the handler's own check can stop the command, so neither do_commit nor Copy may follow.
  wxCommandEvent stale(wxEVT_MENU, copy);
  f.OnMenuAction(stale);
  EXPECT_EQ(asked, std::vector<std::string>{"CanCopy"});
  standIn.Reset();
}

// Twelve projects are recorded and ten are shown, from the twelfth down to the third.
TEST_F(FrameTest, RecentProjectsShowTheLastTenNewestFirst) {
  controller = std::make_unique<IDEController>(settings, &host);
  // The controller may start with stored entries. They are removed so that the indexes below
  // depend only on the paths added here.
  while (!controller->GetRecentFiles().empty())
    controller->RemoveRecentFile(controller->GetRecentFiles().front().first);
  for (int i = 1; i <= 12; ++i) {
    std::string path = "/projects/p" + std::to_string(i) + ".kestrel/p" + std::to_string(i) + ".project";
    // The newest path holds an ampersand and a tab, which a menu label would read as a mnemonic
    // and as the start of a shortcut. The shown text must keep the ampersand and drop the tab.
    if (i == 12) path = "/projects/R&D\tx.kestrel/R&D.project";
    controller->UpdateRecentFiles(path);
  }
  MainFrame& f = Make();
  std::vector<int> opened;
  // Replaces the command with a recorder, so choosing an entry notes its id and opens no project.
  f.commands["OnOpenRecentFile"] = [&](wxCommandEvent& e) { opened.push_back(e.GetId()); };
  // The second round shows that an update replaces the recent entries: the count must stay at 21,
  // the 11 fixed entries plus 10 projects, and not grow to 31.
  for (int round = 0; round < 2; ++round) {
    f.MenuFile->UpdateUI(&f);
    const auto& items = f.MenuFile->GetMenuItems();
    ASSERT_EQ(items.size(), 21u);
    EXPECT_EQ(items[7]->GetItemLabelText(), "Export Current Form/Code...");
    EXPECT_EQ(items[8]->GetItemLabelText().utf8_string(), "/projects/R&Dx.kestrel/R&D.project");
    // The controller keeps the newest project last while the menu shows it first, so the top entry
    // matches back(). The second half of each pair is the menu id.
    EXPECT_EQ(items[8]->GetId(), controller->GetRecentFiles().back().second);
    EXPECT_EQ(items[9]->GetItemLabelText(), "/projects/p11.kestrel/p11.project");
    EXPECT_EQ(items[17]->GetItemLabelText(), "/projects/p3.kestrel/p3.project");
    EXPECT_TRUE(items[18]->IsSeparator());
    EXPECT_TRUE(items[19]->IsSeparator());
    EXPECT_EQ(items[20]->GetId(), wxID_EXIT);
  }
  f.ProcessCommand(controller->GetRecentFiles()[5].second);
  EXPECT_EQ(opened, std::vector<int>{controller->GetRecentFiles()[5].second});
  // A project opened again moves to the top at the next update.
  controller->UpdateRecentFiles("/projects/p4.kestrel/p4.project");
  // No explicit UpdateUI here: the running event loop has to bring the menu up to date.
  PumpEvents(2);
  EXPECT_EQ(f.MenuFile->GetMenuItems()[8]->GetItemLabelText(), "/projects/p4.kestrel/p4.project");
}

// Sends real key strokes, so shortcuts are tested along the whole way from the keyboard to the
// command, unlike the tests that call ProcessCommand.
TEST_F(FrameTest, AcceleratorsReachTheirCommands) {
  std::vector<std::string> asked;
  SavedProject();
  MainFrame& f = Make();
  int saves = 0;
  f.commands["OnMenuFileSaveprojectMenu"] = [&](wxCommandEvent&) { ++saves; };
  auto* fake = new AnsweringView(&f, controller.get(), asked);
  fake->table.Add("CanNudge", [](const MessageArgs&) { return Json(true); });
  ViewRegistration standIn = controller->append_panel("work", fake);
  f.Raise();
  wxUIActionSimulator sim;
  sim.MouseMove(f.GetScreenRect().GetPosition() + wxPoint(540, 400));
  PumpEvents(3);
  fake->SetFocus();
  fake->wxPanel::SetFocus();
  PumpEvents(3);
  sim.Char('s', wxMOD_CONTROL);
  // Keys arrive asynchronously, so the test waits for the first save. The exact count after it
  // also catches a stroke that is handled twice.
  PumpUntil([&] { return saves > 0; });
  EXPECT_EQ(saves, 1);
  asked.clear();
  sim.Char(WXK_LEFT, wxMOD_ALT);
  // Searches the list because capability questions such as CanNudge may be recorded around the
  // command.
  PumpUntil([&] { return std::find(asked.begin(), asked.end(), "NudgeLeft") != asked.end(); });
  EXPECT_NE(std::find(asked.begin(), asked.end(), "NudgeLeft"), asked.end());
  // Without a project Ctrl+S saves nothing, even when it is delivered.
  standIn.Reset();
  controller->SetCurrent(nullptr);
  sim.Char('s', wxMOD_CONTROL);
  PumpEvents(4);
  // Three routes are tried: the key, the menu item and a hand-made event. The last bypasses the
  // item's enabled state, so the frame itself must refuse it.
  f.ProcessCommand(Item("&File", "Save Project")->GetId());
  wxCommandEvent forced(wxEVT_MENU, Item("&File", "Save Project")->GetId());
  f.ProcessWindowEvent(forced);
  EXPECT_EQ(saves, 1);
}

// One frame serves all cases. Language is changed after it was built, so the address has to be
// worked out when the command runs.
TEST_F(FrameTest, HelpCommandsOpenTheirAddresses) {
  settings->helpWiki = "https://wiki.example.test/";
  settings->helpForum = "https://forum.example.test";
  settings->helpWebsite = "https://www.example.test";
  settings->helpVideos = "https://videos.example.test/main";
  settings->helpVideosArabic = "https://videos.example.test/ar";
  MainFrame& f = Make();
  // Builds the expected file URL for a document below the install tree, in the same escaped form
  // that wxFileName gives.
  auto docs = [](const char* rel) {
    return wxFileName::FileNameToURL(wxFileName(wxString::FromUTF8((InstallTree() / "docs" / rel).string())))
        .utf8_string();
  };
  struct Case {
    const char* language;
    const char* label;
    std::string address;
  };
  // The wiki setting ends in a slash and page names follow it directly; the website setting has
  // none, so "/app" brings its own. Only the plain code "ar" selects the Arabic videos, while
  // "ar_EG" gets the main ones.
  const Case cases[] = {
      {"en", "ReadMe", docs("Readme.htm")},
      {"en", "Language Reference", "https://wiki.example.test/Category:Language_Reference"},
      {"en", "Handbook", "https://wiki.example.test/Handbook"},
      {"en", "Wiki", "https://wiki.example.test/"},
      {"en", "Language Reference Offline", docs("wiki/Language_reference.html")},
      {"en", "Handbook Offline", docs("wiki/Handbook.html")},
      {"en", "Web Board", "https://forum.example.test"},
      {"en", "Website", "https://www.example.test/app"},
      {"en", "Tech Notes", docs("wiki/Tech_Notes.html")},
      {"en", "Tutorials", docs("wiki/Tutorials.html")},
      {"en", "Videos", "https://videos.example.test/main"},
      {"ar", "Videos", "https://videos.example.test/ar"},
      {"ar_EG", "Videos", "https://videos.example.test/main"},
      {"en", "Blog", ""},  // no address set: nothing opens, and the user learns why
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.language);
    settings->language = c.language;
    opened.clear();
    ModalAnswers::Get().Clear();
    f.ProcessCommand(Item("&Help", c.label)->GetId());
    if (c.address.empty()) {
      EXPECT_TRUE(opened.empty());
      ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
      EXPECT_EQ(ModalAnswers::Get().shown[0].text,
                "No address is set for this page: the setting \"helpBlog\" is empty.\n\nWith Kestrel closed, add "
                "the line helpBlog=<address> to the settings file " +
                    TarnConfig::StoreFile() + ".");
    } else {
      EXPECT_TRUE(ModalAnswers::Get().shown.empty());
      EXPECT_EQ(opened, std::vector<std::string>{c.address});
      // rfind with position 0 is a starts-with test. For local documents the file must also exist,
      // so a renamed page is noticed even if both addresses agree.
      if (c.address.rfind("file:", 0) == 0) {
        EXPECT_TRUE(fs::exists(wxFileName::URLToFileName(c.address).GetFullPath().utf8_string()));
      }
    }
  }
  EXPECT_EQ(docs("Readme.htm").rfind("file://", 0), 0u);
}

// The install folder has a blank and a "#" in its name. Left unescaped, the "#" would start a
// fragment and cut the path short.
TEST_F(FrameTest, InstalledDocumentAddressesAreEscapedAndMissingFilesAreLogged) {
  TempDir install;
  const fs::path odd = install.path() / "my docs #1";
  install.Write("my docs #1/docs/Readme.htm", "<p>read me</p>");
  BuildConstants c = TarnBuild::Current();
  // The override comes before the controller and the frame are created, so both are built with the
  // changed install folder.
  c.INSTALL_DIR = odd.string();
  TarnBuild::OverrideForTest(c);
  controller = std::make_unique<IDEController>(settings, &host);
  MainFrame& f = Make();
  // The pictures are missing here too: stock art stands in.
  EXPECT_TRUE(f.runButton->GetBitmap().IsOk());
  EXPECT_TRUE(f._help_toggle->GetBitmap().IsOk());
  f.ProcessCommand(Item("&Help", "ReadMe")->GetId());
  ASSERT_EQ(opened.size(), 1u);
  // The blanks become %20 and "#" becomes %23, so "my docs #1" reads "my%20docs%20%231".
  // Converting back must give the original path.
  EXPECT_NE(opened[0].find("my%20docs%20%231/docs/Readme.htm"), std::string::npos) << opened[0];
  EXPECT_EQ(wxFileName::URLToFileName(opened[0]).GetFullPath().utf8_string(), (odd / "docs" / "Readme.htm").string());
  // Capturing starts only now, so the warning must come from Tutorials. Readme.htm is the one
  // document written to this install folder.
  LogCapture capture(log::Level::Warning);
  opened.clear();
  f.ProcessCommand(Item("&Help", "Tutorials")->GetId());
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(capture.Contains("Missing installed document"));
}

// Covers what a strict INI reader would trip over: section and key names in any case, repeated
// keys and trailing comments. The quoted remote name does depend on case.
TEST(GitRemote, OriginUrlFromTolerantConfig) {
  struct Case {
    const char* name;
    std::string config;
    std::optional<std::string> url;
  };
  // Two fetch lines come before the url, so a reader that stops at or rejects a repeated key would
  // miss the address.
  const std::string fetches =
      "[remote \"origin\"]\n\tfetch = +refs/heads/*:refs/remotes/origin/*\n"
      "\tfetch = +refs/tags/*:refs/tags/*\n\turl = git@github.com:owner/repo.git\n";
  const Case cases[] = {
      {"ssh form", "[core]\n\tbare = false\n[remote \"origin\"]\n\turl = git@github.com:owner/repo.git\n",
       "git@github.com:owner/repo.git"},
      {"https form", "[remote \"origin\"]\n  url = https://github.com/owner/repo\n", "https://github.com/owner/repo"},
      {"another remote first",
       "[remote \"upstream\"]\nurl = https://x.test/a\n[Remote \"origin\"]\nURL = https://y.test/b ; c\n",
       "https://y.test/b"},
      {"no origin", "[remote \"upstream\"]\n\turl = https://x.test/a\n", std::nullopt},
      {"origin without url", "[remote \"origin\"]\n\tfetch = x\n[branch \"main\"]\n\turl = no\n", std::nullopt},
      {"repeated keys", fetches, "git@github.com:owner/repo.git"},
      {"subsection is case-sensitive", "[remote \"Origin\"]\n\turl = https://z.test\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(OriginUrl(c.config), c.url) << c.name;
}

TEST(GitRemote, WebAddressRewriteAndCheck) {
  EXPECT_EQ(RemoteWebAddress("git@github.com:owner/repo.git"), "https://github.com/owner/repo.git");
  EXPECT_EQ(RemoteWebAddress("https://github.com/owner/repo"), "https://github.com/owner/repo");
  EXPECT_EQ(RemoteWebAddress("git@gitlab.example.test:owner/repo.git"), "git@gitlab.example.test:owner/repo.git");
  // The scheme may be in capitals and plain http is accepted.
  for (const char* ok : {"https://github.com/o/r.git", "http://host.test/x", "HTTPS://host.test"})
    EXPECT_TRUE(IsWebAddress(ok)) << ok;
  // Rejected are other schemes, SSH forms, an address without a host, one with a blank inside and
  // the empty string.
  for (const char* bad : {"git@gitlab.example.test:o/r.git", "file:///etc/passwd", "ext::sh -c touch% /tmp/x",
                          "https://", "https://host.test/a b", "javascript:alert(1)", ""})
    EXPECT_FALSE(IsWebAddress(bad)) << bad;
}

// A missing config produces a message, while an origin that is no web address opens nothing and
// stays silent.
TEST_F(FrameTest, GitHubWebsiteOpensTheOriginsWebPage) {
  const fs::path project = SavedProject("Repo");
  const fs::path git = project.parent_path() / ".git";
  MainFrame& f = Make();
  const int item = Item("&Tools", "Open GitHub Website")->GetId();
  f.ProcessCommand(item);
  ASSERT_EQ(ModalAnswers::Get().shown.size(), 1u);
  EXPECT_EQ(ModalAnswers::Get().shown[0].text,
            "Cannot find git config for project. Is this project set up for GitHub?");
  EXPECT_TRUE(opened.empty());
  struct Case {
    const char* remote;
    const char* opens;
  };
  const Case cases[] = {
      {"git@github.com:owner/repo.git", "https://github.com/owner/repo.git"},
      {"https://github.com/owner/repo", "https://github.com/owner/repo"},
      {"git@gitlab.example.test:owner/repo.git", nullptr},
      {"file:///etc/passwd", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remote);
    fs::create_directories(git);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // command reads it. Opening it truncates the file, so each case replaces the one before.
    std::ofstream(git / "config") << "[remote \"origin\"]\n\tfetch = a\n\tfetch = b\n\turl = " << c.remote << "\n";
    opened.clear();
    ModalAnswers::Get().Clear();
    f.ProcessCommand(item);
    EXPECT_TRUE(ModalAnswers::Get().shown.empty());
    if (c.opens)
      EXPECT_EQ(opened, std::vector<std::string>{c.opens});
    else
      EXPECT_TRUE(opened.empty());
  }
}

// Puts a small script called "github" on the PATH in place of the launcher. A failing exit code
// and a missing launcher must give the same message.
TEST_F(FrameTest, GitHubDesktopLauncherGetsTheFolderAndFailuresAreReported) {
  const fs::path project = SavedProject("Desk");
  TempDir bin;
  const fs::path args = bin.path() / "args.txt";
  // Copied into a string because setenv below may invalidate the pointer that getenv returned.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  MainFrame& f = Make();
  const int item = Item("&Tools", "Open GitHub Desktop")->GetId();
  struct Case {
    const char* name;
    const char* script;  // nullptr: no launcher on PATH
    bool message;
  };
  // The first script writes its argument count and first argument to args.txt beside itself. The
  // second writes nothing, so the record of the first case survives until the final check.
  const Case cases[] = {
      {"exits 0", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.txt\"\nexit 0\n", false},
      {"exits 1", "#!/bin/sh\nexit 1\n", true},
      {"missing", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(bin.path() / "github");
    if (c.script) {
      bin.Write("github", c.script);
      // The launcher can only be started if it is executable, which a freshly written file need
      // not be.
      fs::permissions(bin.path() / "github", fs::perms::owner_all);
    }
    // The temporary folder comes first. The two system folders stay because the script calls
    // dirname.
    setenv("PATH", (bin.str() + ":/usr/bin:/bin").c_str(), 1);
    ModalAnswers::Get().Clear();
    f.ProcessCommand(item);
    // Restored before the assertion below, which leaves the test at once when it fails and would
    // otherwise leave the changed PATH to later tests.
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_EQ(ModalAnswers::Get().shown.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(ModalAnswers::Get().shown[0].text,
                "Please verify GitHub Desktop is installed. Also, have you done 'Install Command Line Tool' from "
                "Github Desktop?");
    }
  }
  // The "1" shows that the folder arrived as a single argument, and the rest that it is the
  // absolute folder of the project, not the project file.
  EXPECT_EQ(ReadFile(args), "1|" + fs::absolute(project).parent_path().string());
}

// Covers the checkable items, whose marks must follow the settings, and the ESLint command, which
// acts only while its report window is showing.
TEST_F(FrameTest, DesignGridSizeToGridAndESLint) {
  settings->ide_sizeToGrid = 3;
  MainFrame& f = Make();
  f.MenuView->UpdateUI(&f);
  f.MenuFormat->UpdateUI(&f);
  EXPECT_FALSE(Item("&View", "Design Grid")->IsChecked());
  EXPECT_TRUE(Item("F&ormat", "Size To Grid")->IsChecked());
  // Two presses: the first turns the grid on, the second off. After each, the setting changes at
  // once and the mark is read after an update.
  for (bool expected : {true, false}) {
    f.ProcessCommand(Item("&View", "Design Grid")->GetId());
    EXPECT_EQ(settings->ide_designGrid, expected);
    f.MenuView->UpdateUI(&f);
    EXPECT_EQ(Item("&View", "Design Grid")->IsChecked(), expected);
  }
  f.ProcessCommand(Item("F&ormat", "Size To Grid")->GetId());  // unchecks
  EXPECT_EQ(settings->ide_sizeToGrid, 1);
  f.ProcessCommand(Item("F&ormat", "Size To Grid")->GetId());
  // Checking the item again stores 8, not the 3 it started with: a custom size is not remembered
  // once the item has been unchecked.
  EXPECT_EQ(settings->ide_sizeToGrid, 8);

  // ESLint: nothing without a report window, a fresh equal one while it shows.
  f.ProcessCommand(Item("&View", "ESLint")->GetId());
  EXPECT_EQ(controller->EslintReport(), nullptr);
  auto* report = new ClipboardMessageDialog(&f, "3 problems", "ESLint");
  report->Show();
  controller->KeepEslintReport(report);
  f.ProcessCommand(Item("&View", "ESLint")->GetId());
  ASSERT_NE(controller->EslintReport(), nullptr);
  // From here the old pointer is only compared, never read, since the command has put another
  // window in its place.
  EXPECT_NE(controller->EslintReport(), report);
  EXPECT_EQ(controller->EslintReport()->text->GetValue(), "3 problems");
  EXPECT_EQ(controller->EslintReport()->GetTitle(), "ESLint");
  EXPECT_TRUE(controller->EslintReport()->IsShown());
  ClipboardMessageDialog* fresh = controller->EslintReport();
  // A hidden report counts as closed: the command must neither replace it nor show it again.
  fresh->Hide();
  f.ProcessCommand(Item("&View", "ESLint")->GetId());
  EXPECT_EQ(controller->EslintReport(), fresh);
  EXPECT_FALSE(fresh->IsShown());
}

}  // namespace
}  // namespace kestrel::test
