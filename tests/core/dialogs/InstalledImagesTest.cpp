#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>

#include "TestSupport.h"

// The installation's own pictures, rendered by the build, load with the
// toolkit at the sizes their users take them: the toolbox's 16-pixel image
// list, the design grid tile, the start splash, the web-app icon the manifest
// declares as 192x192, the desktop wrapper's default icon and the app's
// default splash.
TEST(InstalledImages, LoadAtTheSizesTheirUsersNeed) {
  wxInitAllImageHandlers();
  struct Case {
    const char* path;
    int width, height;
  } cases[] = {
      {"images/twist-closed.png", 16, 16}, {"images/twist-open.png", 16, 16},
      {"images/designscreen8.png", 8, 8},  {"tarn/images/192.png", 192, 192},
      {"images/splash.png", 480, 280},     {"tarn/images/SplashScreen.png", 512, 512},
      {"tarn/images/512.png", 512, 512},
  };
  for (const auto& c : cases) {
    const auto path = kestrel::test::InstallTree() / c.path;
    // A file of the build, not a link left pointing into the sources.
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << c.path;
    wxImage image;
    ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG)) << c.path;
    EXPECT_EQ(image.GetWidth(), c.width) << c.path;
    EXPECT_EQ(image.GetHeight(), c.height) << c.path;
  }
  wxImage closed(wxString::FromUTF8((kestrel::test::InstallTree() / "images/twist-closed.png").string()));
  wxImage open(wxString::FromUTF8((kestrel::test::InstallTree() / "images/twist-open.png").string()));
  ASSERT_TRUE(closed.HasAlpha() && open.HasAlpha());
  // The grid tile lets the form show through everywhere but its dot.
  wxImage tile(wxString::FromUTF8((kestrel::test::InstallTree() / "images/designscreen8.png").string()));
  EXPECT_GT(tile.GetAlpha(0, 0), 0);
  EXPECT_EQ(tile.GetAlpha(4, 4), 0);
  // Collapsed and expanded twists are different pictures.
  EXPECT_NE(std::string(reinterpret_cast<char*>(closed.GetAlpha()), 256),
            std::string(reinterpret_cast<char*>(open.GetAlpha()), 256));
}
