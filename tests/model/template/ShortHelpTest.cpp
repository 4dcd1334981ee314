/*
 * Checks that FillShortHelp puts the given link in place of {_docurl} and turns doubled braces
 * into single ones.
 */
#include <gtest/gtest.h>

#include "model/template/ShortHelp.h"

namespace kestrel {
namespace {

TEST(ShortHelp, FillsTheLinkAndUndoublesBraces) {
  // Text with an unknown field is left whole: in "{other} {_docurl}" even the known field stays
  // unfilled.
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {"See <a href=\"{_docurl}\">the wiki</a>.", "See <a href=\"https://w/x\">the wiki</a>."},
      {"{_docurl} and {_docurl}", "https://w/x and https://w/x"},
      {"An object {{ a: 1 }}", "An object { a: 1 }"},
      {"", ""},
      // Anything else is left as it stands.
      {"{other} {_docurl}", "{other} {_docurl}"},
      {"a stray { brace", "a stray { brace"},
      {"ends with {", "ends with {"},
      {"a } alone", "a } alone"},
  };
  for (const auto& c : cases) EXPECT_EQ(FillShortHelp(c.text, "https://w/x"), c.want) << c.text;
}

}  // namespace
}  // namespace kestrel
