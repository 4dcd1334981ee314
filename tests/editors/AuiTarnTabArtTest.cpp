// The tab art drawn into a memory bitmap: fills, caption placement, the close
// button's pictures and the sizes it reports.
#include <memory>

#include <wx/aui/auibook.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "EditorsFixture.h"
#include "WxTestSupport.h"
#include "editors/AuiTarnTabArt.h"
#include "editors/WorkPanel.h"

namespace kestrel::test {
namespace {

// Each test draws a tab into a bitmap of its own and then reads pixels back, so no tab has to
// appear on the screen.
class AuiTarnTabArtTest : public EditorsTest {
 protected:
  // Holds the picture and what DrawTab reported: the tab's rectangle, the close button's
  // rectangle, which stays empty when no button is drawn, and the width the tab takes up in the
  // row.
  struct Drawn {
    wxImage image;
    wxRect tab, button;
    int extent = 0;
  };
  // One tab drawn at x = 10 into a white bitmap, the tab row 30 pixels high.
  Drawn Draw(wxAuiTabArt& art, const wxString& caption, bool active, int closeState, const wxBitmap& bitmap = {}) {
    // The sizes are handed over before DrawTab, as a notebook does before it draws its tabs.
    art.SetSizingInfo(wxSize(600, 27), 1, frame);
    wxBitmap target(300, 40);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxAuiNotebookPage page;
    page.caption = caption;
    page.active = active;
    if (bitmap.IsOk()) page.bitmap = bitmap;
    Drawn out;
    art.DrawTab(dc, frame, page, wxRect(10, 0, 280, 30), closeState, &out.tab, &out.button, &out.extent);
    // The bitmap must leave the drawing context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    out.image = target.ConvertToImage();
    return out;
  }
  static wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  // The first column, from `from` on, that holds a dark pixel in rows y0..y1.
  static int FirstInk(const wxImage& image, int from, int y0, int y1) {
    // Goes column by column, so the result is the leftmost ink whatever its row. Dark means that
    // all three channels are below 128, and -1 means no such pixel was found.
    for (int x = from; x < image.GetWidth(); ++x)
      for (int y = y0; y <= y1; ++y)
        if (image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128 && image.GetBlue(x, y) < 128) return x;
    return -1;
  }
  // Allows a difference of 3 per channel, because blending a half transparent pixel rounds its
  // values.
  static bool Near(const wxColour& a, const wxColour& b) {
    return std::abs(a.Red() - b.Red()) <= 3 && std::abs(a.Green() - b.Green()) <= 3 &&
           std::abs(a.Blue() - b.Blue()) <= 3;
  }
};

TEST_F(AuiTarnTabArtTest, FlatFillsForActiveAndInactiveTabs) {
  AuiTarnTabArt art;
  for (bool active : {true, false}) {
    Drawn d = Draw(art, "Form1", active, wxAUI_BUTTON_STATE_HIDDEN);
    const wxColour expected = active ? AuiTarnTabArt::ACTIVE : AuiTarnTabArt::INACTIVE;
    // h = 27, r = 11: bands from y + 2 to y + 2r, no gradient.
    EXPECT_EQ(d.tab.height, 27);
    const int y = d.tab.y;
    // The sample column lies 4 pixels into the tab, left of the caption, which starts at 8. The
    // rows are y + 2, y + 8 and y + 22, so the top, the middle and the bottom of the fill are
    // checked.
    for (int row : {y + 2, y + 8, y + 2 * 11})
      EXPECT_EQ(At(d.image, d.tab.x + 4, row), expected) << (active ? "active" : "inactive") << " row " << row;
    // Compares the upper left with the lower right of the tab, which a gradient in either
    // direction would make different.
    EXPECT_EQ(At(d.image, d.tab.x + 4, y + 2), At(d.image, d.tab.x + d.tab.width - 3, y + 2 * 11));
  }
}

TEST_F(AuiTarnTabArtTest, CaptionStartsAfterTheImage) {
  AuiTarnTabArt art;
  // The caption's first ink sits a glyph's side bearing after its start.
  Drawn plain = Draw(art, "|||", false, wxAUI_BUTTON_STATE_HIDDEN);
  // Starts 2 pixels inside the tab to miss its border. The bars of "|||" are upright strokes, so
  // their left edge is easy to find.
  const int plainInk = FirstInk(plain.image, plain.tab.x + 2, plain.tab.y + 8, plain.tab.y + 20);
  // The tab starts at x = 10 and its caption 8 further on, so the first ink is expected from 18 to
  // 21.
  EXPECT_GE(plainInk, 10 + 8);
  EXPECT_LE(plainInk, 10 + 8 + 3);
  // A form's 16-pixel tab image: drawn whole at 8, centred in the tab's
  // height, the caption at 8 + 16 + 3.
  const wxImage form = InstalledPicture("toolbox/Form.png");
  ASSERT_EQ(form.GetSize(), wxSize(16, 16));
  Drawn imaged = Draw(art, "|||", false, wxAUI_BUTTON_STATE_HIDDEN, wxBitmap(form));
  // With a tab height of 27 this is (27 - 6 - 16) / 2 = 2 in whole numbers, so the picture starts
  // 4 pixels below the tab's top.
  const int top = imaged.tab.y + 2 + (imaged.tab.height - 6 - 16) / 2;
  EXPECT_TRUE(Shows(imaged.image, {10 + 8, top}, form, AuiTarnTabArt::INACTIVE, 3));
  // The column just left of the picture must still be plain fill, which proves that the picture
  // starts no earlier than 8.
  for (int y = top; y < top + 16; ++y) EXPECT_EQ(At(imaged.image, 10 + 7, y), AuiTarnTabArt::INACTIVE) << y;
  // The search starts at x = 34, past the picture. Both captions are the same, so the side bearing
  // cancels out and the difference is exactly 16 + 3 = 19.
  EXPECT_EQ(FirstInk(imaged.image, 10 + 8 + 16, imaged.tab.y + 8, imaged.tab.y + 20) - plainInk, 16 + 3);
  // The tab grows by the same 19 pixels, so the next tab moves along with it.
  EXPECT_EQ(imaged.extent - plain.extent, 16 + 3);
  // An empty caption is still laid out with the height of "Xj".
  Drawn empty = Draw(art, "", true, wxAUI_BUTTON_STATE_HIDDEN);
  EXPECT_EQ(empty.tab.height, plain.tab.height);
}

TEST_F(AuiTarnTabArtTest, CloseButtonOnlyWhenShownWithItsStatePictures) {
  AuiTarnTabArt art;
  Drawn hidden = Draw(art, "Form1", false, wxAUI_BUTTON_STATE_HIDDEN);
  EXPECT_TRUE(hidden.button.IsEmpty());
  const wxImage normal = Installed("close10.png").ConvertToImage();
  const wxImage hover = Installed("close10-hover.png").ConvertToImage();
  const wxImage pressed = Installed("close10-pressed.png").ConvertToImage();
  ASSERT_EQ(normal.GetWidth(), 10);

  // The most opaque pixel of a picture and the colour it gives on the active fill.
  auto opaque = [](const wxImage& image) {
    wxPoint best;
    for (int x = 0; x < image.GetWidth(); ++x)
      for (int y = 0; y < image.GetHeight(); ++y)
        if (image.HasAlpha() && image.GetAlpha(x, y) > image.GetAlpha(best.x, best.y)) best = wxPoint(x, y);
    return best;
  };
  auto onFill = [](const wxImage& image, wxPoint p) { return Over(image, p.x, p.y, AuiTarnTabArt::ACTIVE); };
  // The pressed picture is expected one pixel further right and down than the other two.
  const struct {
    int state;
    const wxImage* picture;
    int shift;
  } cases[] = {{wxAUI_BUTTON_STATE_NORMAL, &normal, 0},
               {wxAUI_BUTTON_STATE_HOVER, &hover, 0},
               {wxAUI_BUTTON_STATE_PRESSED, &pressed, 1}};
  for (const auto& c : cases) {
    Drawn d = Draw(art, "Form1", true, c.state);
    ASSERT_FALSE(d.button.IsEmpty());
    EXPECT_EQ(d.button.width, 10);
    // The button's rectangle is as high as the whole tab, not just as the picture, and ends one
    // pixel before the tab's right edge.
    EXPECT_EQ(d.button.height, d.tab.height);
    EXPECT_EQ(d.button.x, d.tab.x + d.tab.width - 10 - 1);
    const wxPoint p = opaque(*c.picture);
    // The picture is expected at the top left corner of the button's rectangle, so a pixel of the
    // picture is found by adding its own position and the shift.
    const wxPoint at = d.button.GetTopLeft() + p + wxPoint(c.shift, c.shift);
    EXPECT_TRUE(Near(At(d.image, at.x, at.y), onFill(*c.picture, p))) << "state " << c.state;
  }
  // Shows that the normal and hover pictures give different colours. If they did not, the loop
  // above could not tell them apart.
  EXPECT_FALSE(Near(onFill(normal, opaque(normal)), onFill(hover, opaque(hover))));
}

TEST_F(AuiTarnTabArtTest, SizesIndentAndClone) {
  AuiTarnTabArt art;
  wxAuiGenericTabArt plain;
  // The plain art serves as the yardstick, so the check holds for whatever height this font has on
  // the machine. Only the 6 extra pixels are fixed.
  plain.SetMeasuringFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
  wxAuiNotebookPageArray pages;
  wxAuiNotebookPage page;
  page.caption = "Form1";
  pages.Add(page);
  EXPECT_EQ(art.GetBestTabCtrlSize(frame, pages, wxSize(16, 16)),
            plain.GetBestTabCtrlSize(frame, pages, wxSize(16, 16)) + 6);
  EXPECT_EQ(art.GetIndentSize(), 0);
  // The clone draws as the original does.
  std::unique_ptr<wxAuiTabArt> clone(art.Clone());
  ASSERT_TRUE(dynamic_cast<AuiTarnTabArt*>(clone.get()));
  Drawn a = Draw(art, "Form1", false, wxAUI_BUTTON_STATE_HIDDEN);
  Drawn b = Draw(*clone, "Form1", false, wxAUI_BUTTON_STATE_HIDDEN);
  EXPECT_EQ(a.tab, b.tab);
  EXPECT_EQ(At(b.image, b.tab.x + 4, b.tab.y + 4), AuiTarnTabArt::INACTIVE);
}

TEST_F(AuiTarnTabArtTest, LongCaptionsAreChopped) {
  wxBitmap target(10, 10);
  wxMemoryDC dc(target);
  dc.SetFont(wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
  EXPECT_EQ(AuiTarnTabArt::ChopText(dc, "Form1", 500), "Form1");
  // The width allowed is measured from the expected answer itself, so the result does not depend
  // on the font's real widths.
  const wxString chopped = AuiTarnTabArt::ChopText(dc, "AVeryLongFormName", dc.GetTextExtent("AVery...").x);
  EXPECT_EQ(chopped, "AVery...");
  // Even the dots do not fit into one pixel, but they are returned all the same and never an empty
  // text.
  EXPECT_EQ(AuiTarnTabArt::ChopText(dc, "Form1", 1), "...");
}

TEST_F(AuiTarnTabArtTest, TheWorkPanelsTabsUseIt) {
  wxAuiTabCtrl* ctrl = nullptr;
  int at = 0;
  // Finds the tab control that holds page 0, which is where the notebook keeps the art object in
  // use.
  ASSERT_TRUE(workPanel->nb->FindTab(workPanel->nb->GetPage(0), &ctrl, &at));
  EXPECT_TRUE(dynamic_cast<AuiTarnTabArt*>(ctrl->GetArtProvider()));
  wxWindow* row = nullptr;
  EXPECT_EQ(TabRect(0, &row).x, 0) << "the first tab starts at the left edge";
}

}  // namespace
}  // namespace kestrel::test
