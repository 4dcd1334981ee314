// Frames, grab handles, moves, resizes, grid rounding and percent texts of
// the design view, without a display.
#include <gtest/gtest.h>

#include "editors/DesignGeometry.h"
#include "model/object/PaletteClass.h"
#include "model/object/TarnObject.h"

namespace kestrel::design {
namespace {

// The 108x48 frame covers x 16 to 123 and y 26 to 73; one pixel further out gives -1. Handles
// count clockwise from the top left corner, 1 to 8, and 0 is the inside. The grab band is 7 pixels
// deep: x 22 is still corner 1 while 23 belongs to the top side, and x 117 (124 - 7) starts corner
// 3.
TEST(DesignGeometry, GrabHandlesOfAResizableFrame) {
  // Element 100x40 at (20, 30): frame (16, 26) 108x48.
  Selector s(nullptr, "B", {20, 30, 100, 40}, 324, 484, true);
  EXPECT_EQ(s.frame, (Rect{16, 26, 108, 48}));
  struct Case {
    long x, y;
    int handle;
  } cases[] = {{15, 30, -1}, {16, 26, 1},   {22, 32, 1},  {23, 32, 2}, {70, 26, 2}, {116, 26, 2},
               {117, 26, 3}, {123, 50, 4},  {123, 73, 5}, {70, 73, 6}, {16, 73, 7}, {16, 50, 8},
               {70, 50, 0},  {124, 50, -1}, {70, 74, -1}, {22, 67, 7}, {22, 66, 8}};
  for (const auto& c : cases) EXPECT_EQ(s.get_grab_handle(c.x, c.y), c.handle) << c.x << "," << c.y;
  EXPECT_EQ(s.get_grab_handle(16, 26, true), 0) << "no_resize";
  Selector fixed(nullptr, "L", {20, 30, 100, 40}, 324, 484, false);
  // Without resizing the border is 1 pixel wide instead of 4: 20 - 1, 30 - 1, 100 + 2 and 40 + 2.
  // Its corner yields 0, as the inside does.
  EXPECT_EQ(fixed.frame, (Rect{19, 29, 102, 42}));
  EXPECT_EQ(fixed.get_grab_handle(19, 29), 0);
}

TEST(DesignGeometry, MovesStayOnTheSurfaceAndShowThroughThePage) {
  std::vector<std::string> calls;
  Selector s([&](const std::string& c) { calls.push_back(c); }, "a\"b", {20, 30, 100, 40}, 324, 484, true);
  s.move(-50, -50);
  EXPECT_EQ(s.element_rect, (Rect{0, 0, 100, 40}));
  s.move(1000, 1000);
  // The limits are 324 - 100 = 224 and 484 - 40 = 444, so the element keeps its size at the edge.
  EXPECT_EQ(s.element_rect, (Rect{224, 444, 100, 40})) << "the right edge stops at the web view's width";
  EXPECT_EQ(s.frame, (Rect{16, 26, 108, 48})) << "the frame stays as it was made";
  ASSERT_EQ(calls.size(), 2u);
  // The id is written as an escaped script string, so its quote cannot close the argument early;
  // the last argument, true, marks a move.
  EXPECT_EQ(calls[1], "Tarn.designEditor.setFrameRect(\"a\\\"b\", [224, 444, 100, 40], true)");

  Selector wide(nullptr, "W", {0, 0, 400, 10}, 324, 484, true);
  wide.move(5, 0);
  // The two limits conflict here: 324 - 400 = -76 lies below zero, and the right limit wins.
  EXPECT_EQ(wide.element_rect.left, -76) << "an element wider than the surface goes negative";
}

TEST(DesignGeometry, ResizesKeepTheMinimumSizeAndTheBounds) {
  // Dragging a left or top side keeps the opposite edge in place. Handle 1 by 200 stops at 120 - 5
  // = 115 and 70 - 5 = 65, the minimum size being 5; by -100 it stops at 0 and the width grows to
  // 120. Handle 4 stops at 324 - 20 = 304 wide. A side handle ignores the other axis, as the 99
  // for handle 8 shows.
  struct Case {
    int handle;
    long dx, dy;
    Rect want;
  } cases[] = {
      {5, 10, 10, {20, 30, 110, 50}},   {5, -200, -200, {20, 30, 5, 5}}, {1, -100, -100, {0, 0, 120, 70}},
      {1, 200, 200, {115, 65, 5, 5}},   {2, 50, -10, {20, 20, 100, 50}}, {4, 1000, 1000, {20, 30, 304, 40}},
      {6, 0, 1000, {20, 30, 100, 454}}, {8, -5, 99, {15, 30, 105, 40}},  {7, 3, 3, {23, 30, 97, 43}},
      {3, 3, 3, {20, 33, 103, 37}},
  };
  for (const auto& c : cases) {
    std::string call;
    // A new selector per row makes the deltas apply to the same starting rectangle.
    Selector s([&](const std::string& t) { call = t; }, "B", {20, 30, 100, 40}, 324, 484, true);
    s.resize(c.dx, c.dy, c.handle);
    EXPECT_EQ(s.element_rect, c.want) << "handle " << c.handle;
    EXPECT_EQ(call.find(", true)"), std::string::npos) << "a resize has no third argument";
  }
}

TEST(DesignGeometry, HandlesThatChangeWidthAndHeight) {
  for (int h = 0; h <= 8; ++h) {
    EXPECT_EQ(ChangesWidth(h), h == 1 || h == 3 || h == 4 || h == 5 || h == 7 || h == 8) << h;
    EXPECT_EQ(ChangesHeight(h), h == 1 || h == 2 || h == 3 || h == 5 || h == 6 || h == 7) << h;
  }
}

TEST(DesignGeometry, GridRounding) {
  struct Case {
    long value, step, want;
  } cases[] = {{12, 8, 16}, {11, 8, 8}, {4, 8, 8},   {3, 8, 0},   {16, 8, 16},
               {11, 1, 11}, {-3, 8, 0}, {-5, 8, -8}, {48, 8, 48}, {46, 8, 48}};
  // Rounds to the nearest multiple, with positive halves going up: 12 / 8 = 1.5 gives 16, 11 gives
  // 8, and -5 gives -8.
  for (const auto& c : cases) EXPECT_EQ(Snap(c.value, c.step), c.want) << c.value << " step " << c.step;
  // A top-handle resize ending 50 high stores s(s(50) - 2).
  EXPECT_EQ(Snap(Snap(50, 1) - 2, 1), 48);
  // 50 rounds to 48, less 2 is 46, which rounds back to 48.
  EXPECT_EQ(Snap(Snap(50, 8) - 2, 8), 48);
}

TEST(DesignGeometry, PercentTextsAsTheFilesWriteThem) {
  EXPECT_EQ(PercentText(80, 320), "25.0%");
  // The quotient is formed before the factor 100 is applied, so the rounding error of the double
  // shows in the text.
  EXPECT_EQ(PercentText(7, 100), "7.000000000000001%");
  EXPECT_EQ(PercentText(160, 320), "50.0%");
  EXPECT_EQ(PercentText(1, 3), "33.33333333333333%");
  EXPECT_TRUE(IsPercent(Json("10%")));
  EXPECT_FALSE(IsPercent(Json("10")));
  EXPECT_FALSE(IsPercent(Json(10)));
}

TEST(DesignGeometry, WholeNumbersAndFormSizes) {
  EXPECT_EQ(WholeNumber(Json(320)), 320);
  EXPECT_EQ(WholeNumber(Json("480")), 480);
  EXPECT_EQ(WholeNumber(Json(" -4 ")), -4);
  EXPECT_EQ(WholeNumber(Json(300.0)), 300);
  for (const Json& no : {Json("100%"), Json("auto"), Json(""), Json(nullptr), Json(12.5), Json("12px")})
    EXPECT_FALSE(WholeNumber(no)) << no.dump();
  EXPECT_EQ(DefaultFormSize("320x480xR"), (std::pair<long, long>{320, 480}));
  EXPECT_EQ(DefaultFormSize("768x1024"), (std::pair<long, long>{768, 1024}));
}

TEST(DesignGeometry, ScriptLiteralsCannotEndTheScript) {
  EXPECT_EQ(JsString("Button1"), "\"Button1\"");
  EXPECT_EQ(JsString("a'b\"c\\"), "\"a'b\\\"c\\\\\"");
  // The slash after < is escaped, which a script reads as the same text but an HTML parser does
  // not take as an end tag.
  EXPECT_EQ(JsString("x</script><script>alert(1)"), "\"x<\\/script><script>alert(1)\"");
  EXPECT_EQ(JsValue(Json::array({Json::array({"B", true})})), "[[\"B\",true]]");
}

TEST(DesignGeometry, SurfaceOfAFormFromThePageSizeAndItsDesignSize) {
  Palette pal = Palette::WithBuiltins();
  auto form = TarnObject::Create(pal.Find("TarnForm"));
  EXPECT_EQ(SurfaceSize(*form, "320x480xR"), (std::pair<long, long>{324, 484}));
  form->StoreValue("designWidth", 0);
  form->StoreValue("designHeight", "");
  EXPECT_EQ(SurfaceSize(*form, "320x480"), (std::pair<long, long>{324, 484})) << "0 and empty are not set";
  form->StoreValue("designWidth", 400);
  form->StoreValue("designHeight", "600");
  // Each side is the design size plus 4, and a number given as text counts too.
  EXPECT_EQ(SurfaceSize(*form, "320x480"), (std::pair<long, long>{404, 604}));
  EXPECT_EQ(DesignSize(*form, "320x480"), (std::pair<long, long>{400, 600}));
}

}  // namespace
}  // namespace kestrel::design
