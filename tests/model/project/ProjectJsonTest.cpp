/*
 * Pins down the exact bytes and spellings of project JSON. DumpJson writes a value with sorted or
 * stored key order and a chosen line end, FloatText spells its fractions, and IsUtf8 tells apart
 * the text it refuses. ParseJson goes the other way and is held against the library's own parser,
 * while ToLineFeeds and FromLineFeeds convert line ends in plain text. The tests share no state,
 * so their order does not matter.
 */
#include <gtest/gtest.h>

#include "model/project/ProjectJson.h"
#include "TestSupport.h"

using namespace kestrel;

namespace {
std::filesystem::path Golden(const std::string& name) {
  return test::SourceDir() / "tests/model/project/golden" / name;
}
}  // namespace

// The golden file was made by the writer older project files came from; the
// map is built in an order unlike the sorted one.
TEST(ProjectJson, WritesTheGoldenLayout) {
  Json v = Json::object();
  v["zeta"] = "last";
  // 18446744073709551615 is the largest unsigned 64-bit value. The pairs 1e15 and 1e16, and 0.0001
  // and 1e-5, lie on either side of the change to exponent form.
  v["numbers"] = Json::array({0, -7, 18446744073709551615ull, 1.0, 0.1, -0.0, 1e16, 1e15, 0.0001, 1e-5, 1.5e300});
  v["flags"] = Json::array({true, false, nullptr});
  v["escapes"] = "q\" b\\ n\n r\r t\t ctl\x01 del\x7f \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 /";
  v["children"] = Json::array({Json{{"id", "caf\xc3\xa9"}, {"!type", "Inner"}}});
  v["_under"] = Json::object();
  v["Zeta"] = Json::array();
  v["!type"] = "Sample";
  std::string golden = test::ReadFile(Golden("layout.json"));
  EXPECT_EQ(DumpJson(v, KeyOrder::Sorted, "\n"), golden);
  // Reading the golden file back gives the same bytes again.
  EXPECT_EQ(DumpJson(ParseJson(golden), KeyOrder::Sorted, "\n"), golden);
}

TEST(ProjectJson, KeepsMapOrderWhenAskedAndUsesTheGivenLineEnd) {
  Json v = Json::object();
  v["!type"] = "Form";
  v["_uuid"] = "u";
  v["b"] = Json::array({1});
  v["a"] = Json::object();
  EXPECT_EQ(DumpJson(v, KeyOrder::AsStored, "\r\n"),
            "{\r\n  \"!type\": \"Form\",\r\n  \"_uuid\": \"u\",\r\n  \"b\": [\r\n    1\r\n  ],\r\n  \"a\": {}\r\n}");
  EXPECT_EQ(DumpJson(Json("x"), KeyOrder::Sorted, "\n"), "\"x\"");
  EXPECT_EQ(DumpJson(Json::array(), KeyOrder::Sorted, "\n"), "[]");
}

TEST(ProjectJson, FloatsAsTheOriginalWriterSpelledThem) {
  // Magnitudes from 0.0001 up to just below 1e16 are written out; outside that range the exponent
  // has a sign for large values too and at least two digits, so 1e-5 becomes 1e-05.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {0.5, "0.5"},
      {1.0 / 3, "0.3333333333333333"},
      {123456.789, "123456.789"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1.25e17, "1.25e+17"},
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1e-5, "1e-05"},
      {-2.5e-7, "-2.5e-07"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(FloatText(v), text) << text;
  EXPECT_EQ(FloatText(std::numeric_limits<double>::infinity()), "null");
}

TEST(ProjectJson, RefusesTextThatIsNotUtf8) {
  // In order: a byte that UTF-8 never uses, a lead byte with nothing after it, the surrogate
  // U+D800, an overlong "/", and U+110000, one past the last code point.
  for (const char* bad : {"\xff", "\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"}) {
    EXPECT_FALSE(IsUtf8(bad));
    EXPECT_THROW(DumpJson(Json(std::string(bad))), std::invalid_argument);
  }
  EXPECT_TRUE(IsUtf8("plain \xc3\xa9 \xf0\x9f\x98\x80"));
}

TEST(ProjectJson, LineEnds) {
  EXPECT_EQ(ToLineFeeds("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
  EXPECT_EQ(FromLineFeeds("a\nb\n", "\r\n"), "a\r\nb\r\n");
  EXPECT_EQ(FromLineFeeds("a\nb", "\n"), "a\nb");
}

// The reader gives what the library's own parser gives, record order kept,
// and refuses what it refuses.
TEST(ProjectJson, ReadsAsTheLibraryParserDoes) {
  const std::vector<std::string> good = {
      R"({"b": 1, "a": [true, false, null], "c": {"z": "", "y": {}}, "!type": "Form"})",
      R"({"k": 1, "j": 2, "k": 3})",  // a repeated key: first place, last value
      R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20ac", "\ud83d\ude00", "caf\u00E9 \u0000", "plain é"])",
      R"([0, -0, 12, -7, 9223372036854775807, 9223372036854775808, 18446744073709551616, 1.5, -2.5e-3, 1E5, 0.0])",
      " \r\n\t[ ] ",
      "{}",
      "\"alone\"",
      "3",
      "null",
  };
  for (const auto& text : good) {
    Json expected = Json::parse(text);
    Json got = ParseJson(text);
    EXPECT_EQ(got.dump(), expected.dump()) << text;
    EXPECT_EQ(got.type(), expected.type()) << text;
    if (got.is_array() && got.size() == expected.size()) {
      // Equal dumps do not prove equal types: 12 reads the same whether stored signed or unsigned,
      // so each element's type is compared as well.
      for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].type(), expected[i].type()) << text << " at " << i;
    }
  }
  EXPECT_EQ(ParseJson(good[1]).begin().key(), "k");

  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "01", "1.", "-", "tru", "\"\\x\"", "\"\\ud800\"", "\"a\nb\"",
                          "[1] 2", "{\"a\":1,}", "\"\xff\"", "nul"})
    EXPECT_THROW(ParseJson(bad), Json::exception) << bad;
  // The brackets match, so the text is well formed and its depth, ten past the limit, is the only
  // reason to refuse it.
  std::string deep(MAX_JSON_DEPTH + 10, '['), closing(MAX_JSON_DEPTH + 10, ']');
  EXPECT_THROW(ParseJson(deep + closing), JsonDepthError);
}
