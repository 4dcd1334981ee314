// The design view in the real web view under Xvfb: the page of a form with
// its widgets, selection by click, a drag with the mouse, and a drop from the
// toolbox. The installation's real jQuery, jQuery Mobile and page bridge
// replace the fixture's placeholders.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include <wx/uiaction.h>
#include <wx/utils.h>

#include "EditorsFixture.h"
#include "WxTestSupport.h"
#include "editors/DesignEditor.h"
#include "editors/DesignWebSkin.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

class DesignViewTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    for (const char* name : {"tarn/library/jquery/jquery.min.js", "tarn/library/jqm14/jquery.mobile.min.css",
                             "tarn/library/jqm14/jquery.mobile.min.js"})
      fs::copy_file(InstallTree() / name, install.path() / name, fs::copy_options::overwrite_existing);
    for (const char* name : {"jsutils/design.js", "images/designscreen8.png"})
      fs::copy_file(DataDir() / name, install.path() / name, fs::copy_options::overwrite_existing);
    controller->refresh();
  }

  DesignEditor* Design() const {
    auto* page = dynamic_cast<TabbedEditor*>(workPanel->PageOf(*form));
    return page ? dynamic_cast<DesignEditor*>(page->View("Design")) : nullptr;
  }

  // Lets the page load until its element map is known.
  bool WaitReady(DesignEditor* d, double seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      PumpEvents(1);
      if (d->PageReady() && d->web()->queued() == 0) return true;
      wxMilliSleep(5);
    }
    return false;
  }

  // The map's left and top of a widget, less the drawn box's margins: the
  // element's own position.
  static std::pair<long, long> MapPos(DesignEditor* d, const std::string& id) {
    const Json& e = (*d->ElementMap())[id];
    return {std::lround(e[0].get<double>() - e[4].get<double>()), std::lround(e[1].get<double>() - e[5].get<double>())};
  }
  // The middle of a widget's drawn box.
  static wxPoint Middle(DesignEditor* d, const std::string& id) {
    const Json& e = (*d->ElementMap())[id];
    return wxPoint(static_cast<int>(e[0].get<double>() + e[2].get<double>() / 2),
                   static_cast<int>(e[1].get<double>() + e[3].get<double>() / 2));
  }

  void Drag(wxWindow* skin, wxPoint from, wxPoint by) {
    // Past the double-click time of an earlier click.
    wxMilliSleep(600);
    wxUIActionSimulator sim;
    sim.MouseMove(skin->ClientToScreen(from));
    PumpEvents(3);
    sim.MouseDown();
    PumpEvents(3);
    for (int i = 1; i <= 8; ++i) {
      sim.MouseMove(skin->ClientToScreen(from + wxPoint(by.x * i / 8, by.y * i / 8)));
      PumpEvents(2);
    }
    sim.MouseUp();
    PumpEvents(5);
  }

  TarnObjectPtr Add(long left, long top) { return controller->AddWidget(Class("Button_jqm14"), left, top); }
};

TEST_F(DesignViewTest, TheFormShowsWithItsWidgetsAndADragMovesOneInModelAndPage) {
  DesignEditor* d = Design();
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->web()->HasWebView());
  EXPECT_EQ(page->GetText("defaultformsize"), "320x568");
  EXPECT_EQ(d->web()->SurfaceSize(), wxSize(324, 572));
  TarnObjectPtr a = Add(20, 20), b = Add(20, 100), c = Add(200, 300);
  ASSERT_TRUE(WaitReady(d));
  EXPECT_NE(fs::path(d->PageFile()).filename().string().find(form->Uuid()), std::string::npos);
  ASSERT_EQ(d->ElementMap()->size(), 3u) << d->ElementMap()->dump();
  for (const auto& w : {a, b, c})
    EXPECT_EQ(MapPos(d, w->Id()), (std::pair<long, long>{w->GetProperty("left").get<long>(),
                                                          w->GetProperty("top").get<long>()}))
        << w->Id();

  // A click selects the widget; the property grid hears it.
  ClickAt(d->skin(), Middle(d, b->Id()));
  EXPECT_EQ(controller->selection, Selection{b});
  ASSERT_EQ(d->_selectors.size(), 1u);
  EXPECT_EQ(frame->Status(2), "x, y: 20, 100");

  // Twice the same drag: the page's margin must not creep into the model.
  for (int round = 1; round <= 2; ++round) {
    Drag(d->skin(), Middle(d, b->Id()), wxPoint(0, 40));
    ASSERT_TRUE(WaitReady(d));
    EXPECT_EQ(b->GetProperty("left"), Json(20)) << round;
    EXPECT_EQ(b->GetProperty("top"), Json(100 + 40 * round)) << round;
    EXPECT_EQ(MapPos(d, b->Id()), (std::pair<long, long>{20, 100 + 40 * round})) << round;
  }
  EXPECT_EQ(controller->selection, Selection{b});
  EXPECT_TRUE(d->is_dirty());
  Screenshot(d, "design-view-selection");
}

TEST_F(DesignViewTest, PercentPositionsSnapAndStayPercent) {
  DesignEditor* d = Design();
  TarnObjectPtr w = Add(0, 0);
  controller->set_property({w}, "left", "10%");
  controller->set_property({w}, "top", 48);
  settings->ide_sizeToGrid = 8;
  controller->refresh();
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(MapPos(d, w->Id()), (std::pair<long, long>{32, 48}));
  ClickAt(d->skin(), Middle(d, w->Id()));
  ASSERT_EQ(controller->selection, Selection{w});
  // 32 + 45 = 77, snapped to 80: a quarter of the form's 320.
  Drag(d->skin(), Middle(d, w->Id()), wxPoint(45, 13));
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(w->GetProperty("left"), Json("25.0%"));
  EXPECT_EQ(w->GetProperty("top"), Json(64)) << "48 + 13 = 61 rounds to 64";
}

TEST_F(DesignViewTest, ToolboxDropsAddAtThePointAndOtherTextsAreIgnored) {
  DesignEditor* d = Design();
  ASSERT_TRUE(WaitReady(d));
  const auto before = form->Children().size();
  EXPECT_FALSE(d->drop_target()->Drop("NoSuchComponent", 10, 10));
  EXPECT_FALSE(d->drop_target()->Drop("Form", 10, 10));
  EXPECT_EQ(form->Children().size(), before);
  ASSERT_TRUE(d->drop_target()->Drop("Button_jqm14", 120, 200));
  ASSERT_EQ(form->Children().size(), before + 1);
  TarnObjectPtr added = form->Children().back();
  EXPECT_EQ(added->GetProperty("left"), Json(120));
  EXPECT_EQ(added->GetProperty("top"), Json(200));
  ASSERT_TRUE(WaitReady(d));
  EXPECT_EQ(MapPos(d, added->Id()), (std::pair<long, long>{120, 200}));
  EXPECT_EQ(controller->selection, Selection{added});
  EXPECT_EQ(d->_selectors.size(), 1u);
}

}  // namespace
}  // namespace kestrel::test
