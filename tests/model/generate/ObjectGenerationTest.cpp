// The objects' share of the application: golden pages of a small project,
// the translation cache, head lines of linked modules, required files.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <regex>

#include "GenerateFixture.h"
#include "base/Digest.h"
#include "base/SafeSave.h"
#include "model/generate/FileWalk.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// Replaces a stamp of digits, colons, dots, blanks and hyphens with a fixed word, so that pages
// made at different times compare equal. The replacement has letters and no longer matches, so
// normalizing a text twice does no harm.
std::string Normalized(std::string text) {
  return std::regex_replace(text, std::regex("buildStamp: '[0-9: .-]+'"), "buildStamp: 'STAMP'");
}

// Compares with golden/<name>; KESTREL_UPDATE_GOLDEN=1 rewrites the file.
void ExpectGolden(const std::string& name, const std::string& text) {
  fs::path file = SourceDir() / "tests" / "model" / "generate" / "golden" / name;
  // Being set is enough, whatever the value. The text is written as it was passed in, while the
  // comparison below normalizes only the new text and not the file, so callers must normalize a
  // page with a stamp before they pass it.
  if (std::getenv("KESTREL_UPDATE_GOLDEN")) {
    fs::create_directories(file.parent_path());
    SafeSave(file.string(), text);
  }
  EXPECT_EQ(Normalized(text), ReadFile(file)) << name;
}

// Makes the page, the code and both design pages from one project. CodeJs needs one translation
// for Form1, and the count of 1 at the end shows that the three HTML outputs ask for none of their
// own.
TEST_F(GenerateTest, GoldenPagesOfASmallProject) {
  MakeShop();
  page->SetController(&controller);
  project->SetController(&controller);
  ExpectGolden("index.html", Normalized(gen->Html(*project)));
  ExpectGolden("code.js", gen->CodeJs(*project));
  ExpectGolden("design_form.html", Normalized(gen->PageDesignForm(*page, *Find("Form1"))));
  ExpectGolden("design.html", Normalized(gen->PageDesign(*page)));
  // The BASIC form went to the translator with the controller's project.
  ASSERT_EQ(translator->translated.size(), 1u);
  EXPECT_EQ(translator->projects.front(), project);
}

// Checks what sets a design page apart from the application page: it has neither the code.js tag
// nor the start call, yet keeps the title and the end of the body. The loop runs the same checks
// on the whole page's design and on a single form's.
TEST_F(GenerateTest, DesignPagesDropTheCodeTagAndKeepTheMarkers) {
  MakeShop();
  std::string html = gen->Html(*project);
  EXPECT_NE(html.find(CODE_JS_TAG), std::string::npos);
  EXPECT_NE(html.find("Tarn.startApp('')"), std::string::npos) << "only Deploy fills firstform in";
  for (const std::string& design : {gen->PageDesign(*page), gen->PageDesignForm(*page, *Find("Form1"))}) {
    EXPECT_EQ(design.find(CODE_JS_TAG), std::string::npos);
    EXPECT_EQ(design.find("Tarn.startApp"), std::string::npos) << "the template tests for $dgnr";
    EXPECT_NE(design.find("<title>"), std::string::npos);
    EXPECT_NE(design.find("</body>"), std::string::npos);
  }
}

// Form2 is on the page only to show that it stays out of Form1's design page. The Styles module
// links a style sheet, yet its script text is expected inline here, because the link form that Css
// gives for such a module closes and reopens the style element.
TEST_F(GenerateTest, DesignFormHoldsOneFormAndThePageStylesInOneStyle) {
  MakeShop();
  page->append_child(Make("Form", {{"id", "Form2"}}));
  page->append_child(Make(
      "Code", {{"id", "Styles"}, {"language", "Other"}, {"src", "css/site.css"}, {"script", "body { color: red; }"}}));
  const std::string projectCss = ".ui-btn, button { font-size: 30px !important; }";
  page->StoreValue("styleheaders", projectCss);
  std::string html = gen->PageDesignForm(*page, *Find("Form1"));
  EXPECT_NE(html.find("<div id='Form1'"), std::string::npos);
  EXPECT_EQ(html.find("<div id='Form2'"), std::string::npos);
  // One style element, not nested, holding the form's CSS, the modules' and
  // the page's own style sheet (what the CSS view edits), each once.
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<style"), 1u) << html;
  EXPECT_EQ(count("</style>"), 1u) << html;
  EXPECT_EQ(count(projectCss), 1u) << html;
  // The order is fixed: the form's rule, its widget's rule, the module's text, then the page's own
  // sheet. Later rules win over earlier ones of equal weight in CSS, so a changed order could
  // change the look.
  EXPECT_NE(html.find("<style type='text/css'>\n#Form1 { position: relative; }\n#Button1 { position: absolute; }"
                      "body { color: red; }\n" +
                      projectCss + "\n</style>"),
            std::string::npos)
      << html;
  // The form is set up before the widgets on it.
  EXPECT_NE(html.find("designForm('Form1');\ndesignWidget('Button1');"), std::string::npos);
}

// Follows one form through the life of its cache: a miss that stores the text and the script's
// MD5, a hit, a dropped cache, and a failed translation. The length of translator->translated
// serves as the count of requests.
TEST_F(GenerateTest, TranslationCacheMissHitAndInvalidate) {
  MakeShop();
  auto form = Find("Form1");
  form->SetController(&controller);
  const std::string script = form->GetText("script");

  std::string first = gen->CodeJs(*form);
  EXPECT_EQ(translator->translated.size(), 1u);
  EXPECT_EQ(form->GetText("cached_js_script_hash"), Md5Hex(script));
  EXPECT_EQ(form->GetText("cached_js"), "/*js*/ " + script);
  EXPECT_EQ(controller.statuses.back(), "Converting Form1's code to JavaScript");

  // The script's MD5 still equals the stored hash, so the stored text comes back and the count
  // stays at 1.
  EXPECT_EQ(gen->CodeJs(*form), first);
  EXPECT_EQ(translator->translated.size(), 1u) << "an unchanged script costs no request";
  EXPECT_EQ(controller.statuses.back(), "Using cached code for Form1's JavaScript");

  form->StoreValue("language", "JavaScript");  // the cache is keyed on the script alone
  EXPECT_EQ(gen->CodeJs(*form), first);
  form->StoreValue("language", "BASIC");

  // Called on the project, it reaches the form below it: the same script is sent once more and the
  // count goes from 1 to 2.
  project->InvalidateCache();
  gen->CodeJs(*form);
  EXPECT_EQ(translator->translated.size(), 2u);

  // The added line changes the script's MD5, so the stored text no longer fits and the translator
  // is asked. It throws, and the hash must still be that of the old script, which shows that the
  // cache is not written before a translation has succeeded.
  form->StoreValue("script", script + "\n' changed");
  translator->fail = true;
  EXPECT_THROW(gen->CodeJs(*form), TranslatorError);
  EXPECT_EQ(form->GetText("cached_js_script_hash"), Md5Hex(script)) << "a failure keeps the old cache";
}

// Forms' texts kept between generations: after every kind of change a
// generation with the cache gives what a fresh one gives, and a form nothing
// changed in is not made again (no status text of its code).
TEST_F(GenerateTest, KeptFormTextsFollowEveryChange) {
  MakeShop();
  // A form class of this test whose page shows through its template.
  auto cls = PaletteClass::Make("KeptForm", {FixturePalette().palette.Find("Form")},
                                {{"_htmltemplate", "<div id='{id}' title='{_parent.title}'>{_childhtml}</div>"}});
  // Form2 reads the page's title in its template, so its text depends on an object outside the
  // form. A cache that watched just the form and its children would miss a change there.
  auto second = TarnObject::Create(cls);
  second->StoreValue("id", "Form2");
  second->StoreValue("language", "BASIC");
  second->StoreValue("script", "Dim b");
  second->append_child(Make("Label", {{"id", "Label2"}}));
  page->append_child(second);
  page->SetController(&controller);
  project->SetController(&controller);

  // Declared before the generator that is given its address, so it is destroyed after it.
  FormOutputCache cache;
  ObjectGenerator kept(translator, &controller.host, projectDir.str());
  kept.UseFormCache(&cache);
  // As a run generation makes them: the translations sent ahead finish
  // after the page's text is made.
  auto texts = [&](ObjectGenerator& g) {
    // The pending translations may be absent, hence the test before FinishTranslations. They must
    // be finished before CodeJs, which takes the translated texts from the forms. The required
    // files are joined in as well, so one string comparison covers page, code and headers.
    auto pending = g.TranslateAhead(*project, project);
    const std::string html = Normalized(g.Html(*project));
    if (pending) g.FinishTranslations(*pending);
    return html + "\n--\n" + g.CodeJs(*project) + "\n--\n" + ReplaceAll(g.ReqHeaders(*page), "\n", ",");
  };
  // The fresh generator keeps no form texts, but it works on the same objects, so it can still use
  // the translations stored in them.
  auto fresh = [&] {
    ObjectGenerator g(translator, &controller.host, projectDir.str());
    return texts(g);
  };
  ASSERT_EQ(texts(kept), fresh());
  // One entry for each of the two forms, Form1 and Form2.
  EXPECT_EQ(cache.size(), 2u);
  // As the design views ask: a new generator each time, only the forms'
  // required files kept.
  FormOutputCache reqFiles;
  auto headers = [&](bool keep) {
    ObjectGenerator g(translator, &controller.host, projectDir.str());
    if (keep) g.UseReqFilesCache(&reqFiles);
    return g.ReqHeaders(*page);
  };
  // The second cache is filled by this call, again with an entry for each form.
  ASSERT_EQ(headers(true), headers(false));
  EXPECT_EQ(reqFiles.size(), 2u);
  // The first generation stored the translations: the forms changed then.
  EXPECT_EQ(texts(kept), fresh());
  // From here on nothing has changed, so neither generator may send a translation. The status list
  // is emptied so that the count below covers this one comparison.
  const auto calls = translator->translated.size();
  controller.statuses.clear();
  EXPECT_EQ(texts(kept), fresh());
  // A form whose code is made or looked up posts a status text. Two generations that both did so
  // would give 2; the kept one skips the form altogether, which leaves 1.
  EXPECT_EQ(
      std::count(controller.statuses.begin(), controller.statuses.end(), "Using cached code for Form1's JavaScript"), 1)
      << "from the fresh generation alone";
  EXPECT_EQ(translator->translated.size(), calls);

  auto label = Find("Label1");
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in this order on the same project and are not undone, so each builds on those
  // before it. Label1, for example, gets its new position in the first case and is moved to Form2
  // in a later one.
  const std::vector<Case> cases = {
      {"a widget's value", [&] { label->StoreValue("left", 99); }},
      {"a form's code", [&] { Find("Form1")->StoreValue("script", "Dim changed"); }},
      {"a widget added",
       [&] {
         second->append_child(Make("Label", {{"id", "Label3"}}));
       }},
      {"a widget that needs other files",
       [&] {
         second->append_child(Make("Button_jqm14", {{"id", "Button9"}}));
       }},
      {"a widget moved to another form",
       [&] {
         // The captured shared pointer keeps the label alive while it belongs to neither form.
         // Both forms change here, so both texts must be made again.
         Find("Form1")->delete_child(*label);
         second->append_child(label);
       }},
      {"a page value a form template reads", [&] { page->StoreValue("title", "Other shop"); }},
      {"a class attribute", [&] { cls->SetAttribute("_csstemplate", "#{id} {{ color: red; }}"); }},
      {"the project file's name (the page id)",
       [&] { project->StoreValue("filename", (projectDir.path() / "Market.project").string()); }},
      {"a form replaced by another of the same id",
       [&] {
         // The new form has the id of the old one but other code. A cache that went by the id
         // alone would hand out the old form's text.
         auto again = Make("Form", {{"id", "Form1"}, {"language", "BASIC"}, {"script", "Dim other"}});
         page->delete_child(*Find("Form1"));
         page->append_child(again);
       }},
  };
  for (const auto& c : cases) {
    // The first comparison comes right after the change, when kept texts must give way; the second
    // shows that what was stored then is right too. The headers go through their own cache and are
    // compared separately.
    c.change();
    EXPECT_EQ(texts(kept), fresh()) << c.what;
    EXPECT_EQ(texts(kept), fresh()) << c.what << ", again";
    EXPECT_EQ(headers(true), headers(false)) << c.what << ", required files only";
  }
  // Form1 was replaced in the last case, so its former object is no longer in the project. After
  // pruning, the new Form1 and Form2 are left.
  cache.Prune();
  EXPECT_EQ(cache.size(), 2u) << "the replaced form is forgotten";
}

// The joined code has a fixed order: the page's strict line, the forms, the modules, and the
// page's own script last. The order matters because the strict line takes effect only at the start
// of a script.
TEST_F(GenerateTest, CodeJsOrderEscapesAndLinkedModules) {
  MakeShop();
  page->StoreValue("useStrict", "'use strict';");
  page->StoreValue("script", "var pageCode = 1;");
  page->append_child(
      Make("Code", {{"id", "Lib"}, {"src", "lib/x.js"}, {"loadType", "defer"}, {"script", "libCode();"}}));
  std::string code = gen->CodeJs(*project);
  // A search from the end limited to position 0, which is true only if the text begins with the
  // strict line.
  EXPECT_EQ(code.rfind("'use strict';", 0), 0u);
  auto form = code.find("Button1_onclick"), module = code.find("var x = '<\\/script>';"),
       own = code.find("var pageCode");
  EXPECT_TRUE(form < module && module < own) << code;
  EXPECT_EQ(code.find("libCode"), std::string::npos) << "a linked module is loaded by its head line";
  // One transform with an empty method name was asked for, which the fake answers with the code
  // unchanged.
  EXPECT_EQ(translator->transforms, std::vector<std::string>{""});
}

// With no forms or modules the result is the two page values joined directly, the script without
// its outer blanks.
TEST_F(GenerateTest, EmptyPageGivesStrictTextAndOwnCode) {
  page->StoreValue("useStrict", "'use strict';");
  page->StoreValue("script", "  var own = 1;  ");
  EXPECT_EQ(gen->CodeJs(*project), "'use strict';var own = 1;");
}

TEST_F(GenerateTest, HeadLinesOfLinkedModules) {
  // The vendor folder holds a text file and a subfolder, so the folder case must pick out scripts
  // and also go down a level.
  projectDir.Write("vendor/a.js", "");
  projectDir.Write("vendor/readme.txt", "");
  projectDir.Write("vendor/sub/b.js", "");
  // Each case gives the module's values and the head line they must lead to. A plain script link
  // keeps just the file name, so lib/x.js becomes x.js, while a linked folder keeps its paths.
  // BASIC and other files are loaded under the module's id as Mod.js. A folder outside the
  // project, the noload type and a module without src give nothing.
  struct Case {
    Json values;
    std::string head;
  } cases[] = {
      {{{"src", "lib/x.js"}, {"loadType", "defer"}}, "<script defer src=\"x.js\"></script>\n"},
      {{{"src", "lib/x.js"}, {"loadType", "async"}}, "<script async src=\"x.js\"></script>\n"},
      {{{"src", "w.js"}, {"loadType", "webworker"}}, "<script type='javascript/worker' src=\"w.js\"></script>\n"},
      {{{"src", "lib/x.js"}}, "<script src=\"x.js\"></script>\n"},
      {{{"src", "lib/x.js"}, {"loadType", "noload"}}, ""},
      {{{"src", "m.bas"}, {"language", "BASIC"}}, "<script src=\"Mod.js\"></script>\n"},
      {{{"src", "ding.wav"}, {"language", "Other"}}, "<script src=\"Mod.js\"></script>\n"},
      {{{"src", "vendor"}, {"language", "Other"}},
       "<script src=\"vendor/a.js\"></script>\n<script src=\"vendor/sub/b.js\"></script>\n"},
      {{{"src", "../outside"}, {"language", "Other"}}, ""},
      {{{"language", "BASIC"}}, ""},
  };
  for (const auto& c : cases) {
    // The values are copied so that the id can be added; it is this id that shows up as Mod.js in
    // the expected lines.
    Json values = c.values;
    values["id"] = "Mod";
    auto mod = Make("Code", values);
    EXPECT_EQ(gen->HeadJs(*mod), c.head) << c.values.dump();
  }
}

// The result is placed inside an open style element, where a link tag would not work. The text
// therefore closes that element, adds the link and opens a new one for whatever follows. For a
// JavaScript module the same src adds no CSS.
TEST_F(GenerateTest, CssOfAModuleLinkingAStyleSheet) {
  auto mod = Make("Code", {{"id", "S"}, {"language", "Other"}, {"src", "styles/site.css"}});
  EXPECT_EQ(gen->Css(*mod), "</style><link href=\"site.css\" rel=\"stylesheet\"><style>");
  mod->StoreValue("language", "JavaScript");
  EXPECT_EQ(gen->Css(*mod), "");
}

// Form2's button needs the same jQuery files as Button1, yet they are listed once, where they were
// first needed. ReqFiles includes code.js, but ReqHeaders leaves it out; scripts become script
// tags and style sheets become links.
TEST_F(GenerateTest, RequiredFilesOnceInFirstPlaceAndNoCodeTag) {
  MakeShop();
  auto second = Make("Form", {{"id", "Form2"}});
  second->append_child(Make("Button_jqm14", {{"id", "Button2"}}));
  page->append_child(second);
  auto files = gen->ReqFiles(*page);
  EXPECT_EQ(files, (std::vector<std::string>{"tarn/tarn.js", "tarn/library/jquery/jquery.min.js",
                                             "tarn/library/jqm14/jquery.mobile.min.css", "code.js", "tarn/label.css"}));
  EXPECT_EQ(gen->ReqHeaders(*page),
            "<script src=\"tarn/tarn.js\"></script>\n"
            "<script src=\"tarn/library/jquery/jquery.min.js\"></script>\n"
            "<link href=\"tarn/library/jqm14/jquery.mobile.min.css\" rel=\"stylesheet\">\n"
            "<link href=\"tarn/label.css\" rel=\"stylesheet\">\n");
}

// The object's own files of classes made here: one whose templates name a
// value and one whose do not (made once for the class).
TEST_F(GenerateTest, RequiredFilesFollowClassTemplatesAndValues) {
  const auto base = FixturePalette().palette.Find("TarnWidget");
  auto plain = PaletteClass::Make("PlainFiles", {base}, {{"_requiredfiles", {"{_tarndir}tarn/plain.js"}}});
  auto valued = PaletteClass::Make("ValuedFiles", {base}, {{"_requiredfiles", {"{_tarndir}img/{src}"}}});
  auto form = Make("Form", {{"id", "F"}});
  // What the form needs by itself is taken first, and withOwn puts it before the expected extras,
  // so the checks below name just the widgets' files.
  const auto own = gen->ReqFiles(*form);
  auto withOwn = [&](std::vector<std::string> more) {
    more.insert(more.begin(), own.begin(), own.end());
    return more;
  };
  auto a = TarnObject::Create(plain), b = TarnObject::Create(valued);
  // The template's src placeholder is filled from the object, while the directory placeholder is
  // empty here: with one.png the entry becomes img/one.png.
  b->StoreValue("src", "one.png");
  form->append_child(a);
  form->append_child(b);
  EXPECT_EQ(gen->ReqFiles(*form), withOwn({"tarn/plain.js", "img/one.png"}));
  b->StoreValue("src", "two.png");
  EXPECT_EQ(gen->ReqFiles(*form), withOwn({"tarn/plain.js", "img/two.png"}));
  // Replacing the class's list must drop whatever was kept for the class, or plain.js would still
  // be reported.
  plain->SetAttribute("_requiredfiles", Json::array({"{_tarndir}tarn/plain2.js"}));
  EXPECT_EQ(gen->ReqFiles(*form), withOwn({"tarn/plain2.js", "img/two.png"})) << "a class change is seen";
  auto c = TarnObject::Create(plain);
  // The list is stored in the object itself, so mine.js joins at the end. The file plain2.js is in
  // the result in any case through the first widget, which is of the same class.
  c->StoreValue("_requiredfiles", Json::array({"{_tarndir}mine.js"}));
  form->append_child(c);
  EXPECT_EQ(gen->ReqFiles(*form), withOwn({"tarn/plain2.js", "img/two.png", "mine.js"})) << "an object's own list";
}

// A translator that answers from several threads at once.
class ConcurrentTranslator : public ICodeTranslator {
 public:
  std::string translate(const std::string& code, const TarnObjectPtr&) override {
    {
      // The lock covers the counter alone and is released before the code is looked at, so
      // translations can run side by side.
      std::lock_guard lock(m);
      ++calls;
    }
    if (code.find("bad") != std::string::npos) throw TranslatorError("An unexpected error occurred.", "bad code");
    return "/*js*/ " + code;
  }
  std::string transform(const std::string& code, const std::string&, const std::string&, IHost*) override {
    return code;
  }
  // The returned function holds the project by shared pointer but this translator by plain
  // address, so the translator must outlive the function.
  Translation ForProject(const TarnObjectPtr& project) override {
    return [this, project](const std::string& code) { return translate(code, project); };
  }
  std::mutex m;
  int calls = 0;
};

TEST_F(GenerateTest, TranslationsAheadGiveTheSameCodeAndFailuresInTheirTurn) {
  MakeShop();
  // Eight more BASIC forms beside Form1 make nine translations. Their scripts differ, so a result
  // stored with the wrong form would show in the joined code.
  for (int f = 2; f <= 9; ++f)
    page->append_child(Make("Form", {{"id", "Form" + std::to_string(f)},
                                     {"language", "BASIC"},
                                     {"script", "Dim n" + std::to_string(f) + "\nn" + std::to_string(f) + " = 1"}}));
  project->SetController(&controller);
  page->SetController(&controller);
  // The result of translating one after the other is the measure. Both translators put the same
  // mark before the code, so their outputs can be compared directly.
  const std::string inOrder = gen->CodeJs(*project);
  // Drops the texts just stored; otherwise they would still be valid and nothing would be left to
  // translate ahead.
  project->InvalidateCache();

  auto ahead = std::make_shared<ConcurrentTranslator>();
  ObjectGenerator concurrent(ahead, &controller.host, projectDir.str());
  concurrent.TranslateAhead(*project, project)->Finish();
  EXPECT_EQ(ahead->calls, 9);
  EXPECT_EQ(concurrent.CodeJs(*project), inOrder);
  EXPECT_EQ(ahead->calls, 9) << "every translation was in the cache";

  // A script changed while its translation was away is translated again.
  project->InvalidateCache();
  auto pending = concurrent.TranslateAhead(*project, project);
  // The change falls between sending and finishing, so the answer that comes back belongs to the
  // old script and must not be used for the new one.
  Find("Form3")->StoreValue("script", "Dim changed");
  pending->Finish();
  EXPECT_NE(concurrent.CodeJs(*project).find("/*js*/ Dim changed"), std::string::npos);
  // 9 from the first round, 9 sent ahead in this one, and 1 more for Form3's changed script make
  // 19.
  EXPECT_EQ(ahead->calls, 19);

  project->InvalidateCache();
  // Finish must not throw for this form. The error comes out of CodeJs, when the form's turn
  // comes, just as it would without translating ahead.
  Find("Form5")->StoreValue("script", "bad");
  concurrent.TranslateAhead(*project, project)->Finish();
  EXPECT_THROW(concurrent.CodeJs(*project), TranslatorError);
  EXPECT_EQ(Find("Form5")->GetText("cached_js_script_hash"), NULL_MD5) << "no cache for the failed one";
}

// The page starts without forms, so both flags are off. MakeShop then brings in a BASIC form and a
// jqm14 button, which turn them on.
TEST_F(GenerateTest, FlagsOfThePage) {
  EXPECT_FALSE(gen->JqmInUse(*page));
  EXPECT_FALSE(gen->BasicInUse(*page));
  page->append_child(Make("Code", {{"id", "C"}, {"language", "BASIC"}}));
  EXPECT_FALSE(gen->BasicInUse(*page)) << "code modules do not count";
  MakeShop();
  EXPECT_TRUE(gen->JqmInUse(*page));
  EXPECT_TRUE(gen->BasicInUse(*page));
}

TEST_F(GenerateTest, BuildCounterMustBeAWholeNumber) {
  // The page gets the stored number plus one, so 41 gives 42. A value such as 4x is refused as a
  // whole and not read as 4.
  page->StoreValue("phoneGapBuildCounter", "41");
  EXPECT_NE(gen->Html(*project).find("buildCounter: 42"), std::string::npos);
  page->StoreValue("phoneGapBuildCounter", "4x");
  EXPECT_THROW(gen->Html(*project), GenerateError);
}

// The tags follow the order of the list. Deferred scripts run in document order, so the imports
// run in that order too.
TEST_F(GenerateTest, DatabaseHeadersNameTheImportScripts) {
  page->StoreValue("_dbfiles", Json::array({"data/shop.js", "more.js"}));
  EXPECT_EQ(gen->DbHeaders(*page),
            "<script defer src=\"data/shop.js\"></script>\n<script defer src=\"more.js\"></script>\n");
}

}  // namespace
}  // namespace kestrel::test
