// Deploy: the files of each flag combination, run and design folders, the
// manifest, code module files, copying and the content security policy.
#include <fstream>

#include "GenerateFixture.h"
#include "base/SafeSave.h"
#include "model/project/ProjectJson.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// Matches whole entries, so a path must be written just as Files lists it; Contains below accepts
// any part of a text.
bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The files expected on top of a case's own when system files are deployed. The refresh case and
// the one with system switched off go without them.
const std::vector<std::string> REQUIRED = {"tarn/label.css", "tarn/library/jqm14/jquery.mobile.min.css",
                                           "tarn/library/jquery/jquery.min.js", "tarn/tarn.js"};

// Takes the first list by value, so the shared lists stay unchanged. The result is sorted because
// it is compared with Files element by element, where order counts.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

TEST_F(GenerateTest, EachFlagCombinationWritesItsFiles) {
  MakeShop();
  page->StoreValue("contentSecurityPolicy", "script-src 'self'");
  DeployFlags run, refresh, design, cordova, phonegap, gale, desktop, nosystem;
  nosystem.system = false;
  refresh.refresh = true;
  design.design = true;
  cordova.cordova = true;
  phonegap.phonegap = true;
  gale.gale = true;
  desktop.desktop = true;
  // What a web build writes besides system files. The native builds below have config.xml in place
  // of manifest.json, pwa.js and the icon.
  const std::vector<std::string> web = {"code.js", "index.html", "manifest.json", "pwa.js", "tarn/images/192.png"};
  // The file list must match exactly, while inIndex and notInIndex name only pieces that
  // index.html must or must not hold. In the cordova case the policy's quotes are expected as
  // &apos; because it stands inside an attribute.
  struct Case {
    const char* name;
    DeployFlags flags;
    std::vector<std::string> files;
    std::vector<std::string> inIndex, notInIndex;
  } cases[] = {
      {"run", run, With(web, REQUIRED), {"Content-Security-Policy", CODE_JS_TAG}, {"cordova.js", "gale.min.js"}},
      {"refresh", refresh, With({"code.js", "index.html", "pwa.js"}, {}), {CODE_JS_TAG}, {}},
      {"design",
       design,
       With(
           {"index.html", "manifest.json", "pwa.js", "tarn/images/192.png", "tarn/design.js", "tarn/designscreen8.png"},
           REQUIRED),
       {"designForm('Form1')"},
       {CODE_JS_TAG, "Tarn.startApp"}},
      {"cordova",
       cordova,
       With({"code.js", "config.xml", "index.html"}, REQUIRED),
       {"<script src=\"cordova.js\"></script>", "script-src &apos;self&apos;"},
       {}},
      {"phonegap", phonegap, With({"code.js", "config.xml", "index.html"}, REQUIRED), {}, {"cordova.js"}},
      {"gale", gale, With(web, REQUIRED), {"<script src=\"/api/client/gale.min.js\"></script>"}, {}},
      {"desktop", desktop, With(web, REQUIRED), {}, {"Content-Security-Policy"}},
      {"no system files", nosystem, With(web, {}), {"<script src=\"tarn/tarn.js\"></script>"}, {}},
  };
  // The cases run one after another on the same page, so whatever a build leaves in its properties
  // reaches the next one. That is why the policy is compared after each case and not once at the
  // end.
  for (const auto& c : cases) {
    std::string out = Deploy(c.flags);
    EXPECT_EQ(Files(out), c.files) << c.name;
    std::string index = ReadFile(fs::path(out) / "index.html");
    for (const auto& s : c.inIndex) EXPECT_TRUE(Contains(index, s)) << c.name << ": " << s;
    for (const auto& s : c.notInIndex) EXPECT_FALSE(Contains(index, s)) << c.name << ": " << s;
    EXPECT_EQ(page->GetText("contentSecurityPolicy"), "script-src 'self'") << c.name << ": the user's policy again";
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  EXPECT_EQ(page->GetText("phoneGapBuildCounter"), "3") << "two native builds";
}

TEST_F(GenerateTest, RunFolderIsReusedAndEmptiedDesignFoldersAreNew) {
  MakeShop();
  std::string run1 = Deploy();
  // A file no deployment would write, so its absence after the second run shows that the reused
  // folder was emptied and not just written over.
  SafeSave((fs::path(run1) / "stale.txt").string(), "old");
  std::string run2 = Deploy();
  EXPECT_EQ(run1, run2);
  EXPECT_FALSE(fs::exists(fs::path(run2) / "stale.txt"));
  DeployFlags design;
  design.design = true;
  std::string d1 = Deploy(design), d2 = Deploy(design);
  EXPECT_NE(d1, d2);
  EXPECT_NE(d1, run1);
  EXPECT_TRUE(fs::exists(fs::path(d1) / "index.html")) << "earlier design folders stay";
  // The generator has used this folder twice by now; once it is gone from the disk, the next run
  // must pick another path instead of making the same one again.
  fs::remove_all(run1);
  EXPECT_NE(Deploy(), run1) << "a deleted run folder gives a new one";
}

TEST_F(GenerateTest, RefreshCacheListNamesThePageFilesOnly) {
  MakeShop();
  DeployFlags refresh;
  refresh.refresh = true;
  std::string out = Deploy(refresh);
  std::string pwa = ReadFile(fs::path(out) / "pwa.js");
  // A refresh writes code.js, index.html and pwa.js, but the list leaves out pwa.js, the script
  // that holds it.
  const std::string list = "\nvar contentToCache = [\n  'code.js',\n  'index.html',\n];\n\n";
  // With a shorter file the subtraction below would wrap round to a huge position and substr would
  // throw, so the test stops here first.
  ASSERT_GE(pwa.size(), list.size());
  EXPECT_EQ(pwa.substr(pwa.size() - list.size()), list);
  // rfind with position 0 tests for a beginning. Only the first two digits of the stamp are
  // compared, so the check does not depend on the day it runs.
  EXPECT_EQ(pwa.rfind("// Shop 20", 0), 0u) << "the page id and the time stamp";
}

TEST_F(GenerateTest, DesktopPolicyEmptyCordovaDefaultWhenNone) {
  MakeShop();
  DeployFlags cordova;
  cordova.cordova = true;
  std::string out = Deploy(cordova);
  EXPECT_TRUE(Contains(ReadFile(fs::path(out) / "index.html"), "default-src * gap://ready file:;"));
  // The default goes into index.html only; the page's own property must stay empty, or the default
  // would look like a policy the user had set.
  EXPECT_EQ(page->GetText("contentSecurityPolicy"), "");
}

TEST_F(GenerateTest, PolicyIsRestoredWhenTheGenerationFails) {
  MakeShop();
  page->StoreValue("contentSecurityPolicy", "mine");
  // The translator throws in the middle of the deployment, so the policy has to be put back on the
  // way out through the exception too. A desktop build is used because it leaves the policy out of
  // index.html although the page has one.
  translator->fail = true;
  DeployFlags desktop;
  desktop.desktop = true;
  EXPECT_THROW(Deploy(desktop), TranslatorError);
  EXPECT_EQ(page->GetText("contentSecurityPolicy"), "mine");
}

TEST_F(GenerateTest, FirstFormFixedOrWarned) {
  MakeShop();
  // No form has this name, so the deployment replaces it with the existing Form1, both in the
  // property and in the start call of index.html.
  page->StoreValue("firstform", "Nowhere");
  std::string out = Deploy();
  EXPECT_EQ(page->GetText("firstform"), "Form1");
  EXPECT_TRUE(Contains(ReadFile(fs::path(out) / "index.html"), "Tarn.startApp('Form1');"));
  EXPECT_TRUE(controller.changes.empty()) << "set directly, no view told";

  // Walks a copy of the child list, because delete_child changes the list itself. With no form
  // left there is nothing to correct firstform to, so a warning appears, yet the deployment still
  // runs to its end.
  for (auto c : std::vector<TarnObjectPtr>(page->Children())) page->delete_child(*c);
  out = Deploy();
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Warning: invalid firstform!"});
  EXPECT_TRUE(fs::exists(fs::path(out) / "code.js"));
}

TEST_F(GenerateTest, StatusTextsAndCommit) {
  MakeShop();
  Deploy();
  EXPECT_EQ(controller.commits, 1);
  std::vector<std::string> want = {"Getting list of files to upload",
                                   "Add system files",
                                   "Creating index.html",
                                   "Converting Form1's code to JavaScript",
                                   "Converting Code1's code to JavaScript",
                                   "Ready"};
  std::vector<std::string> got;
  // Keeps only the wanted texts, in the order they came. Other statuses may lie between them, but
  // a missing, repeated or swapped one makes the comparison fail.
  for (const auto& s : controller.statuses)
    if (Has(want, s)) got.push_back(s);
  EXPECT_EQ(got, want);
}

TEST_F(GenerateTest, ManifestLines) {
  MakeShop();
  projectDir.Write("notes.txt", "n");
  // The %20 is part of the name on disk; the deployed file is expected with a real blank.
  projectDir.Write("media/my%20song.txt", "s");
  projectDir.Write("media/.hidden", "h");
  projectDir.Write("media/Thumbs.db", "t");
  projectDir.Write("media/deep/x.txt", "x");
  // The file exists, so its absence from the output comes from standing under NETWORK: and not
  // from being missing.
  projectDir.Write("skipped.txt", "s");
  // Lines end in a bare carriage return here, while the next test uses line feeds; both must work.
  // The comment and the web address give neither a file nor a message. CACHE: ends the NETWORK:
  // part, and the blanks around media are trimmed before the folder is copied with its subfolders.
  page->StoreValue("manifest",
                   "CACHE MANIFEST\r# a comment\rhttp://example.invalid/a.js\rNETWORK:\rskipped.txt\rCACHE:\r"
                   "notes.txt\r  media  \rmissing.txt\r../escape.txt\r/etc/passwd\r");
  std::string out = Deploy();
  auto files = Files(out);
  EXPECT_TRUE(Has(files, "notes.txt"));
  EXPECT_TRUE(Has(files, "media/my song.txt"));
  EXPECT_TRUE(Has(files, "media/deep/x.txt"));
  EXPECT_FALSE(Has(files, "media/.hidden"));
  EXPECT_FALSE(Has(files, "media/Thumbs.db"));
  EXPECT_FALSE(Has(files, "skipped.txt"));
  auto boxes = Boxes();
  // The boxes are read by index below, so a wrong count must end the test here. They come in the
  // order of the manifest lines.
  ASSERT_EQ(boxes.size(), 3u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0], "Could not find file in manifest: " + (projectDir.path() / "missing.txt").string());
  EXPECT_TRUE(Contains(boxes[1], "../escape.txt") && Contains(boxes[1], "outside the project folder")) << boxes[1];
  EXPECT_TRUE(Contains(boxes[2], "/etc/passwd") && Contains(boxes[2], "outside the project folder")) << boxes[2];
}

TEST_F(GenerateTest, ManifestLinkOutOfTheProjectIsRefused) {
  MakeShop();
  TempDir outside;
  outside.Write("secret.txt", "secret");
  // Three ways out of the project by a link: through a linked folder, by a linked file named in
  // the manifest, and by a linked file met while walking an ordinary folder. All these paths look
  // as if they were inside, so the place they lead to has to be checked, not the text of the path.
  fs::create_directory_symlink(outside.path(), projectDir.path() / "linked");
  fs::create_symlink(outside.path() / "secret.txt", projectDir.path() / "secret-link.txt");
  projectDir.Write("inside/ok.txt", "ok");
  fs::create_symlink(outside.path() / "secret.txt", projectDir.path() / "inside" / "leak.txt");
  page->StoreValue("manifest", "linked/secret.txt\nsecret-link.txt\ninside");
  std::string out = Deploy();
  auto files = Files(out);
  EXPECT_TRUE(Has(files, "inside/ok.txt"));
  EXPECT_FALSE(Has(files, "inside/leak.txt"));
  EXPECT_FALSE(Has(files, "secret-link.txt"));
  EXPECT_FALSE(Has(files, "linked/secret.txt"));
  // One message for each refused link. The refusal of leak.txt does not stop the rest of its
  // folder, as ok.txt shows.
  EXPECT_EQ(Boxes().size(), 3u) << ::testing::PrintToString(Boxes());
}

TEST_F(GenerateTest, CodeModuleFiles) {
  projectDir.Write("sounds/ding.wav", "RIFFdata");
  projectDir.Write("assets/logo.txt", "logo");
  projectDir.Write("assets/sub/more.txt", "more");
  projectDir.Write("docs/read.me", "readme");
  // Without a src the file is named after the id, giving Api.php; with one it takes the base name
  // of the src, giving api.php. The two differ only in letter case, so the checks need a file
  // system that tells them apart.
  page->append_child(Make("Code", {{"id", "Api"}, {"language", "PHP"}, {"script", "<?php echo 1;"}}));
  page->append_child(Make("Code", {{"id", "Api2"}, {"language", "PHP"}, {"src", "server/api.php"}, {"script", "p"}}));
  page->append_child(
      Make("Code", {{"id", "Css"}, {"language", "Other"}, {"src", "styles/site.css"}, {"script", "b{}"}}));
  // A sound becomes a script named after the id, with the file's bytes in base64. The 8 bytes of
  // RIFFdata give 12 characters, the last one a padding sign.
  page->append_child(Make("Code", {{"id", "Ding"}, {"language", "Other"}, {"src", "sounds/ding.wav"}}));
  // The script text is translated and saved under the id, as Basic.js, not under the name in src.
  // The closing script tag in it must come out with its slash escaped, so that it cannot end a
  // script element.
  page->append_child(
      Make("Code", {{"id", "Basic"}, {"language", "BASIC"}, {"src", "m.bas"}, {"script", "x = 1 '</script>"}}));
  page->append_child(Make("Code", {{"id", "Js"}, {"src", "lib/x.js"}, {"obfuscate", "true"}, {"script", "y();"}}));
  // With no script text, the source itself is copied. The folder keeps its whole tree and
  // docs/read.me its subfolder, whereas site.css, which has text, lands at the top.
  page->append_child(Make("Code", {{"id", "Assets"}, {"language", "Other"}, {"src", "assets"}}));
  page->append_child(Make("Code", {{"id", "Doc"}, {"language", "Other"}, {"src", "docs/read.me"}}));
  page->append_child(Make("Code", {{"id", "Gone"}, {"language", "Other"}, {"src", "gone.txt"}}));
  page->append_child(Make("Code", {{"id", "Out"}, {"language", "Other"}, {"src", "../../etc/hosts"}}));
  page->StoreValue("obfuscation", "jsmin.js");
  std::string out = Deploy();
  fs::path o(out);
  EXPECT_EQ(ReadFile(o / "Api.php"), "<?php echo 1;");
  EXPECT_EQ(ReadFile(o / "api.php"), "p");
  EXPECT_EQ(ReadFile(o / "site.css"), "b{}");
  EXPECT_EQ(ReadFile(o / "Ding.js"), "Tarn.decodeSound('Ding', 'UklGRmRhdGE=');");
  EXPECT_EQ(ReadFile(o / "Basic.js"), "/*js*/ x = 1 '<\\/script>");
  EXPECT_EQ(ReadFile(o / "x.js"), "/*jsmin.js*/y();");
  EXPECT_EQ(ReadFile(o / "assets/logo.txt"), "logo");
  EXPECT_EQ(ReadFile(o / "assets/sub/more.txt"), "more");
  EXPECT_EQ(ReadFile(o / "docs/read.me"), "readme");
  EXPECT_FALSE(fs::exists(o / "ding.wav")) << "sounds are copied for phonegap only";
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Missing file: gone.txt");
  EXPECT_TRUE(Contains(boxes[1], "outside the project folder"));

  DeployFlags plain;
  plain.translate = false;
  plain.phonegap = true;
  // Written only now and different from the module's script, so the check below proves that the
  // file on disk was copied. With translate off, no Basic.js may appear either, and the run folder
  // has lost the one from the first deployment.
  projectDir.Write("m.bas", "x = 1");
  out = Deploy(plain);
  EXPECT_EQ(ReadFile(fs::path(out) / "m.bas"), "x = 1") << "copied as it is";
  EXPECT_FALSE(fs::exists(fs::path(out) / "Basic.js"));
  // The phonegap flag set above is what brings the sound file along, under its base name.
  EXPECT_EQ(ReadFile(fs::path(out) / "ding.wav"), "RIFFdata");
}

TEST_F(GenerateTest, RequiredFilesFromInstallationProjectAndRefusedOnes) {
  projectDir.Write("my lib/ünï.js", "mine");
  // Competes with the generated code.js, because the widget below lists code.js as required.
  projectDir.Write("code.js", "stale copy");
  TempDir outside;
  outside.Write("evil.js", "evil");
  auto form = Make("Form", {{"id", "Form1"}});
  // A widget class made just for this test, whose required files cover each kind of path:
  // installation, project, web address, parent folder, absolute inside and outside, and missing.
  auto cls =
      PaletteClass::Make("Custom", {FixturePalette().palette.Find("TarnWidget")},
                         Json{{"_requiredfiles",
                               {"tarn/tarn.js", "my lib/ünï.js", "https://cdn.example.invalid/x.js", "../outside.js",
                                (outside.path() / "evil.js").string(), (projectDir.path() / "my lib/ünï.js").string(),
                                "code.js", (installDir.path() / "tarn/library/b.js").string(), "missing.js"}}});
  auto w = TarnObject::Create(cls);
  w->StoreValue("id", "W");
  form->append_child(w);
  page->append_child(form);
  std::string out = Deploy();
  auto files = Files(out);
  EXPECT_TRUE(Has(files, "tarn/tarn.js"));
  // Relative paths keep their folders and are percent-encoded byte by byte in UTF-8: ü is C3 BC, ï
  // is C3 AF and the blank is 20.
  EXPECT_TRUE(Has(files, "my%20lib/%C3%BCn%C3%AF.js"));
  EXPECT_TRUE(Has(files, "%C3%BCn%C3%AF.js")) << "an absolute path inside the project goes under its base name";
  EXPECT_FALSE(Has(files, "evil.js"));
  EXPECT_TRUE(Has(files, "b.js")) << "an absolute path inside the installation too";
  EXPECT_EQ(ReadFile(fs::path(out) / "code.js"), "") << "a required code.js never replaces the generated one";
  auto boxes = Boxes();
  // The web address causes no message and no copy. The three boxes belong to the parent path, the
  // absolute path outside and the missing file, in the order of the list.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(Contains(boxes[0], "../outside.js"));
  EXPECT_TRUE(Contains(boxes[1], "evil.js"));
  EXPECT_TRUE(Contains(boxes[2], "Could not copy file - ") && Contains(boxes[2], "missing.js")) << boxes[2];
}

TEST_F(GenerateTest, LibraryFilesHeadersAndInitScripts) {
  // The order chosen here does not carry over: a.js is expected before b.js although Lib B is
  // named first. Scripts come first, then the style sheet, then the files that get no tag, and the
  // unknown name adds nothing.
  project->StoreValue("libraries", Json::array({"Lib B", "Unknown", "Lib A"}));
  EXPECT_EQ(generator().GetLibraryRequiredFiles(),
            (std::vector<std::string>{"tarn/library/a/a.js", "tarn/library/b.js", "tarn/library/a/a.css",
                                      "tarn/library/jswasm/sqlite3-worker1.js", "tarn/library/a/readme.txt"}));
  EXPECT_EQ(generator().GetLibraryInitScripts(), "<script>initA();</script>\n");
  DeployFlags both;
  both.cordova = true;
  both.gale = true;
  std::string out = Deploy(both);
  // Deploy leaves the tags it made in this property. The init script comes last because initA()
  // can be called only after the script tags before it have loaded.
  EXPECT_EQ(page->GetText("hiddenheaders"),
            "<script src=\"tarn/library/a/a.js\"></script>\n<script src=\"tarn/library/b.js\"></script>\n"
            "<link href=\"tarn/library/a/a.css\" rel=\"stylesheet\">\n<script src=\"cordova.js\"></script>\n"
            "<script src=\"/api/client/gale.min.js\"></script>\n<script>initA();</script>\n");
  auto files = Files(out);
  EXPECT_TRUE(Has(files, "tarn/library/jswasm/sqlite3-worker1.js")) << "shipped, just not loaded by a tag";
  EXPECT_TRUE(Has(files, "tarn/library/a/readme.txt"));
}

TEST_F(GenerateTest, CopyFileMakesFoldersAndReportsFailures) {
  TempDir t;
  auto src = t.Write("a.txt", "A");
  Generator::CopyFile(src.string(), (t.path() / "x/y/z.txt").string());
  EXPECT_EQ(ReadFile(t.path() / "x/y/z.txt"), "A");
  Generator::CopyFile(src.string(), src.string());  // the same file: nothing to do
  EXPECT_EQ(ReadFile(src), "A");
  t.Write("dir/inner.txt", "I");
  // A folder is copied with its content, but only to a target that does not exist yet; the second
  // copy to the same place must throw.
  Generator::CopyFile((t.path() / "dir").string(), (t.path() / "copy").string());
  EXPECT_EQ(ReadFile(t.path() / "copy/inner.txt"), "I");
  EXPECT_THROW(Generator::CopyFile((t.path() / "dir").string(), (t.path() / "copy").string()), DeployError);
  LogCapture log(log::Level::Info);
  // Caught by hand, since EXPECT_THROW would not give access to the exception's parts. FAIL covers
  // the case that nothing is thrown. data() holds both paths, quoted and in brackets, and what()
  // puts the source in front of it.
  try {
    Generator::CopyFile((t.path() / "nope").string(), (t.path() / "to").string());
    FAIL() << "no error";
  } catch (const DeployError& e) {
    EXPECT_EQ(e.data(), "('" + (t.path() / "nope").string() + "', '" + (t.path() / "to").string() + "')");
    EXPECT_EQ(std::string(e.what()), e.source() + ": " + e.data());
  }
  EXPECT_TRUE(log.Contains("Exception while copying"));
}

TEST_F(GenerateTest, Basic2JsConvertsEveryBasicObject) {
  MakeShop();
  page->StoreValue("language", "BASIC");
  page->StoreValue("script", "Dim a");
  generator().basic2js();
  EXPECT_EQ(page->GetText("language"), "JavaScript");
  EXPECT_EQ(page->GetText("script"), "/*js*/ Dim a");
  EXPECT_EQ(Find("Form1")->GetText("language"), "JavaScript");
  // Two objects are converted, each reporting its script first and its language after it. Swapping
  // the two steps would change this list.
  EXPECT_EQ(controller.changes, (std::vector<std::string>{"script", "language (batch)", "script", "language (batch)"}));
  EXPECT_EQ(controller.statuses.front(), "Converting to JavaScript...");
  EXPECT_EQ(controller.statuses.back(), "Ready");
}

// SQLite for browsers without WebSQL travels only with applications that
// open a database, and never into design folders.
TEST_F(GenerateTest, SqliteShippedWithApplicationsThatOpenADatabase) {
  // Both files are in the installation from the start, so whether they are deployed depends only
  // on the scripts and the flags.
  installDir.Write("tarn/library/sqljs/sql-asm.js", "engine");
  installDir.Write("tarn/library/sqljs/LICENSE", "licence");
  MakeShop();
  EXPECT_FALSE(Has(Files(Deploy()), "tarn/library/sqljs/sql-asm.js"));
  Find("Code1")->StoreValue("script", "var db = sqlOpenDatabase('shop');");
  auto files = Files(Deploy());
  EXPECT_TRUE(Has(files, "tarn/library/sqljs/sql-asm.js"));
  EXPECT_TRUE(Has(files, "tarn/library/sqljs/LICENSE"));
  DeployFlags design;
  design.design = true;
  // The database call is still in Code1, so it is the design flag alone that keeps the engine out.
  EXPECT_FALSE(Has(Files(Deploy(design)), "tarn/library/sqljs/sql-asm.js"));
  EXPECT_EQ(gen->Html(*project).find("sql-asm.js"), std::string::npos) << "the runtime loads it only where needed";
  // Either word, in any letter case, counts only as a whole word.
  const std::pair<const char*, bool> scripts[] = {
      {"SQLIMPORT(x)", true},         {"x = sqlimport", true},  {"db=SqlOpenDatabase(\"a\")", true},
      {"mySqlOpenDatabase()", false}, {"sqlimport_2()", false}, {"sqlimports", false},
      {"sqlopendatabas", false},      {"2sqlimport", false},    {"é sqlimport é", true},
  };
  // Each round replaces the script and deploys into the same run folder. The cases expecting no
  // engine therefore also rely on the folder being emptied, as earlier rounds put the files there.
  // Letters, digits and underscores next to the word make it a different one, so sqlimport_2 and
  // 2sqlimport do not count.
  for (const auto& [script, ships] : scripts) {
    Find("Code1")->StoreValue("script", script);
    EXPECT_EQ(Has(Files(Deploy()), "tarn/library/sqljs/sql-asm.js"), ships) << script;
  }
}

TEST_F(GenerateTest, NoticesOfTheFrameworksTheApplicationCarries) {
  // A notice is found by the name of the framework's folder: a.txt belongs to tarn/library/a and
  // sqljs.txt to tarn/library/sqljs. b.js.txt is there to show that a single file such as b.js
  // does not bring in a notice.
  installDir.Write("tarn/library/notices/a.txt", "\nNOTICE A\n");
  installDir.Write("tarn/library/notices/sqljs.txt", "\nNOTICE SQL\n");
  installDir.Write("tarn/library/notices/b.js.txt", "\nNOTICE B\n");
  installDir.Write("tarn/library/sqljs/sql-asm.js", "engine");
  MakeShop();
  EXPECT_FALSE(Has(Files(Deploy()), "ThirdPartyNotices.txt")) << "nothing carried, no notices";

  project->StoreValue("libraries", Json::array({"Lib A", "Lib B"}));
  std::string notices = ReadFile(fs::path(Deploy()) / "ThirdPartyNotices.txt");
  EXPECT_NE(notices.find("NOTICE A"), std::string::npos);
  // The first and the last find meet at the same place only if the text occurs once, although Lib
  // A ships a script, a style sheet and a readme from that folder.
  EXPECT_EQ(notices.find("NOTICE A"), notices.rfind("NOTICE A")) << "once for a folder of several files";
  EXPECT_EQ(notices.find("NOTICE SQL"), std::string::npos) << "only what the application carries";
  EXPECT_EQ(notices.find("NOTICE B"), std::string::npos) << "a file directly in the library is no framework folder";

  Find("Code1")->StoreValue("script", "var db = sqlOpenDatabase('shop');");
  // Opening a database makes the application carry the sqljs folder, and its notice has to follow
  // without any library being chosen for it.
  EXPECT_NE(ReadFile(fs::path(Deploy()) / "ThirdPartyNotices.txt").find("NOTICE SQL"), std::string::npos);
  DeployFlags design;
  design.design = true;
  // The libraries and the database call are still set here, so only the design flag can be the
  // reason for the missing file.
  EXPECT_FALSE(Has(Files(Deploy(design)), "ThirdPartyNotices.txt")) << "design pages are not deployed";
}

}  // namespace
}  // namespace kestrel::test
