/*
 * Runs tables of inputs and expected results through the rules behind the property rows: new ids,
 * colour texts, file paths, script languages, event entries and help links. The tests call free
 * functions with plain values and build no window, and the link test alone writes files. In the
 * table tests a loop feeds the rows to the function and streams the input into the failure
 * message, so a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "frame/PropertiesPanelRules.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

using namespace props;

// The order shows in ids that break two rules. "Button 2" is no valid identifier either, but the
// spaces are reported; "2nd" is reported for its first character, not as a bad identifier.
TEST(PropertiesRules, IdChecksRunInOrder) {
  // Taken ids are matched by exact case, while the keyword test ignores case: "button1" passes
  // beside "Button1", yet both "Dim" and "DIM" are refused.
  const std::set<std::string> taken = {"Button1", "Form1", "Shop"};
  struct Case {
    std::string id;
    std::string message;  // empty: accepted
  };
  // The accented literal is split in two because a hex escape takes as many hex digits as follow
  // it; joined, the "c" of "clair" would become part of the escape.
  const std::vector<Case> cases = {
      {"Button1", "This ID is already used by another object."},
      {"button1", ""},  // another object's id in another letter case
      {"Button 2", "ID cannot contain spaces or dashes."},
      {"Button-2", "ID cannot contain spaces or dashes."},
      {"Button1 x", "ID cannot contain spaces or dashes."},  // duplicate test is on the whole text
      {"_private", "ID must start with a letter."},
      {"2nd", "ID must start with a letter."},
      {"", "ID must start with a letter."},
      {"\xc3\xa9"
       "clair",
       "ID must be a valid javascript identifier."},  // an accented first letter
      {"caf\xc3\xa9", "ID must be a valid javascript identifier."},
      {"ok!", "ID must be a valid javascript identifier."},
      {"Dim", "ID cannot be a VB keyword."},
      {"DIM", "ID cannot be a VB keyword."},
      {"window", "ID cannot be a VB keyword."},
      {"Window", "ID cannot be a VB keyword."},
      {"btnSave", ""},
      {"a$b_2", ""},
  };
  for (const auto& c : cases) {
    auto problem = CheckNewId(c.id, taken);
    EXPECT_EQ(problem ? problem->message : "", c.message) << "id \"" << c.id << "\"";
    if (problem) {
      // The title depends on which rule failed. The duplicate message is the one containing
      // "already", so its row expects "Duplicate ID" and the other refusals "Bad ID".
      EXPECT_EQ(problem->title, c.message.find("already") != std::string::npos ? "Duplicate ID" : "Bad ID");
    }
  }
}

TEST(PropertiesRules, ColourTextsReadAndWritten) {
  struct Case {
    std::string text;
    bool ok;
    int r, g, b, a;
  };
  // Short hex doubles its digits, so "#f00" is 255, 0, 0, while four digits are refused. Alpha is
  // a fraction of 255 rounded to the nearest whole: 0.5 gives 127.5 and so 128.
  const std::vector<Case> cases = {
      {"#ff0000", true, 255, 0, 0, 255},
      {"  #00Ff80 ", true, 0, 255, 128, 255},
      {"#f00", true, 255, 0, 0, 255},
      {"transparent", true, 0, 0, 0, 0},
      {" TransParent ", true, 0, 0, 0, 0},
      {"rgb(10, 20, 30)", true, 10, 20, 30, 255},
      {"rgba(255, 0, 0, 0.5)", true, 255, 0, 0, 128},
      {"rgba(1,2,3,1)", true, 1, 2, 3, 255},
      {"red", true, 255, 0, 0, 255},
      {"rgb(1, 2)", false, 0, 0, 0, 0},
      {"rgb(a, 2, 3)", false, 0, 0, 0, 0},
      {"rgb(1, 2, 3", false, 0, 0, 0, 0},
      {"#gg0000", false, 0, 0, 0, 0},
      {"#ff00", false, 0, 0, 0, 0},
      {"nosuchcolour", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const wxColour colour = ColourFromText(c.text);
    // A mismatch ends the test here, since the components of an invalid colour mean nothing. Rows
    // expected to be refused skip the component checks.
    ASSERT_EQ(colour.IsOk(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(colour.Red(), c.r) << c.text;
    EXPECT_EQ(colour.Green(), c.g) << c.text;
    EXPECT_EQ(colour.Blue(), c.b) << c.text;
    EXPECT_EQ(colour.Alpha(), c.a) << c.text;
  }
  // Alpha is written with three decimals, 128 / 255 = 0.50196 becoming 0.502, which is fine enough
  // to read back as 128. An opaque colour drops the alpha and uses rgb().
  EXPECT_EQ(ColourToText(wxColour(255, 0, 0, 128)), "rgba(255, 0, 0, 0.502)");
  EXPECT_EQ(ColourToText(wxColour(0, 128, 255)), "rgb(0, 128, 255)");
  EXPECT_EQ(ColourToText(wxColour()), "");
  // What is written reads back as the same colour.
  EXPECT_EQ(ColourFromText(ColourToText(wxColour(9, 8, 7, 51))), wxColour(9, 8, 7, 51));
}

TEST(PropertiesRules, FileWriteBack) {
  const std::string project = "/home/ann/Shop.kestrel";
  struct Case {
    std::string text;
    Json nullValue;
    std::string written;
  };
  // Paths are normalised before the folder test: "./img/../img/logo.png" under the project
  // shortens to "img/logo.png", while "../Shared/logo.png" resolves to a place outside and is
  // stored absolute. Empty text takes the null value if there is one, and typing "none" stores an
  // empty text instead.
  const std::vector<Case> cases = {
      {"/home/ann/Shop.kestrel/img/logo.png", nullptr, "img/logo.png"},
      {"/home/ann/Shop.kestrel/./img/../img/logo.png", nullptr, "img/logo.png"},
      {"img/logo.png", nullptr, "img/logo.png"},  // typed relative to the project
      {"/home/ann/Pictures/logo.png", nullptr, "/home/ann/Pictures/logo.png"},
      {"/home/ann/Shop.kestrel2/logo.png", nullptr, "/home/ann/Shop.kestrel2/logo.png"},
      {"../Shared/logo.png", nullptr, "/home/ann/Shared/logo.png"},
      {"", "none.png", "none.png"},
      {"", nullptr, ""},
      {"none", "none.png", ""},
      {"data:image/png;base64,iVBOR", nullptr, "data:image/png;base64,iVBOR"},
      {"img\\logo.png", nullptr, "img/logo.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileWriteBack(c.text, project, c.nullValue), c.written) << c.text;

  EXPECT_TRUE(InsideFolder("/a/b/c", "/a/b"));
  EXPECT_TRUE(InsideFolder("/a/b/c", "/a/b/"));
  // The comparison goes by whole folder names, so "/a/bc" is not inside "/a/b" although the text
  // begins the same.
  EXPECT_FALSE(InsideFolder("/a/bc/d", "/a/b"));
  EXPECT_FALSE(InsideFolder("/a", "/a/b"));

  // What a row shows for a stored path.
  EXPECT_EQ(FileRowValue("img/logo.png", project, nullptr), "/home/ann/Shop.kestrel/img/logo.png");
  // A stored value equal to the null value, once trimmed, shows as an empty row rather than as a
  // path.
  EXPECT_EQ(FileRowValue(" none.png ", project, "none.png"), "");
  EXPECT_EQ(FileRowValue("", project, nullptr), "");
}

TEST(PropertiesRules, LanguageOfLinkedFile) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"code/Main.BAS", "BASIC"}, {"old.cod", "BASIC"},   {"lib/util.js", "JavaScript"}, {"data.json", "JavaScript"},
      {"server.php", "PHP"},      {"notes.txt", "Other"}, {"README", "Other"},
  };
  for (const auto& [path, language] : cases) EXPECT_EQ(LanguageOfPath(path), language) << path;
}

TEST(PropertiesRules, EventEntries) {
  const std::vector<std::string> functions = {"Button1_onclick", "Other_onclick"};
  EXPECT_EQ(EventEntry("onclick", "Button1", "_", functions), "onclick: Button1_onclick()");
  // The separator is part of the name looked up. With "." that is Button1.onclick, which is not in
  // the list, so the bare event name remains.
  EXPECT_EQ(EventEntry("onclick", "Button1", ".", functions), "onclick");
  EXPECT_EQ(EventEntry("onclick", "button1", "_", functions), "onclick");  // exact name only
  EXPECT_EQ(EventOfEntry("onclick: Button1_onclick()"), "onclick");
  EXPECT_EQ(EventOfEntry("onshow"), "onshow");
}

TEST(PropertiesRules, HelpLinksThatMayOpen) {
  TempDir install;
  install.Write("docs/wiki/Button.html", "<p>Button</p>");
  TempDir outside;
  // The file really exists, so its refusal comes from where it lies and not from a failed lookup.
  outside.Write("secret.html", "x");
  const std::string inside = (install.path() / "docs" / "wiki" / "Button.html").string();
  // Schemes are matched without regard to case. A file link must resolve to a place under the
  // install folder: the row with "/../" starts with that folder's path but climbs out of it, and
  // is refused.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://example.org/wiki/Button", true},
      {"HTTP://example.org/", true},
      {"mailto:help@example.org", true},
      {"file://" + inside, true},
      {"file:" + inside, true},
      {"file://" + (outside.path() / "secret.html").string(), false},
      {"file://" + install.str() + "/../" + fs::path(outside.path()).filename().string() + "/secret.html", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org/x", false},
      {"Button.html", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(LinkMayOpen(url, install.str()), allowed) << url;
}

}  // namespace
}  // namespace kestrel::test
