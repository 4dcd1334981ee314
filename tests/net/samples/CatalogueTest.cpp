// The samples catalogue over small folders: what a scan finds and in which
// order, samples.json's exact form, and when load scans.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "net/SamplesCatalogue.h"
#include "model/exception/Errors.h"
#include "model/host/Host.h"

namespace fs = std::filesystem;

namespace kestrel::samples {
namespace {

using test::LogCapture;
using test::ReadFile;
using test::TempDir;

// A project file whose page carries `description`.
std::string Project(const std::string& description) {
  // The description goes between the JSON quotes as it stands, so a caller that needs a quote or a
  // backslash in it must pass the JSON escape itself.
  return "{\n  \"!type\": \"Project\",\n  \"children\": [\n    {\n      \"!type\": \"Page\",\n      \"description\": "
         "\"" +
         description + "\"\n    }\n  ]\n}";
}

std::vector<std::string> Names(const std::vector<Sample>& samples) {
  std::vector<std::string> out;
  for (const auto& s : samples) out.push_back(s.name);
  return out;
}
std::vector<std::string> Names(const std::vector<SampleCategory>& categories) {
  std::vector<std::string> out;
  for (const auto& c : categories) out.push_back(c.name);
  return out;
}

// One tree holds all the ordering and trimming rules at once, so a folder added here can change
// the expected lists further down. Every expected name is the project file's name without its
// extension, not the folder's: Cat/A/Alpha.project gives "Alpha".
TEST(SamplesScan, OrdersSamplesAndCategoriesAndStopsAtASampleFolder) {
  TempDir t;
  const fs::path root = t.path() / "samples";
  // Both the spaces around the first line and the whole second line have to go: the expected
  // description is "All samples".
  t.Write("samples/readme.txt", "  All samples  \nsecond line\n");
  t.Write("samples/Cat/b/b.project", Project("Bee"));
  t.Write("samples/Cat/HelloWorld/HelloWorld.project", Project("  Hello  "));
  // An empty description is well formed, so the sample stays and gets NO_DESCRIPTION; contrast a
  // page with no description field at all, which makes the sample a bad one.
  t.Write("samples/Cat/A/Alpha.project", Project(""));
  // Two project files: the first in sorted order names the sample.
  t.Write("samples/Cat/Two/zeta.project", Project("Zeta"));
  t.Write("samples/Cat/Two/Eta.project", Project("Eta"));
  // A sample folder's own folders are not looked into.
  t.Write("samples/Cat/Deep/Deep.project", Project("Deep"));
  // Inner must turn up neither as a sample nor through a subcategory "inner" of Cat; the exact
  // lists compared below would show either.
  t.Write("samples/Cat/Deep/inner/Inner.project", Project("Inner"));
  t.Write("samples/Cat/notes.txt", "files are ignored");
  t.Write("samples/Cat/sub2/x/x.project", Project("X"));
  t.Write("samples/Cat/Sub1/readme.txt", "Sub one");
  // A folder with nothing in it still becomes a category, with no samples.
  fs::create_directories(root / "Empty");

  const SampleCategory c = scan(root.string());
  EXPECT_EQ(c.name, "samples");
  EXPECT_EQ(c.description, "All samples");
  EXPECT_EQ(Names(c.subcategories), (std::vector<std::string>{"Cat", "Empty"}));
  const SampleCategory& cat = c.subcategories[0];
  EXPECT_EQ(cat.description, NO_DESCRIPTION);
  // HelloWorld leads although H sorts after A, b, D and E. The others follow without regard to
  // case: a plain byte order would put "b" last, after "Eta". Eta stands for the folder Two, whose
  // zeta.project is not listed.
  EXPECT_EQ(Names(cat.samples), (std::vector<std::string>{"HelloWorld", "Alpha", "b", "Deep", "Eta"}));
  EXPECT_EQ(cat.samples[0].description, "Hello");
  EXPECT_EQ(cat.samples[1].description, NO_DESCRIPTION);
  // A scan gives the full path, starting with the root it was handed; only the saved catalogue
  // shortens it.
  EXPECT_EQ(cat.samples[1].path, (root / "Cat" / "A" / "Alpha.project").string());
  EXPECT_EQ(Names(cat.subcategories), (std::vector<std::string>{"Sub1", "sub2"}));
  EXPECT_EQ(cat.subcategories[0].description, "Sub one");
  EXPECT_TRUE(cat.subcategories[0].samples.empty());
  EXPECT_EQ(Names(cat.subcategories[1].samples), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(c.subcategories[1].samples.empty());
}

// Each case sets a broken project beside a good one, so the test shows both that the bad one is
// dropped and that the scan goes on to deliver the rest.
TEST(SamplesScan, LeavesOutBadSamplesWithAWarning) {
  const struct {
    const char* content;
    const char* warning;
  } cases[] = {
      {"{ not json", "Could not parse json in project: "},
      {"{\"children\": []}", "Required fields are missing in project: "},
      {"{\"children\": [{\"!type\": \"Page\"}]}", "Required fields are missing in project: "},
      {"{\"children\": [{\"description\": 5}]}", "Required fields are missing in project: "},
      {"[1, 2]", "Required fields are missing in project: "},
  };
  // Only the first content fails as JSON. The others parse but lack a usable description: no page,
  // a page without the field, a number in its place, and an array where an object is expected.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    TempDir t;
    t.Write("s/Bad/Bad.project", c.content);
    t.Write("s/Good/Good.project", Project("fine"));
    const std::string bad = (t.path() / "s" / "Bad" / "Bad.project").string();
    // Called directly, the reader throws; inside a scan the same failure turns into log lines.
    // This call comes before the LogCapture, so the messages checked below can only stem from the
    // scan.
    EXPECT_THROW(get_description(bad), ProjectFormatError);
    LogCapture log;
    const SampleCategory cat = scan((t.path() / "s").string());
    EXPECT_EQ(Names(cat.samples), (std::vector<std::string>{"Good"}));
    EXPECT_TRUE(log.Contains(c.warning + bad));
    EXPECT_TRUE(log.Contains("Bad file in samples folder."));
    EXPECT_TRUE(log.Contains("The project is not formatted correctly - " + bad));
  }
}

TEST(SamplesCatalogue, IsOneSevenBitLineInTheKeyOrder) {
  TempDir t;
  t.Write("samples/Caf\xc3\xa9/HelloWorld/HelloWorld.project", Project("Say \\\"hi\\\" \\u00e0 la carte"));
  t.Write("samples/Caf\xc3\xa9/readme.txt", "Coffee \xc3\xa9");
  const std::string dir = (t.path() / "samples").string();
  // The folder is passed to save as well because the file holds paths relative to it, while the
  // scanned tree holds full ones.
  save(scan(dir), dir);
  const std::string sep(1, fs::path::preferred_separator);
  EXPECT_EQ(ReadFile(t.path() / "samples" / "samples.json"),
            "{\"name\": \"samples\", \"description\": \"No description is available.\", \"samples\": [], "
            "\"subcategories\": [{\"name\": \"Caf\\u00e9\", \"description\": \"Coffee \\u00e9\", \"samples\": "
            "[{\"name\": \"HelloWorld\", \"description\": \"Say \\\"hi\\\" \\u00e0 la carte\", \"path\": \"Caf\\u00e9" +
                sep + "HelloWorld" + sep + "HelloWorld.project\"}], \"subcategories\": []}]}");
  // And it reads back to the same tree.
  const SampleCategory back = load(dir);
  // ASSERT rather than EXPECT, since the lines after it index the vector and must not run when it
  // is empty.
  ASSERT_EQ(back.subcategories.size(), 1u);
  EXPECT_EQ(back.subcategories[0].name, "Caf\xc3\xa9");
  ASSERT_EQ(back.subcategories[0].samples.size(), 1u);
  EXPECT_EQ(back.subcategories[0].samples[0].description, "Say \"hi\" \xc3\xa0 la carte");
  // load puts the folder back in front of the relative path, which makes the result equal to what
  // a scan gives.
  EXPECT_EQ(back.subcategories[0].samples[0].path,
            (t.path() / "samples" / "Caf\xc3\xa9" / "HelloWorld" / "HelloWorld.project").string());
}

// Three loads, three situations: no catalogue, so load scans and writes one; a catalogue, so load
// trusts it and leaves the folders alone; the catalogue removed, so load scans again.
TEST(SamplesLoad, ScansOnceThenReadsTheFile) {
  TempDir t;
  const std::string dir = (t.path() / "samples").string();
  t.Write("samples/C/One/One.project", Project("one"));
  EXPECT_EQ(Names(load(dir).subcategories[0].samples), (std::vector<std::string>{"One"}));
  ASSERT_TRUE(fs::exists(t.path() / "samples" / "samples.json"));
  // A sample added later stays unseen until the catalogue is removed.
  t.Write("samples/C/Two/Two.project", Project("two"));
  EXPECT_EQ(Names(load(dir).subcategories[0].samples), (std::vector<std::string>{"One"}));
  fs::remove(t.path() / "samples" / "samples.json");
  EXPECT_EQ(Names(load(dir).subcategories[0].samples), (std::vector<std::string>{"One", "Two"}));
}

// The contents go from broken syntax over a wrong top-level type and missing fields to a name of
// the wrong type. The last is sound at the top and fails only in a nested sample, so the check has
// to reach down the tree.
TEST(SamplesLoad, RescansACorruptCatalogue) {
  for (const char* content : {"{ broken", "[]", "{\"name\": \"samples\"}",
                              "{\"name\": 1, \"description\": \"\", \"samples\": [], \"subcategories\": []}",
                              "{\"name\": \"s\", \"description\": \"\", \"samples\": [{\"name\": \"x\"}], "
                              "\"subcategories\": []}"}) {
    SCOPED_TRACE(content);
    TempDir t;
    const std::string dir = (t.path() / "samples").string();
    t.Write("samples/C/One/One.project", Project("one"));
    t.Write("samples/samples.json", content);
    LogCapture log;
    const SampleCategory c = load(dir);
    ASSERT_EQ(c.subcategories.size(), 1u);
    EXPECT_EQ(Names(c.subcategories[0].samples), (std::vector<std::string>{"One"}));
    // The unreadable file must also be replaced, not just passed over. The expected text comes
    // from a new scan of the same folder, which is not disturbed by samples.json because a scan
    // ignores plain files.
    EXPECT_EQ(ReadFile(t.path() / "samples" / "samples.json"), CatalogueText(scan(dir), dir));
    EXPECT_TRUE(log.Contains("cannot be read"));
  }
}

TEST(SamplesLoad, UsesTheScanWhenTheCatalogueCannotBeWritten) {
  TempDir t;
  const fs::path dir = t.path() / "samples";
  t.Write("samples/C/One/One.project", Project("one"));
  // A folder in the catalogue's place cannot be replaced by a file (the
  // tests may run as root, for whom no folder is read-only).
  fs::create_directories(dir / "samples.json");
  LogCapture log;
  const SampleCategory c = load(dir.string());
  // At least one, not exactly one: the folder named samples.json can itself be listed as an empty
  // category. C sorts before it, so index 0 holds either way.
  ASSERT_GE(c.subcategories.size(), 1u);
  EXPECT_EQ(c.subcategories[0].name, "C");
  EXPECT_EQ(Names(c.subcategories[0].samples), (std::vector<std::string>{"One"}));
  EXPECT_TRUE(log.Contains("cannot be written"));
}

// The name still comes from the last part of the path, and load must not create the folder just to
// store an empty catalogue in it.
TEST(SamplesLoad, AMissingFolderIsAnEmptyCatalogue) {
  TempDir t;
  LogCapture log;
  const SampleCategory c = load((t.path() / "samples").string());
  EXPECT_EQ(c.name, "samples");
  EXPECT_TRUE(c.samples.empty());
  EXPECT_TRUE(c.subcategories.empty());
  EXPECT_FALSE(fs::exists(t.path() / "samples"));
  EXPECT_TRUE(log.Contains("is missing"));
}

std::string Shout(const std::string& text) { return "<" + text + ">"; }

TEST(SamplesLoad, TranslatesTextsButNotSampleNamesAndNormalisesPaths) {
  TempDir t;
  const fs::path dir = t.path() / "samples";
  // No project files exist here, so everything returned comes from the catalogue. One path uses
  // backslashes (doubled once for JSON and again for C++), the other slashes; both must end up in
  // the platform's form.
  t.Write("samples/samples.json",
          "{\"name\": \"samples\", \"description\": \"\", \"samples\": [], \"subcategories\": [{\"name\": \"C\", "
          "\"description\": \"Cat\", \"samples\": [{\"name\": \"One\", \"description\": \"first\", \"path\": "
          "\"C\\\\One\\\\One.project\"}, {\"name\": \"Two\", \"description\": \"\", \"path\": \"C/Two/Two.project\"}], "
          "\"subcategories\": []}]}");
  SetTranslator(&Shout);
  const SampleCategory c = load(dir.string());
  // The translator is shared by the whole program. It is reset before the first check because a
  // failing ASSERT leaves the test at once and would pass Shout on to later tests.
  SetTranslator(nullptr);
  EXPECT_EQ(c.name, "<samples>");
  // An empty text stays empty instead of becoming "<>".
  EXPECT_EQ(c.description, "");
  ASSERT_EQ(c.subcategories.size(), 1u);
  const SampleCategory& cat = c.subcategories[0];
  EXPECT_EQ(cat.name, "<C>");
  EXPECT_EQ(cat.description, "<Cat>");
  ASSERT_EQ(cat.samples.size(), 2u);
  EXPECT_EQ(cat.samples[0].name, "One");
  EXPECT_EQ(cat.samples[0].description, "<first>");
  EXPECT_EQ(cat.samples[1].description, "");
  EXPECT_EQ(cat.samples[0].path, (dir / "C" / "One" / "One.project").string());
  EXPECT_EQ(cat.samples[1].path, (dir / "C" / "Two" / "Two.project").string());
}

}  // namespace
}  // namespace kestrel::samples
