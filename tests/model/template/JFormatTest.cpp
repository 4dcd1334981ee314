#include "model/template/JFormat.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(JFormat, VarsLayers) {
  TemplateVars vars;
  vars.Set("a", "1").Set("b", 2);
  EXPECT_TRUE(vars.Find("a")->IsText());
  EXPECT_FALSE(vars.Find("c"));
}

}  // namespace
}  // namespace kestrel
