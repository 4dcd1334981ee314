#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ProjectFixture.h"
#include "base/SafeSave.h"
#include "model/project/Persist.h"
#include "model/project/ProjectJson.h"
#include "model/project/ProjectLoader.h"

using namespace kestrel;
using namespace kestrel::test;
namespace fs = std::filesystem;

namespace {

std::string Golden(const std::string& name) { return ReadFile(SourceDir() / "tests/model/project/golden" / name); }

class ProjectFiles : public ::testing::Test {
 protected:
  Palette palette = MakeTestPalette();
  TempDir dir;
  FakeHost host;
  std::string file = (dir.path() / "Shop.project").string();

  TarnObjectPtr Open(const std::string& f) { return TarnLoader::OpenProject(f, palette, &host); }
  TarnObjectPtr Open() { return Open(file); }
  std::string Read(const std::string& rel) { return ReadFile(dir.path() / rel); }
};

}  // namespace

TEST_F(ProjectFiles, SavesTheGoldenLayoutAndReadsItBack) {
  auto project = MakeSmallProject(palette);
  project->StoreValue("filename", file);
  Save(*project, file);
  EXPECT_EQ(Read("Shop.project"), Golden("Shop.project"));
  EXPECT_EQ(Read("Code1.code"), Golden("Code1.code"));
  EXPECT_EQ(Read("Shop.manifest"), "lib/a.js\nlib/b.js");
  EXPECT_EQ(Read("notes/Code1.txt"), "todo");
  // The file name is stored empty but stays on the object.
  EXPECT_EQ(project->GetText("filename"), file);

  auto back = Open();
  EXPECT_EQ(back->GetText("filename"), file);
  auto label = FindById(back, "Label1");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetText("text"), "caf\xc3\xa9");
  EXPECT_EQ(label->Form(), FindById(back, "Form1"));
  auto code = FindById(back, "Code1");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->GetText("script"), "Sub Main()\nEnd Sub\n");
  EXPECT_EQ(code->GetText("notes"), "todo");
  EXPECT_EQ(back->Children()[0]->GetText("manifest"), "lib/a.js\nlib/b.js");
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ProjectFiles, SavingUnchangedKeepsExternalFilesUntouched) {
  auto project = MakeSmallProject(palette);
  Save(*project, file);
  auto again = Open();
  auto before = MTime(dir.path() / "Code1.code");
  auto notes = MTime(dir.path() / "notes/Code1.txt");
  // File times are coarse on some file systems; make a rewrite visible.
  fs::last_write_time(dir.path() / "Code1.code", before - std::chrono::hours(1));
  fs::last_write_time(dir.path() / "notes/Code1.txt", notes - std::chrono::hours(1));
  fs::last_write_time(file, MTime(file) - std::chrono::hours(1));
  before = MTime(dir.path() / "Code1.code");
  notes = MTime(dir.path() / "notes/Code1.txt");
  auto projectTime = MTime(file);
  std::string text = Read("Shop.project");
  Save(*again, file);
  EXPECT_EQ(Read("Shop.project"), text);
  EXPECT_EQ(MTime(file), projectTime);
  EXPECT_EQ(MTime(dir.path() / "Code1.code"), before);
  EXPECT_EQ(MTime(dir.path() / "notes/Code1.txt"), notes);

  // A change rewrites only the file it lives in.
  FindById(again, "Code1")->StoreValue("notes", "done");
  Save(*again, file);
  EXPECT_EQ(Read("notes/Code1.txt"), "done");
  EXPECT_EQ(MTime(dir.path() / "Code1.code"), before);
}

TEST_F(ProjectFiles, ExternalPropertyFiles) {
  auto project = MakeSmallProject(palette);
  Save(*project, file);
  // Emptying deletes the file; the record holds null; reopening gives the empty text.
  auto p = Open();
  FindById(p, "Code1")->StoreValue("notes", "");
  Save(*p, file);
  EXPECT_FALSE(fs::exists(dir.path() / "notes/Code1.txt"));
  EXPECT_NE(Read("Code1.code").find("\"notes\": null"), std::string::npos);
  EXPECT_EQ(FindById(Open(), "Code1")->GetText("notes"), "");

  // A blank last part keeps the value in the record.
  auto page = p->Children()[0];
  page->StoreValue("nothere", "inline");
  Save(*page->Parent(), file);
  EXPECT_NE(Read("Shop.project").find("\"nothere\": \"inline\""), std::string::npos);

  // A json-typed property is stored as JSON in the files' layout and parsed back.
  page->StoreValue("settings", Json{{"b", 1}, {"a", "\xc3\xa9"}});
  Save(*p, file);
  EXPECT_EQ(Read("Shop.settings.json"), "{\n  \"a\": \"\\u00e9\",\n  \"b\": 1\n}");
  EXPECT_EQ(Open()->Children()[0]->GetProperty("settings"), (Json{{"a", "\xc3\xa9"}, {"b", 1}}));
}

TEST_F(ProjectFiles, AnUnreadableExternalFileIsNotDeletedBySaving) {
  Save(*MakeSmallProject(palette), file);
  dir.Write("notes/Code1.txt", "bad \xff bytes");
  auto p = Open();
  EXPECT_EQ(FindById(p, "Code1")->GetText("notes"), "");
  Save(*p, file);
  EXPECT_EQ(Read("notes/Code1.txt"), "bad \xff bytes");
  EXPECT_EQ(Read("Code1.code").find("_unread"), std::string::npos);
  // Once the user gives it a value, it is written as usual.
  FindById(p, "Code1")->StoreValue("notes", "new");
  Save(*p, file);
  EXPECT_EQ(Read("notes/Code1.txt"), "new");
}

TEST_F(ProjectFiles, LinkedCodeFiles) {
  dir.Write("lib/util.js", "function f() {}\r\n");
  dir.Write("data/app.db", "\x01\x02");
  auto project = MakeSmallProject(palette);
  auto page = project->Children()[0];
  struct Case {
    const char* id;
    const char* src;
    const char* scriptAfterOpen;
    bool keptInRecord;
  } cases[] = {
      {"Util", "lib/util.js", "kept script", false},
      {"Db", "data/app.db", "Binary content.  Do not edit.", false},
      {"Gone", "lib/missing.js", "kept script", true},
  };
  for (const auto& c : cases)
    page->append_child(Make(palette, "Code", {{"id", c.id}, {"src", c.src}, {"script", "kept script"}}));
  Save(*project, file);
  for (const auto& c : cases) {
    std::string rec = Read(std::string(c.id) + ".code");
    EXPECT_EQ(rec.find("\"script\": \"kept script\"") != std::string::npos, c.keptInRecord) << c.id;
    // The scripts are back on the objects after the save.
    EXPECT_EQ(FindById(project, c.id)->GetText("script"), "kept script");
  }
  auto back = Open();
  for (const auto& c : cases) EXPECT_EQ(FindById(back, c.id)->GetText("script"), c.scriptAfterOpen) << c.id;
  // An editable linked file gets the object's script with the project; a binary one is left alone.
  EXPECT_EQ(Read("lib/util.js"), "kept script");
  EXPECT_EQ(Read("data/app.db"), "\x01\x02");
}

// A linked module the loader refuses is that file's fault: the project
// opens, the message names the file and why, and a save leaves it as it is
// (what is typed for it meanwhile stays in the project file).
TEST_F(ProjectFiles, ARefusedLinkedModuleIsNamedAndLeftAsItIs) {
  auto project = MakeSmallProject(palette);
  auto page = project->Children()[0];
  struct Case {
    const char* id;
    const char* src;
    const char* reason;
  } cases[] = {
      {"Fifo", "lib/pipe.js", "not a regular file"},
      {"Huge", "lib/huge.js", "the file is larger than 268435456 bytes"},
      {"Latin", "lib/latin.js", "is not UTF-8 text"},
  };
  for (const auto& c : cases)
    page->append_child(Make(palette, "Code", {{"id", c.id}, {"src", c.src}, {"script", "x"}}));
  for (const auto& c : cases) dir.Write(c.src, "");  // regular files when saved, so the record holds no script
  Save(*project, file);
  fs::remove(dir.path() / "lib/pipe.js");
  ASSERT_EQ(::mkfifo((dir.path() / "lib/pipe.js").c_str(), 0644), 0);
  fs::resize_file(dir.path() / "lib/huge.js", std::uintmax_t{2} << 30);  // sparse: no disk taken
  dir.Write("lib/latin.js", "caf\xe9");
  dir.Write("notes/Latin.txt", "bad \xff notes");  // an external value refused beside it

  host.boxes.clear();
  TarnObjectPtr back;
  ASSERT_NO_THROW(back = Open());
  ASSERT_EQ(host.boxes.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = (dir.path() / cases[i].src).string();
    EXPECT_EQ(host.boxes[i].text.rfind("The code module " + path + " was refused: ", 0), 0u) << host.boxes[i].text;
    EXPECT_NE(host.boxes[i].text.find(cases[i].reason), std::string::npos) << host.boxes[i].text;
    EXPECT_EQ(host.boxes[i].text.find("not formatted correctly"), std::string::npos);
    EXPECT_EQ(FindById(back, cases[i].id)->GetText("script"), "");
  }
  FindById(back, "Latin")->StoreValue("script", "typed meanwhile");
  Save(*back, file);
  EXPECT_EQ(fs::status(dir.path() / "lib/pipe.js").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::file_size(dir.path() / "lib/huge.js"), std::uintmax_t{2} << 30);
  EXPECT_EQ(Read("lib/latin.js"), "caf\xe9");
  EXPECT_EQ(Read("notes/Latin.txt"), "bad \xff notes");
  EXPECT_NE(Read("Latin.code").find("typed meanwhile"), std::string::npos);
  EXPECT_EQ(Read("Huge.code").find("_unread"), std::string::npos);
}

TEST_F(ProjectFiles, AMissingExternalChildIsSkippedWithOneMessage) {
  Save(*MakeSmallProject(palette), file);
  fs::remove(dir.path() / "Code1.code");
  auto p = Open();
  EXPECT_EQ(FindById(p, "Code1"), nullptr);
  ASSERT_TRUE(FindById(p, "Form1"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Could not open " + (dir.path() / "Code1.code").string() + " - skipping.");
}

TEST_F(ProjectFiles, AnExternalChildNamingItselfIsSkipped) {
  dir.Write("Loop.project",
            R"({"!type": "Project", "version": 10, "children": [{"!type": "External", "file": ["Loop.project"]}]})");
  dir.Write("a.json", R"({"!type": "Label", "id": "A", "children": [{"!type": "External", "file": ["a.json"]}]})");
  dir.Write("Two.project",
            R"({"!type": "Project", "version": 10, "children": [{"!type": "External", "file": ["a.json"]}]})");
  auto loop = Open((dir.path() / "Loop.project").string());
  EXPECT_TRUE(loop->Children().empty());
  auto two = Open((dir.path() / "Two.project").string());
  ASSERT_EQ(two->Children().size(), 1u);
  EXPECT_TRUE(two->Children()[0]->Children().empty());
  EXPECT_EQ(host.boxes.size(), 2u);
}

// Names formed from project data never lead out of the project folder.
TEST_F(ProjectFiles, PathsOutsideTheProjectFolderAreRefused) {
  TempDir outside;
  outside.Write("outside.txt", R"({"!type": "Label", "id": "Stolen"})");
  fs::create_directory_symlink(outside.path(), dir.path() / "link");
  const std::string names[] = {"../outside.txt", outside.str() + "/outside.txt", "link/outside.txt",
                               "sub/../../outside.txt"};
  for (const auto& name : names) {
    host.boxes.clear();
    Json rec = {{"!type", "Project"},
                {"version", 10},
                {"children", Json::array({Json{{"!type", "External"}, {"file", Json::array({name})}},
                                          Json{{"!type", "Label"}, {"id", "Kept"}}})}};
    dir.Write("Shop.project", DumpJson(rec));
    auto p = Open();
    EXPECT_EQ(FindById(p, "Stolen"), nullptr) << name;
    EXPECT_TRUE(FindById(p, "Kept")) << name;
    ASSERT_EQ(host.boxes.size(), 1u) << name;
    EXPECT_NE(host.boxes[0].text.find("outside the project folder"), std::string::npos) << name;
    EXPECT_NE(host.boxes[0].text.find(name), std::string::npos);
  }

  // A linked source outside the folder is neither read nor blanked in the record.
  dir.Write("Shop.project",
            DumpJson(Json{
                {"!type", "Project"},
                {"version", 10},
                {"children",
                 Json::array({Json{{"!type", "Code"}, {"id", "C"}, {"src", "../outside.txt"}, {"script", "mine"}}})}}));
  host.boxes.clear();
  TarnObjectPtr p = Open();
  EXPECT_EQ(FindById(p, "C")->GetText("script"), "mine");
  EXPECT_EQ(host.boxes.size(), 1u);
  Save(*p, file);
  EXPECT_NE(Read("C.code").find("\"script\": \"mine\""), std::string::npos);
  EXPECT_EQ(ReadFile(outside.path() / "outside.txt"), R"({"!type": "Label", "id": "Stolen"})");
}

TEST_F(ProjectFiles, ASaveWhoseFileNamesLeaveTheFolderWritesNothing) {
  auto project = MakeSmallProject(palette);
  Save(*project, file);
  std::string before = Read("Shop.project");
  auto code = FindById(project, "Code1");
  code->StoreValue("id", "../../escaped");
  code->StoreValue("script", "changed");
  EXPECT_THROW(Save(*project, file), ProjectError);
  EXPECT_EQ(Read("Shop.project"), before);
  EXPECT_FALSE(fs::exists(dir.path().parent_path().parent_path() / "escaped.code"));
}

TEST_F(ProjectFiles, AnInterruptedSaveLeavesTheOldProjectReadable) {
  dir.Write("lib/util.js", "text");
  auto project = MakeSmallProject(palette);
  auto linked = Make(palette, "Code", {{"id", "Util"}, {"src", "lib/util.js"}, {"script", "text"}});
  project->Children()[0]->append_child(linked);
  Save(*project, file);
  std::string before = Read("Shop.project");

  FindById(project, "Label1")->StoreValue("text", "changed");
  FailNextSaveBeforeRenameForTest();
  EXPECT_THROW(Save(*project, file), SaveError);
  EXPECT_EQ(Read("Shop.project"), before);
  EXPECT_EQ(linked->GetText("script"), "text");  // put back despite the failure
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  EXPECT_EQ(FindById(Open(), "Label1")->GetText("text"), "caf\xc3\xa9");
}

TEST_F(ProjectFiles, FilesThatAreNoProject) {
  // Read ahead on a worker or not, a file that is no project fails the same way.
  for (bool ahead : {false, true}) {
    auto open = [&](const std::string& f) {
      if (ahead) TarnLoader::PrefetchProject(f);
      return Open(f);
    };
    EXPECT_THROW(open((dir.path() / "missing.project").string()), ProjectReadError);
    EXPECT_THROW(open(dir.str()), ProjectReadError);
    const char* bad[] = {"not json",
                         "\xff{}",
                         "[1, 2]",
                         R"({"id": "x"})",
                         R"({"!type": "Nope"})",
                         R"({"!type": "Project", "children": 3})",
                         R"({"!type": "Project", "version": "ten"})",
                         R"({"!type": "Project", "version": -1})"};
    for (const char* text : bad) {
      dir.Write("Bad.project", text);
      EXPECT_THROW(open((dir.path() / "Bad.project").string()), ProjectFormatError) << text;
    }
    // Nesting deep enough to exhaust the stack of a recursive reader is refused.
    std::string deep = R"({"!type": "Project", "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    dir.Write("Deep.project", deep);
    EXPECT_THROW(open((dir.path() / "Deep.project").string()), ProjectFormatError);
  }
}

TEST_F(ProjectFiles, AProjectReadAheadIsUsedOnlyForTheSameUnchangedFile) {
  auto project = MakeSmallProject(palette);
  Save(*project, file);
  auto labelText = [](const TarnObjectPtr& p) { return FindById(p, "Label1")->GetText("text"); };

  TarnLoader::PrefetchProject(file);
  auto back = Open();
  EXPECT_EQ(labelText(back), "caf\xc3\xa9");
  EXPECT_EQ(FindById(back, "Code1")->GetText("script"), "Sub Main()\nEnd Sub\n");  // externals still read

  // Changed after the read-ahead began: the open reads the file as it is now.
  TarnLoader::PrefetchProject(file);
  FindById(project, "Label1")->StoreValue("text", "changed after the read-ahead");
  Save(*project, file);
  EXPECT_EQ(labelText(Open()), "changed after the read-ahead");

  // Another file opened first: the read-ahead is dropped, and the other file read.
  const std::string other = (dir.path() / "Other.project").string();
  fs::copy_file(file, other);
  TarnLoader::PrefetchProject(other);
  FindById(project, "Label1")->StoreValue("text", "third");
  Save(*project, file);
  EXPECT_EQ(labelText(Open()), "third");
  EXPECT_EQ(labelText(Open(other)), "changed after the read-ahead");
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ProjectFiles, OlderExtensionAndLineEnds) {
  dir.Write("Old.tlx", "{\r\n  \"!type\": \"Project\",\r\n  \"version\": 10,\r\n  \"children\": []\r\n}");
  auto p = Open((dir.path() / "Old.tlx").string());
  EXPECT_EQ(p->Type(), "Project");
}

TEST_F(ProjectFiles, ExportAndImportForms) {
  auto project = MakeSmallProject(palette);
  auto form = FindById(project, "Form1");
  auto out = (dir.path() / "Form1.frm").string();
  ExportObject(*form, out);
  std::string text = Read("Form1.frm");
  EXPECT_EQ(text.rfind("{\n  \"!type\": \"Form\",\n  \"_uuid\": \"" + form->Uuid() + "\",\n", 0), 0u) << text;
  EXPECT_NE(text.find("\"text\": \"caf\\u00e9\""), std::string::npos);
  // Map order, not sorted: defaults first, names only the record had after
  // them, "children" at its place among the defaults.
  EXPECT_LT(text.find("\"cached_js_script_hash\""), text.find("\"children\""));
  EXPECT_LT(text.find("\"children\""), text.find("\"designHeight\""));
  EXPECT_LT(text.find("\"text\""), text.find("\"Zcustom\""));

  auto imported = TarnLoader::ImportForm(out, palette, &host);
  EXPECT_EQ(imported->Type(), "Form");
  ASSERT_EQ(imported->Children().size(), 1u);
  EXPECT_EQ(imported->Children()[0]->GetText("text"), "caf\xc3\xa9");
  EXPECT_EQ(imported->Children()[0]->Form(), imported);
  EXPECT_FALSE(imported->HasStoredValue("filename"));
}

TEST_F(ProjectFiles, ExportFileNames) {
  const std::pair<const char*, const char*> langs[] = {
      {"BASIC", "Utils.bas"}, {"JavaScript", "Utils.js"}, {"PHP", "Utils.php"}, {"Other", "Utils.cod"}};
  for (const auto& [lang, name] : langs)
    EXPECT_EQ(ExportFileName(*Make(palette, "Code", {{"id", "Utils"}, {"language", lang}})), name);
  EXPECT_EQ(ExportFileName(*Make(palette, "Form", {{"id", "Form1"}})), "Form1.frm");
  EXPECT_EQ(ExportFileName(*Make(palette, "Label", {{"id", "L"}})), std::nullopt);

  auto code = Make(palette, "Code", {{"id", "Utils"}, {"script", "a\nb\n"}});
  ExportObject(*code, (dir.path() / "Utils.bas").string());
  EXPECT_EQ(Read("Utils.bas"), "a\nb\n");
}

namespace {

// The values a save changes in four files: the project, an External child,
// an external property and a linked code file.
struct Snapshot {
  std::string label, script, notes, linked;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Change(const TarnObjectPtr& project, const std::string& tag) {
  FindById(project, "Label1")->StoreValue("text", "label " + tag);
  FindById(project, "Code1")->StoreValue("script", "script " + tag);
  FindById(project, "Code1")->StoreValue("notes", "notes " + tag);
  FindById(project, "Util")->StoreValue("script", "linked " + tag);
  return {"label " + tag, "script " + tag, "notes " + tag, "linked " + tag};
}

Snapshot Values(const TarnObjectPtr& p) {
  auto text = [&](const char* id, const char* key) {
    auto o = FindById(p, id);
    return o ? o->GetText(key) : std::string("<lost>");
  };
  return {text("Label1", "text"), text("Code1", "script"), text("Code1", "notes"), text("Util", "script")};
}

}  // namespace

// A save ended at each of its steps, by the process ending there or by a
// failure there, leaves the whole old or the whole new project on opening.
TEST_F(ProjectFiles, ASaveEndedAtAnyStepLeavesTheWholeOldOrTheWholeNewProject) {
  enum class End { Kill, Fail };
  for (End how : {End::Kill, End::Fail}) {
    for (int stop = 0;; ++stop) {
      dir.Write("lib/util.js", "linked old");
      auto project = MakeSmallProject(palette);
      project->Children()[0]->append_child(Make(palette, "Code", {{"id", "Util"}, {"src", "lib/util.js"}}));
      Snapshot old = Change(project, "old");
      Save(*project, file);
      Snapshot fresh = Change(project, "new");

      int step = 0;
      bool reached = false;
      auto hook = [&](std::string_view) {
        if (step++ != stop) return;
        reached = true;
        if (how == End::Kill) ::_exit(0);
        throw SaveError("injected failure");
      };
      if (how == End::Kill) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          SetSaveStepHookForTest(hook);
          try {
            Save(*project, file);
          } catch (...) {
            ::_exit(2);
          }
          ::_exit(1);  // the save ran to its end without reaching the step
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "step " << stop;
        reached = WEXITSTATUS(status) == 0;
      } else {
        SetSaveStepHookForTest(hook);
        try {
          Save(*project, file);
        } catch (const SaveError&) {
        }
        SetSaveStepHookForTest(nullptr);
      }
      Snapshot back = Values(Open());
      EXPECT_TRUE(back == old || back == fresh) << "step " << stop << ": " << back.label << " | " << back.script
                                                << " | " << back.notes << " | " << back.linked;
      // Nothing of the save is left behind once the project is open.
      for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << e.path();
        EXPECT_EQ(name.find("journal"), std::string::npos) << e.path();
      }
      if (!reached) {
        EXPECT_GT(stop, 8);  // every file's steps were tried
        EXPECT_EQ(back, fresh);
        break;
      }
    }
  }
}

TEST_F(ProjectFiles, SavingThroughALinkWritesItsTarget) {
  fs::create_directories(dir.path() / "real");
  auto project = MakeSmallProject(palette);
  project->StoreValue("filename", file);
  Save(*project, (dir.path() / "real/Shop.project").string());
  fs::create_symlink("real/Shop.project", file);
  FindById(project, "Label1")->StoreValue("text", "through the link");
  Save(*project, file);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_NE(Read("real/Shop.project").find("through the link"), std::string::npos);
}

TEST_F(ProjectFiles, OpeningRemovesOnlyOurStaleTemporaries) {
  Save(*MakeSmallProject(palette), file);
  dir.Write(".Shop.project.tmp3fa9", "half");
  dir.Write("notes/.Code1.txt.tmp00c1", "half");
  dir.Write(".Shop.project.tmp-mine", "user's");
  dir.Write("tmp.txt", "user's");
  Open();
  EXPECT_FALSE(fs::exists(dir.path() / ".Shop.project.tmp3fa9"));
  EXPECT_FALSE(fs::exists(dir.path() / "notes/.Code1.txt.tmp00c1"));
  EXPECT_TRUE(fs::exists(dir.path() / ".Shop.project.tmp-mine"));
  EXPECT_TRUE(fs::exists(dir.path() / "tmp.txt"));
}

// A journal is project data: one naming files outside the folder, or files
// that are not our temporaries, moves and deletes nothing.
TEST_F(ProjectFiles, AHostileJournalTouchesNothingOutsideTheFolder) {
  TempDir outside;
  auto victim = outside.Write("victim.txt", "precious");
  auto bait = outside.Write(".victim.txt.tmpab", "overwritten");
  Save(*MakeSmallProject(palette), file);
  auto user = dir.Write("mine.txt", "mine");
  auto field = [](const std::string& t) { return std::to_string(t.size()) + ":" + t; };
  std::string journal = "kestrel-save-journal 1\n";
  journal += "R " + field(bait.string()) + " " + field(victim.string()) + "\n";
  journal += "R " + field(user.string()) + " " + field(file) + "\n";
  journal += "D " + field(victim.string()) + "\n";
  journal += "end\n";
  dir.Write(fs::path(SaveJournalPath(file)).filename().string(), journal);
  auto back = Open();
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(ReadFile(user), "mine");
  EXPECT_EQ(FindById(back, "Label1")->GetText("text"), "caf\xc3\xa9");
  EXPECT_FALSE(fs::exists(SaveJournalPath(file)));
}

// The journal and the temporaries are our own files: a link planted at the
// journal's name (as a cloned or unpacked folder can hold) is replaced, and
// what it points to stays as it was, at the save and at the opening.
TEST_F(ProjectFiles, ALinkAtTheJournalsNameIsNeverFollowed) {
  TempDir outside;
  auto important = outside.Write("important", "precious");
  Save(*MakeSmallProject(palette), file);
  for (bool atOpening : {false, true}) {
    fs::create_symlink(important, SaveJournalPath(file));
    if (atOpening) {
      Open();
    } else {
      auto project = MakeSmallProject(palette);
      FindById(project, "Label1")->StoreValue("text", "saved past the link");
      Save(*project, file);
      EXPECT_NE(Read("Shop.project").find("saved past the link"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(important), "precious");
    EXPECT_FALSE(fs::exists(fs::symlink_status(SaveJournalPath(file))));
  }
  EXPECT_TRUE(host.boxes.empty());
}

// A journal whose rename fails stays, with the temporary it names, and the
// user is told; the next opening that can rename completes it.
TEST_F(ProjectFiles, AJournalThatCannotBeCompletedStaysAndIsTold) {
  dir.Write("lib/util.js", "linked old");
  auto project = MakeSmallProject(palette);
  project->Children()[0]->append_child(Make(palette, "Code", {{"id", "Util"}, {"src", "lib/util.js"}}));
  Save(*project, file);
  auto field = [](const std::string& t) { return std::to_string(t.size()) + ":" + t; };
  const std::string linked = (dir.path() / "lib/util.js").string();
  auto temp = dir.Write("lib/.util.js.tmp5c", "linked new");
  std::string journal = "kestrel-save-journal 1\n";
  journal += "R " + field(temp.string()) + " " + field(linked) + "\n";
  journal += "end\n";
  dir.Write(fs::path(SaveJournalPath(file)).filename().string(), journal);
  // A folder in the file's place: the rename cannot be done.
  fs::remove(linked);
  dir.Write("lib/util.js/blocker", "");

  EXPECT_FALSE(CompleteInterruptedSave(file, &host));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("could not be completed"), std::string::npos) << host.boxes[0].text;
  EXPECT_NE(host.boxes[0].text.find("util.js"), std::string::npos) << host.boxes[0].text;
  EXPECT_TRUE(fs::exists(SaveJournalPath(file)));
  EXPECT_TRUE(fs::exists(temp));

  fs::remove_all(dir.path() / "lib/util.js");
  EXPECT_EQ(FindById(Open(), "Util")->GetText("script"), "linked new");
  EXPECT_FALSE(fs::exists(SaveJournalPath(file)));
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(ProjectFiles, OnlyRegularFilesOfBoundedSizeAreRead) {
  Save(*MakeSmallProject(palette), file);
  // A FIFO in place of an External child must not block the opening.
  fs::remove(dir.path() / "Code1.code");
  ASSERT_EQ(::mkfifo((dir.path() / "Code1.code").c_str(), 0644), 0);
  auto back = Open();
  EXPECT_FALSE(FindById(back, "Code1"));
  EXPECT_EQ(host.boxes.size(), 1u);
  EXPECT_THROW(ReadWholeFile((dir.path() / "Code1.code").string()), SaveError);
  EXPECT_THROW(ReadWholeFile(dir.Write("big", std::string(100, 'x')).string(), 99), SaveError);
}

// Files that name the next level many times over would be read without
// end; the opening stops at the budget with one message.
TEST_F(ProjectFiles, ExternalChildrenFanningOutStopAtTheBudget) {
  constexpr int levels = 12, fanOut = 40;
  for (int level = 0; level < levels; ++level) {
    Json kids = Json::array();
    for (int i = 0; level + 1 < levels && i < fanOut; ++i)
      kids.push_back({{"!type", "External"}, {"file", "L" + std::to_string(level + 1) + ".code"}});
    Json rec = {{"!type", "Container"}, {"id", "C" + std::to_string(level)}, {"children", kids}};
    dir.Write("L" + std::to_string(level) + ".code", DumpJson(rec));
  }
  Json page = {
      {"!type", "Page"}, {"id", "Shop"}, {"children", Json::array({{{"!type", "External"}, {"file", "L0.code"}}})}};
  dir.Write("Shop.project", DumpJson({{"!type", "Project"}, {"version", 10}, {"children", Json::array({page})}}));
  auto p = Open();
  EXPECT_TRUE(FindById(p, "C0"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_NE(host.boxes[0].text.find("Could not open"), std::string::npos);
}
