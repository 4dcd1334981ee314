#include <gtest/gtest.h>
#include <wx/image.h>

#include "TestSupport.h"

// The installation's own pictures load with the toolkit at the sizes their
// users take them: the toolbox's 16-pixel image list, the design grid tile,
// the web-app icon the manifest declares as 192x192.
TEST(InstalledImages, LoadAtTheSizesTheirUsersNeed) {
  wxInitAllImageHandlers();
  struct Case {
    const char* path;
    int width, height;
  } cases[] = {
      {"images/twist-closed.png", 16, 16}, {"images/twist-open.png", 16, 16},
      {"images/designscreen8.png", 8, 8},  {"tarn/images/192.png", 192, 192},
      {"tarn/images/SplashScreen.png", 0, 0},
  };
  for (const auto& c : cases) {
    wxImage image;
    ASSERT_TRUE(image.LoadFile(wxString::FromUTF8((kestrel::test::DataDir() / c.path).string()), wxBITMAP_TYPE_PNG))
        << c.path;
    if (c.width) {
      EXPECT_EQ(image.GetWidth(), c.width) << c.path;
      EXPECT_EQ(image.GetHeight(), c.height) << c.path;
    }
  }
  wxImage closed(wxString::FromUTF8((kestrel::test::DataDir() / "images/twist-closed.png").string()));
  wxImage open(wxString::FromUTF8((kestrel::test::DataDir() / "images/twist-open.png").string()));
  ASSERT_TRUE(closed.HasAlpha() && open.HasAlpha());
  // The grid tile lets the form show through everywhere but its dot.
  wxImage tile(wxString::FromUTF8((kestrel::test::DataDir() / "images/designscreen8.png").string()));
  EXPECT_GT(tile.GetAlpha(0, 0), 0);
  EXPECT_EQ(tile.GetAlpha(4, 4), 0);
  // Collapsed and expanded twists are different pictures.
  EXPECT_NE(std::string(reinterpret_cast<char*>(closed.GetAlpha()), 256),
            std::string(reinterpret_cast<char*>(open.GetAlpha()), 256));
}
