// The window-free rules of the code views.
#include <gtest/gtest.h>

#include "editors/CodeEditorText.h"

namespace kestrel::codetext {
namespace {

// Both commands start from the same text in each case, so uncommenting is tested on its own and
// not only as the reverse of commenting.
TEST(CodeEditorText, CommentAndUncommentLines) {
  struct Case {
    const char* language;
    const char* text;
    const char* commented;
    const char* uncommented;  // of `text`
  } cases[] = {
      {"BASIC", "a = 1\n\n  b = 2", "'a = 1\n'\n'  b = 2", "a = 1\n\n  b = 2"},
      {"JavaScript", "    x();", "//    x();", "    x();"},
      {"JavaScript", "    // x();", "//    // x();", "     x();"},  // the space after the marker stays
      {"JavaScript", "", "//", ""},
      {"JavaScript", "x(); // note", "//x(); // note", "x(); // note"},
      {"BASIC", "'a\n  'b\nc", "''a\n'  'b\n'c", "a\n  b\nc"},
      {"PHP", "//x", "////x", "x"},
  };
  for (const auto& c : cases) {
    const std::string marker = CommentMarker(c.language);
    // Commenting puts the marker in column 0 of every line, before the indentation and on empty
    // lines too.
    EXPECT_EQ(CommentLines(c.text, marker), c.commented) << c.text;
    // Uncommenting looks for the marker behind the indentation and keeps that: "  'b" becomes "
    // b". A marker after code, as in "x(); // note", is not touched.
    EXPECT_EQ(UncommentLines(c.text, marker), c.uncommented) << c.text;
  }
  // Only one marker goes per command.
  EXPECT_EQ(UncommentLines("''a", "'"), "'a");
}

TEST(CodeEditorText, HandlerRequestsStubsAndMatches) {
  EXPECT_TRUE(IsHandlerRequest("B_E()", "B", "E"));
  EXPECT_TRUE(IsHandlerRequest("B.E()", "B", "E"));
  // The parentheses are part of a request. Without them the value is ordinary code and must create
  // no stub.
  EXPECT_FALSE(IsHandlerRequest("B_E", "B", "E"));
  EXPECT_FALSE(IsHandlerRequest("C_E()", "B", "E"));
  EXPECT_FALSE(IsHandlerRequest("B_EE()", "B", "E"));

  EXPECT_TRUE(SignatureMatches("B.E", "B.E()"));
  // Case and parameters do not count in a match, but the name must end at the parenthesis, so
  // "B_E" is not found in "B_Ex()".
  EXPECT_TRUE(SignatureMatches("b_e", "B_E(x, y)"));
  EXPECT_FALSE(SignatureMatches("B_E", "B_Ex()"));

  EXPECT_EQ(StubName("Shop_onload", "Shop", "BASIC"), "window_onload");
  EXPECT_EQ(StubName("Shop_onload", "Shop", "JavaScript"), "window.onload");
  EXPECT_EQ(StubName("Shop", "Shop", "BASIC"), "window");
  // Only a leading page id becomes "window". In JavaScript each underscore turns into a full stop,
  // including one inside an id.
  EXPECT_EQ(StubName("My_btn_onclick", "Shop", "JavaScript"), "My.btn.onclick");
  EXPECT_EQ(HandlerStub("B_E", {}, "BASIC"), "\nFunction B_E()\n  \nEnd Function\n");
  EXPECT_EQ(HandlerStub("B.E", {"a", "b"}, "JavaScript"), "\nB.E=function(a, b){\n  \n}\n");
}

TEST(CodeEditorText, LineEntriesAndEslintRules) {
  EXPECT_EQ(ParseLineNumber("1"), 1);
  EXPECT_EQ(ParseLineNumber("0"), 0);
  // Twenty nines exceed a 64-bit integer. The entry still counts as a number and gives a large
  // line, while value_or makes a refusal fail the test.
  EXPECT_GT(ParseLineNumber("99999999999999999999").value_or(0), 1000000);
  for (const char* bad : {"", "-3", "2.5", "x", " 1", "+1"}) EXPECT_FALSE(ParseLineNumber(bad)) << bad;

  std::string error;
  EXPECT_EQ(EslintConfig("", &error), Json(nullptr));
  // No rules is a valid result that holds a JSON null. It differs from the empty optional returned
  // for text that is not JSON.
  EXPECT_EQ(EslintConfig("{}", &error), Json(nullptr));
  EXPECT_EQ(EslintConfig(R"(["semi"])", &error), (Json{{"overrideConfig", {{"rules", Json::array({"semi"})}}}}));
  EXPECT_EQ(EslintConfig(R"({"semi": "error"})", &error)->dump(), R"({"overrideConfig":{"rules":{"semi":"error"}}})");
  EXPECT_FALSE(EslintConfig("{semi:", &error));
  EXPECT_FALSE(error.empty());
}

TEST(CodeEditorText, FirstCharactersCountCharactersNotBytes) {
  EXPECT_EQ(FirstChars(std::string(10001, 'x'), 10000), std::string(10000, 'x'));
  EXPECT_EQ(FirstChars("abc", 10000), "abc");
  // Each of these three letters takes two bytes in UTF-8, so two characters are four bytes.
  // Cutting by bytes would keep just one letter.
  EXPECT_EQ(FirstChars("\xc3\xa4\xc3\xb6\xc3\xbc", 2), "\xc3\xa4\xc3\xb6");
  EXPECT_EQ(FirstChars("ab", 0), "");
}

TEST(CodeEditorText, FileKindsByTheirLastExtensionAsWritten) {
  EXPECT_TRUE(IsPreviewImage("images/pic.png"));
  EXPECT_FALSE(IsPreviewImage("pic.PNG"));
  EXPECT_FALSE(IsPreviewImage("pic.png.txt"));
  EXPECT_FALSE(IsPreviewImage(""));
  EXPECT_TRUE(IsDroppableText("/tmp/a.jsonp"));
  EXPECT_FALSE(IsDroppableText("/tmp/style.css"));
  // The dot belongs to the folder, so the file has no extension. Only the part after the last
  // slash may be searched.
  EXPECT_FALSE(IsDroppableText("/tmp.d/README"));
}

}  // namespace
}  // namespace kestrel::codetext
