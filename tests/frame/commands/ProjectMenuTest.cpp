// The Project menu: forms and code modules, new and from disk, and the CSS.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "CommandsFixture.h"
#include "WxTestSupport.h"
#include "model/project/Persist.h"

namespace kestrel::test {
namespace {

namespace fs = std::filesystem;

class ProjectMenuTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    project = SavedProject("Work", "Shop.project");
    page = project->Children().front();
    includes = Root() / "Work/Shop.kestrel/includes";
  }
  TarnObjectPtr Find(const std::string& id) const {
    for (const auto& o : controller->Index())
      if (o->Id() == id) return o;
    return nullptr;
  }
  // Adds the file below the work folder as an existing code file.
  void AddExisting(const std::string& relative) {
    Choose(Root() / relative);
    commands->OnMenuProjectAddExistingCodeMenu();
  }
  TarnObjectPtr project, page;
  fs::path includes;
};

TEST_F(ProjectMenuTest, AddExistingCodeFileCopiesIntoIncludesAndLinksTheCopy) {
  work.Write("src/notes.txt", "hello\r\nworld");
  work.Write("src/notes.TXT", "shout");
  work.Write("src/my lib.js", "var a;");
  work.Write("src/2d.js", "var b;");
  work.Write("src/data.db", "SQLite");
  work.Write("src/data.DB", "SQLITE");
  fs::permissions(Root() / "src/my lib.js", fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace);
  struct Row {
    std::string file;
    std::string id;
    std::string script;
    std::string language;
  };
  for (const Row& row :
       {Row{"notes.txt", "notes_txt", "hello\nworld", "Other"},
        Row{"notes.TXT", "notes_TXT", "Binary content.  Do not edit.", "Other"},
        Row{"my lib.js", "my_lib_js", "var a;", "JavaScript"}, Row{"2d.js", "_2d_js", "var b;", "JavaScript"},
        Row{"data.db", "data_db", "Binary content.  Do not edit.", "Other"},
        Row{"data.DB", "data_DB", "Binary content.  Do not edit.", "Other"}}) {
    SCOPED_TRACE(row.file);
    AddExisting("src/" + row.file);
    TarnObjectPtr code = Find(row.id);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->GetText("script"), row.script);
    EXPECT_EQ(code->GetText("src"), "includes/" + row.file);
    EXPECT_EQ(code->GetText("language"), row.language);
    EXPECT_EQ(ReadFile(includes / row.file), ReadFile(Root() / "src" / row.file));
    EXPECT_EQ(controller->GetSelection(), Selection{code});
  }
  EXPECT_EQ(fs::status(includes / "my lib.js").permissions(), fs::status(Root() / "src/my lib.js").permissions());
  EXPECT_EQ(page->GetText("manifest"), "\nincludes/data.db") << "only the exact .db extension ships";
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(ProjectMenuTest, AddExistingCodeFileRefusesWhatWouldClashOrCannotBeRead) {
  work.Write("src/util.js", "one");
  work.Write("other/util.js", "two");
  work.Write("src/bad.js", std::string("\xff\xfe x", 4));
  AddExisting("src/util.js");
  const std::size_t modules = controller->Index().size();

  // The same file twice: the id is taken, nothing copied again.
  AddExisting("src/util.js");
  EXPECT_EQ(Messages(), std::vector<std::string>{"File already exists"});

  // A different file of the same name, once the first module was renamed,
  // or one in includes that no module links, or the renamed module's own
  // copy: the copy in includes stays, linked once.
  controller->set_property({Find("util_js")}, "id", "Helpers");
  work.Write("Work/Shop.kestrel/includes/extra.js", "mine");
  work.Write("other/extra.js", "theirs");
  for (const char* file : {"other/util.js", "other/extra.js", "Work/Shop.kestrel/includes/util.js"}) {
    SCOPED_TRACE(file);
    ModalAnswers::Get().Clear();
    AddExisting(file);
    EXPECT_EQ(Messages(), std::vector<std::string>{"File already exists"});
  }
  EXPECT_EQ(ReadFile(includes / "util.js"), "one");
  EXPECT_EQ(ReadFile(includes / "extra.js"), "mine");
  EXPECT_EQ(controller->Index().size(), modules);

  // A file of an editable type that is not UTF-8 is reported, not added.
  ModalAnswers::Get().Clear();
  AddExisting("src/bad.js");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("bad.js"), std::string::npos);
  EXPECT_FALSE(Find("bad_js"));
  EXPECT_FALSE(fs::exists(includes / "bad.js"));
}

TEST_F(ProjectMenuTest, AFileAlreadyInIncludesIsLinkedWithoutCopying) {
  work.Write("Work/Shop.kestrel/includes/ready.js", "ready");
  const auto time = fs::last_write_time(includes / "ready.js");
  LogCapture logs(log::Level::Warning);
  AddExisting("Work/Shop.kestrel/includes/ready.js");
  TarnObjectPtr code = Find("ready_js");
  ASSERT_TRUE(code);
  EXPECT_EQ(code->GetText("src"), "includes/ready.js");
  EXPECT_EQ(fs::last_write_time(includes / "ready.js"), time);
  EXPECT_TRUE(logs.Contains("File already in includes directory"));
}

TEST_F(ProjectMenuTest, AddExistingFormTakesAnExportedFormWithFreshIds) {
  TarnObjectPtr form = Find("Form1");
  ASSERT_TRUE(form);
  const fs::path exported = Root() / "Form1.frm";
  ExportObject(*form, exported.string());
  Choose(exported);
  commands->OnMenuProjectAddExistingFormMenu();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].wildcard, "Tarn/Kestrel Form Files (*.frm)|*.frm");
  TarnObjectPtr added = controller->GetSelection().empty() ? nullptr : controller->GetSelection().front();
  ASSERT_TRUE(added);
  EXPECT_NE(added, form);
  EXPECT_EQ(added->Kind(), BuiltinKind::Form);
  EXPECT_NE(added->Id(), "Form1");

  // A file that is no exported form adds nothing and says so.
  const std::size_t objects = controller->Index().size();
  TarnObjectPtr code = controller->AddCode(Class("Code"), "Utils", "x");
  ExportObject(*code, (Root() / "code.frm").string());
  work.Write("project.frm", ReadFile(project->GetText("filename")));
  work.Write("broken.frm", "{not json");
  for (const char* file : {"code.frm", "project.frm", "broken.frm"}) {
    SCOPED_TRACE(file);
    ModalAnswers::Get().Clear();
    const std::size_t before = controller->Index().size();
    Choose(Root() / file);
    commands->OnMenuProjectAddExistingFormMenu();
    EXPECT_EQ(controller->Index().size(), before);
    EXPECT_FALSE(Messages().empty());
  }
  EXPECT_EQ(controller->Index().size(), objects + 1);
}

TEST_F(ProjectMenuTest, NewFormsCodeAndTheProjectCss) {
  commands->OnMenuProjectAddFormMenu();
  TarnObjectPtr form = controller->GetSelection().front();
  EXPECT_EQ(form->Kind(), BuiltinKind::Form);
  EXPECT_EQ(form->Parent(), page);

  commands->OnMenuProjectAddCodeMenu();
  TarnObjectPtr code = controller->GetSelection().front();
  EXPECT_EQ(code->Kind(), BuiltinKind::Code);
  EXPECT_EQ(code->Id(), "CodeFile");

  log.clear();
  commands->OnMenuProjectOpenProjectCSS();
  EXPECT_EQ(controller->GetSelection(), Selection{page});
  EXPECT_EQ(controller->GetSelectedView(), std::optional<std::string>("CSS"));
}

}  // namespace
}  // namespace kestrel::test
