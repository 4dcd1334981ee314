// The program in French, German and Spanish: the main window, each of its
// menus opened by a click on its title, "Create a Project" opened from the
// File menu and Preferences from the Tools menu show no English text left. A text is English left when it is a message
// of the template (or of the toolkit's or GTK's catalogue) whose translation in the
// language differs from it; a text the language writes the same ("OK",
// "JavaScript") is not.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <wx/aui/framemanager.h>
#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include "Catalogues.h"
#include "MenuInput.h"
#include "ProgramInstallation.h"
#include "TestSupport.h"
#include "WxTestSupport.h"
#include "app/Kestrel.h"
#include "base/SafeSave.h"
#include "core/controller/IDEController.h"
#include "dialogs/NewProjectDialog.h"
#include "dialogs/Preferences.h"
#include "frame/MainFrame.h"
#include "frame/ProjectManagerPanel.h"

namespace fs = std::filesystem;
using namespace kestrel;

wxApp* kestrel::test::CreateTestApp() { return new Kestrel; }

namespace {

const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new test::WindowManager);

// A text as the user reads it: no mnemonic, no accelerator, no edge blanks.
std::string Plain(const wxString& text) {
  return wxStripMenuCodes(text, wxStrip_Mnemonics | wxStrip_Accel).Trim().Trim(false).utf8_string();
}
std::string Plain(const std::string& text) { return Plain(wxString::FromUTF8(text)); }

// English text -> what the language's catalogues make of it.
using Translations = std::map<std::string, std::set<std::string>>;

struct Seen {
  std::string where, text;
};

// Every text a window and its shown children put before the user: labels,
// titles, choices, page names, tooltips. Typed-in values are the user's.
void Collect(wxWindow* w, const std::string& where, std::vector<Seen>& out) {
  if (!w->IsShown()) return;
  const std::string here = where + " " + wxString(w->GetClassInfo()->GetClassName()).utf8_string();
  auto add = [&](const wxString& text) {
    if (!Plain(text).empty()) out.push_back({here, Plain(text)});
  };
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(w))
    add(top->GetTitle());
  else if (dynamic_cast<wxTextCtrl*>(w))
    return;
  else if (auto* choice = dynamic_cast<wxChoice*>(w))
    for (const auto& s : choice->GetStrings()) add(s);
  else if (auto* radios = dynamic_cast<wxRadioBox*>(w)) {
    add(radios->GetLabel());
    for (unsigned i = 0; i < radios->GetCount(); ++i) add(radios->GetString(i));
  } else if (auto* list = dynamic_cast<wxListCtrl*>(w)) {
    for (long row = 0; row < list->GetItemCount(); ++row)
      for (int column = 0; column < std::max(1, list->GetColumnCount()); ++column) add(list->GetItemText(row, column));
  } else if (auto* control = dynamic_cast<wxControl*>(w)) {
    add(control->GetLabelText());
    for (const auto& drawn : test::DrawnLabels(w)) add(wxString::FromUTF8(drawn));
  }
  if (auto* book = dynamic_cast<wxBookCtrlBase*>(w))
    for (size_t i = 0; i < book->GetPageCount(); ++i) add(book->GetPageText(i));
  add(w->GetToolTipText());
  for (wxWindow* child : w->GetChildren())
    if (!child->IsTopLevel()) Collect(child, where, out);
}

void CollectMenu(wxMenu* menu, const std::string& where, std::vector<Seen>& out) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    out.push_back({where, Plain(item->GetItemLabel())});
    if (!item->GetHelp().empty()) out.push_back({where, Plain(item->GetHelp())});
    if (item->GetSubMenu()) CollectMenu(item->GetSubMenu(), where + " > " + Plain(item->GetItemLabel()), out);
  }
}

// Plays the user in a dialog that a menu command opened: shows it, reads
// every tab, keeps a picture and answers it. Other dialogs go on to the
// answering hook.
class DialogLook : public wxModalDialogHook {
 public:
  std::function<bool(wxDialog*)> wanted;
  std::function<int(wxDialog*)> answer;
  std::string picture;
  std::vector<Seen> seen;
  int opened = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (!wanted(dialog)) return wxID_NONE;
    ++opened;
    dialog->Show();
    test::PumpUntil([&] { return dialog->IsShownOnScreen(); }, 20000);
    test::PumpEvents(3);
    const std::string title = Plain(dialog->GetTitle());
    wxBookCtrlBase* book = nullptr;
    for (wxWindow* child : dialog->GetChildren())
      if (!book) book = dynamic_cast<wxBookCtrlBase*>(child);
    if (book) {
      for (size_t page = book->GetPageCount(); page-- > 0;) {
        book->SetSelection(page);
        test::PumpEvents(3);
        Collect(dialog, title + " / " + Plain(book->GetPageText(page)), seen);
      }
    } else {
      Collect(dialog, title, seen);
    }
    test::SaveScreenShot(dialog, picture);
    const int id = answer(dialog);
    dialog->Hide();
    return id;
  }
  void Exit(wxDialog*) override {}
};

class Languages : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!test::WindowManager::up) GTEST_SKIP() << "no window manager (openbox) on this machine";
    ASSERT_TRUE(gtk.ok());
    program = std::make_unique<test::ProgramInstallation>(
        std::initializer_list<const char*>{"images", "locale", "toolbox", "lang", "tarn", "jsutils", "samples"});
    ::unsetenv("LANGUAGE");
    cwd_ = fs::current_path();
  }
  void TearDown() override {
    if (auto* top = GetKestrel()->GetTopWindow()) top->Close(true);
    test::PumpEvents();
    GetKestrel()->Shutdown();
    program.reset();
    ::unsetenv("LANGUAGE");
    fs::current_path(cwd_);  // the open project moved it into its folder, which goes with `home`
  }

  // Every message of the template with its translation, and the toolkit's own.
  Translations Load(const std::string& code) {
    Translations english;
    std::map<std::string, std::string> ours;
    for (const auto& e : test::ReadMo(test::InstallTree() / "locale" / code / "LC_MESSAGES" / "kestrel.mo"))
      ours[e.msgid] = e.msgstr;
    for (const auto& e : test::ReadPo(ReadWholeFile(test::TemplateFile().string()))) {
      auto it = ours.find(e.msgid);
      english[Plain(e.msgid)].insert(it == ours.end() ? std::string() : Plain(it->second));
    }
    const fs::path wxstd = fs::path("/usr/share/locale") / code / "LC_MESSAGES" / "wxstd-3.2.mo";
    EXPECT_TRUE(fs::exists(wxstd)) << wxstd << ": the toolkit's catalogues (scripts/deps.sh) are missing";
    if (fs::exists(wxstd))
      for (const auto& e : test::ReadMo(wxstd)) english[Plain(e.msgid)].insert(Plain(e.msgstr));
    // GTK's own texts (stock buttons): "_" marks the mnemonic, a context ends at \x04.
    const fs::path gtk30 = fs::path("/usr/share/locale") / code / "LC_MESSAGES" / "gtk30.mo";
    EXPECT_TRUE(fs::exists(gtk30)) << gtk30 << ": GTK's catalogues are missing";
    auto gtkPlain = [](std::string s) {
      if (auto context = s.find('\x04'); context != std::string::npos) s.erase(0, context + 1);
      if (auto mnemonic = s.find('_'); mnemonic != std::string::npos) s.erase(mnemonic, 1);
      return Plain(s);
    };
    if (fs::exists(gtk30))
      for (const auto& e : test::ReadMo(gtk30)) english[gtkPlain(e.msgid)].insert(gtkPlain(e.msgstr));
    return english;
  }

  std::unique_ptr<test::ProgramInstallation> program;
  fs::path cwd_;
  test::GtkMenus gtk;
};

TEST_P(Languages, NoEnglishTextLeftInTheWindowItsMenusAndPreferences) {
  const std::string code = GetParam();
  ASSERT_TRUE(fs::exists(test::InstallTree() / "locale" / code / "LC_MESSAGES" / "kestrel.mo"))
      << code << " is not offered: its catalogue misses texts of the template (see the build's message)";
  const Translations english = Load(code);
  program->home.Write("Kestrel.conf", "version=4\nlanguage=" + code + "\n");

  {
    test::LogCapture capture(log::Level::Warning);
    const bool started = GetKestrel()->Start({"kestrel"});
    std::string lines;
    for (const auto& line : capture.lines()) lines += "\n  " + line;
    ASSERT_TRUE(started) << "the program did not start:" << lines;
  }
  auto* frame = dynamic_cast<MainFrame*>(GetKestrel()->GetTopWindow());
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return frame->IsShownOnScreen() && frame->IsActive(); }, 20000));
  test::PumpEvents(10);

  std::vector<Seen> seen;
  Collect(frame, "MainFrame", seen);
  const wxAuiPaneInfoArray& panes = frame->Manager().GetAllPanes();
  for (size_t i = 0; i < panes.GetCount(); ++i)
    if (panes[i].IsShown() && !panes[i].caption.empty())
      seen.push_back({"pane " + panes[i].name.utf8_string(), Plain(panes[i].caption)});
  test::SaveScreenShot(frame, "lang-" + code + "-window");

  wxMenuBar* bar = frame->GetMenuBar();
  const char* const names[] = {"file", "edit", "view", "project", "format", "run", "tools", "help"};
  ASSERT_EQ(bar->GetMenuCount(), std::size(names));
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
    wxMenu* menu = bar->GetMenu(m);
    const std::string title = Plain(bar->GetMenuLabel(m));
    SCOPED_TRACE(title);
    seen.push_back({"menu bar", title});
    gtk.OpenByClick(menu);
    ASSERT_TRUE(test::PumpUntil([&] { return gtk.IsOpen(menu); }, 10000)) << "the menu did not open";
    test::PumpEvents(5);
    CollectMenu(menu, "menu " + title, seen);
    test::SaveScreenShot(frame, "lang-" + code + "-menu-" + names[m]);
    gtk.Close(menu);
  }

  // File > New Project, clicked: "Create a Project" makes a project, so that
  // Tools > Preferences, clicked next, works on it.
  const fs::path project = program->home.path() / "Shop.project";
  const struct {
    int menu, id;
    const char* picture;
    std::function<bool(wxDialog*)> wanted;
    std::function<int(wxDialog*)> answer;
  } dialogs[] = {
      {0, -1, "new-project", [](wxDialog* d) { return dynamic_cast<NewProjectDialog*>(d) != nullptr; },
       [&](wxDialog* d) {
         auto* create = static_cast<NewProjectDialog*>(d);
         // The proposed path shows whole in its box.
         wxTextCtrl* path = create->fileText();
         EXPECT_LE(path->GetTextExtent(path->GetValue()).x, path->GetClientSize().x)
             << "the path box cuts \"" << path->GetValue().utf8_string() << "\" short";
         create->fileText()->SetValue(wxString::FromUTF8(project.string()));
         create->on_ok();
         return create->GetReturnCode();
       }},
      {6, wxID_PREFERENCES, "preferences", [](wxDialog* d) { return dynamic_cast<Preferences*>(d) != nullptr; },
       [](wxDialog*) { return wxID_CANCEL; }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.picture);
    DialogLook look;
    look.wanted = dialog.wanted;
    look.answer = dialog.answer;
    look.picture = "lang-" + code + "-" + dialog.picture;
    look.Register();
    wxMenu* menu = bar->GetMenu(dialog.menu);
    wxMenuItem* item = dialog.id >= 0 ? menu->FindItem(dialog.id) : menu->GetMenuItems().front();
    ASSERT_NE(item, nullptr);
    gtk.OpenByClick(menu);
    ASSERT_TRUE(test::PumpUntil([&] { return gtk.IsOpen(menu); }, 10000));
    test::PumpEvents(5);
    ASSERT_TRUE(item->IsEnabled()) << Plain(item->GetItemLabel()) << " is disabled";
    gtk.ClickItem(menu, item);
    EXPECT_TRUE(test::PumpUntil([&] { return look.opened > 0; }, 20000)) << "the dialog did not open";
    look.Unregister();
    seen.insert(seen.end(), look.seen.begin(), look.seen.end());
    test::PumpEvents(5);
  }
  EXPECT_NE(GetKestrel()->controller->GetCurrent(), nullptr) << "Create made no project";
  // The explorer's root, the page, shows its whole label in the pane's width.
  {
    wxTreeCtrl* tree = static_cast<ProjectManagerPanel*>(frame->ProjectManager)->tree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId root = tree->GetFirstChild(tree->GetRootItem(), cookie);  // the page under the hidden root
    wxRect label;
    ASSERT_TRUE(root.IsOk() && tree->GetBoundingRect(root, label, true));
    EXPECT_LE(label.GetRight(), tree->GetClientSize().x)
        << "\"" << tree->GetItemText(root).utf8_string() << "\" is cut at the pane's edge";
    test::SaveScreenShot(frame, "lang-" + code + "-explorer");
  }
  // The dialogs the program opened on its own (the first start's samples) and any message.
  for (const auto& shown : test::ModalAnswers::Get().shown) {
    seen.push_back({shown.kind + " " + shown.caption, Plain(shown.caption)});
    seen.push_back({shown.kind + " " + shown.caption, Plain(shown.text)});
  }

  std::vector<std::string> left;
  std::set<std::string> reported;
  for (const auto& s : seen) {
    auto it = english.find(s.text);
    if (it == english.end() || it->second.count(s.text)) continue;
    if (reported.insert(s.where + s.text).second) left.push_back(s.where + ": \"" + s.text + "\"");
  }
  std::string list;
  for (const auto& l : left) list += "\n  " + l;
  EXPECT_TRUE(left.empty()) << left.size() << " English texts left in " << code << ":" << list;
  EXPECT_GT(seen.size(), 100u) << "the walk saw next to nothing";
}

INSTANTIATE_TEST_SUITE_P(Offered, Languages, ::testing::Values("fr", "de", "es"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
