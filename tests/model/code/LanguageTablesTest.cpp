/*
 * Checks the keyword sets, the table that gives each word its spelling, and the reader for call
 * tips. CallTipTest parses a small file it writes itself, while the ShippedCallTips tests read the
 * one in the test data folder. The translator and the build constants outlive a single test, so
 * whoever changes them has to put them back, or later tests see altered texts and paths.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "model/code/LanguageTables.h"
#include "base/TarnBuild.h"
#include "model/host/Host.h"

namespace kestrel {
namespace {

TEST(KeywordSets, HoldTheirWordsSeparatedBySingleBlanks) {
  const std::vector<std::pair<KeywordSet, std::size_t>> sets{
      {VB_KW, 117}, {VB_UKW1, 220}, {VB_UKW2, 282}, {VB_UKW3, 6}, {VB_UKW4, 9}};
  // The index is needed because a set's number must equal its position: VB_KW is 0, VB_UKW4 is 4.
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const auto& [set, count] = sets[i];
    SCOPED_TRACE(set.number);
    EXPECT_EQ(set.number, static_cast<int>(i));
    EXPECT_EQ(KeywordWords(set).size(), count);
    EXPECT_EQ(set.words.back(), ' ');
    EXPECT_EQ(set.words.find("  "), std::string_view::npos);
  }
  EXPECT_EQ(LexerKeywords(VB_UKW4), "window document navigator body element geolocation event json math ");
  // 117 + 220 + 282 + 6 + 9 = 634, so a word added to one set changes its count above and this
  // sum.
  EXPECT_EQ(VB_KW_ALL().size(), 634u);
}

TEST(CaseTable, AnswersTheSpellingOfEveryWord) {
  const auto& table = VB_KW_DICT();
  EXPECT_EQ(table.size(), 627u);
  const std::vector<std::pair<std::string, std::string>> cases{
      {"dim", "Dim"},
      {"tarnversion", "TarnVersion"},
      {".innerhtml", ".innerHTML"},
      {"acceptcharset", "acceptCharset"},
      {"array", "Array"},
      {"math", "Math"},
      {".addcols", ".addCols"},
      {"vbddslashmmslashyy", "vbDDslashMMslashYY"},
  };
  for (const auto& [key, word] : cases) {
    // ASSERT ends the test on a missing key, since at() would throw on it.
    ASSERT_TRUE(table.count(key)) << key;
    EXPECT_EQ(table.at(key), word);
  }
}

// The block keywords are in the table, so a control's language switch can
// respell them over its own copy.
TEST(CaseTable, HoldsEveryJavaScriptBlockKeyword) {
  for (const auto& word : JS_KW()) EXPECT_TRUE(VB_KW_DICT().count(word)) << word;
}

// The brackets show which part of a tip went through the translator: the description after the
// quote, not the signature.
std::string Bracketed(const std::string& text) { return "[" + text + "]"; }

class CallTipTest : public ::testing::Test {
 protected:
  void SetUp() override { SetTranslator(&Bracketed); }
  // Without this reset the brackets would also turn up in the ShippedCallTips tests, which expect
  // plain descriptions.
  void TearDown() override { SetTranslator(nullptr); }
  test::TempDir dir;
};

TEST_F(CallTipTest, ReadsTipsTranslatesDescriptionsAndSkipsOtherLines) {
  auto path = dir.Write("strTable_English.txt",
                        "5 Abs(number) 'Returns the absolute value\n"
                        "1000\n"
                        "1000 NotATip(x) 'other use\n"
                        "0012345 AlsoNotATip\n"
                        "6 left(s, n)\n"
                        "7 LEFT(text, length) 'First characters  \r\n"
                        "8   Mid(text, start[, length])   \n"
                        "9 .Caption 'Text of the control\n"
                        "10 Tick '\n"
                        "11 Größe(x)\n"
                        "\n"
                        "no number here\n"
                        "12\n"
                        "13 \"quoted\" Later(x)\n"
                        "14 Last 'no line end");
  test::LogCapture log;
  CallTipMap tips = LoadCallTips(path.string());
  // Keys are the lower-cased names without their parameters. "left" is in the file twice and the
  // later line wins. Blanks and the carriage return at a line's end are dropped, and the empty
  // description of Tick gets no brackets. 0012345 counts as a number above 1000 despite its
  // leading zeros, so it gives no tip.
  const CallTipMap expected{
      {"abs", "Abs(number) '[Returns the absolute value]"},
      {"left", "LEFT(text, length) '[First characters]"},
      {"mid", "Mid(text, start[, length])"},
      {".caption", ".Caption '[Text of the control]"},
      {"tick", "Tick '"},
      {"größe", "Größe(x)"},
      {"last", "Last '[no line end]"},
  };
  EXPECT_EQ(tips, expected);
  // Unreadable lines are logged with their number; numbered 1000 and up are not.
  EXPECT_TRUE(log.Contains("line 11"));
  EXPECT_TRUE(log.Contains("line 12"));
  EXPECT_TRUE(log.Contains("line 13"));
  EXPECT_TRUE(log.Contains("line 14"));
  EXPECT_FALSE(log.Contains("line 2:"));
  EXPECT_FALSE(log.Contains("line 3:"));
}

TEST_F(CallTipTest, MissingFileGivesNoTipsAndALogRecord) {
  test::LogCapture log;
  EXPECT_TRUE(LoadCallTips((dir.path() / "absent.txt").string()).empty());
  EXPECT_TRUE(log.Contains("Call tips not loaded"));
}

// The words of set 1 that are operators, constants or values, not functions.
bool IsFunctionOfSet1(const std::string& word) {
  static const std::set<std::string> notFunctions{
      "And", "Or", "Not", "Xor", "Imp", "Mod", "in", "is", "True", "False",
      "location", "localStorage", "serverStorage", "sessionStorage",
      "AppBuildStamp", "AppLegalCopyright", "AppTitle", "AppVersion", "BuildCounter",
      "TarnVersion", "TarnCurrentForm"};
  // rfind(prefix, 0) looks at position 0 only, so this drops words that begin with vb or Tristate,
  // in exactly that letter case.
  return !notFunctions.count(word) && word.rfind("vb", 0) != 0 && word.rfind("Tristate", 0) != 0;
}

TEST(ShippedCallTips, CoverEveryFunctionAndReadCleanly) {
  test::LogCapture log(log::Level::Warning);
  CallTipMap tips = LoadCallTips((test::DataDir() / "lang" / "strTable_English.txt").string());
  // front() is evaluated only when the check fails, and then there is at least one line.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  std::size_t functions = 0;
  for (const auto& word : KeywordWords(VB_UKW1)) {
    if (!IsFunctionOfSet1(word)) continue;
    ++functions;
    std::string key = word;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(tips.count(key)) << "no call tip for " << word;
  }
  // Keeps the loop from passing just because it found hardly any functions to check.
  EXPECT_GT(functions, 100u);
  for (const char* statement : {"dim", "redim", "sub", "function", "for", "select", "sleep", "parseint"})
    EXPECT_TRUE(tips.count(statement)) << statement;
}

TEST(ShippedCallTips, AreTheProcessTableReadFromTheInstallation) {
  const BuildConstants saved = TarnBuild::Current();
  BuildConstants constants = saved;
  constants.INSTALL_DIR = test::DataDir().string();
  TarnBuild::OverrideForTest(constants);
  InitLanguageTables();
  // The constants go back before the first check, so a failing ASSERT cannot leave the override in
  // place. The table loaded in between stays.
  TarnBuild::OverrideForTest(saved);
  ASSERT_TRUE(CALLTIPS().count("abs"));
  EXPECT_EQ(CALLTIPS().at("abs"), "Abs(number) 'Returns the absolute value of a number");
  EXPECT_FALSE(CALLTIPS().count("Abs"));
}

}  // namespace
}  // namespace kestrel
