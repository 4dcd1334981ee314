// The controller's state: palette, toolbox categories and icons, recent
// files, interface languages, cursors and the accelerator switch.
#include <stdexcept>

#include <wx/accel.h>
#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include "ControllerFixture.h"
#include "WxTestSupport.h"

namespace kestrel::test {
namespace {

class StateTest : public ControllerTest {};

// Keeps only the class names of a category; the other half of an entry is the index of its icon in
// the tool images.
std::vector<std::string> Names(const ToolCategory& c) {
  std::vector<std::string> out;
  for (const auto& e : c.entries) out.push_back(e.first);
  return out;
}

TEST_F(StateTest, PaletteChoicesAndToolboxCategoriesComeFromTheToolbox) {
  // Set up before the controller, because missing art is reported while the toolbox is being
  // built.
  LogCapture capture(log::Level::Error);
  Make();
  ASSERT_TRUE(Class("Button_bs4"));
  EXPECT_TRUE(controller->GetMetapalette().contains("libraries"));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(controller->GetLanguages(), (Pairs{{"BASIC", "BASIC"}, {"JavaScript", "JavaScript"}}));
  ASSERT_FALSE(controller->GetFormSizes().empty());
  EXPECT_EQ(controller->GetFormSizes().front(), (std::pair<std::string, std::string>{"Phone (320x568)", "320x568"}));

  // Widget level only: categories in order of first appearance, entries by display name.
  ASSERT_EQ(controller->GetTools().size(), 2u);
  EXPECT_EQ(controller->GetTools()[0].name, "Bootstrap");
  // Alert_bs4 is listed in this category and in the next one, so one class can appear more than
  // once in the toolbox.
  EXPECT_EQ(Names(controller->GetTools()[0]), (std::vector<std::string>{"Alert_bs4", "Button_bs4"}));
  EXPECT_EQ(controller->GetTools()[1].name, "Common");
  EXPECT_EQ(Names(controller->GetTools()[1]), (std::vector<std::string>{"Alert_bs4", "Container"}));

  // The twists first, then one image per entry and category; the bs4 button's
  // 64-pixel icon scaled to 16.
  EXPECT_EQ(controller->ToolImageClosed(), 0);
  EXPECT_EQ(controller->ToolImageOpen(), 1);
  // Two twists and four entries make six. Alert_bs4 has a place in each of its categories even
  // though its art is missing.
  EXPECT_EQ(controller->GetToolImages()->GetImageCount(), 6);
  wxImage source = InstalledPicture(BUTTON_ICON);
  ASSERT_EQ(source.GetWidth(), 64);
  // The expected picture is scaled with high quality because the comparison is between pictures,
  // and another method would give other pixels.
  const wxImage scaled = source.Rescale(16, 16, wxIMAGE_QUALITY_HIGH);
  // The second entry of the first category is Button_bs4, the one whose art is known.
  const wxBitmap icon = controller->GetToolImages()->GetBitmap(controller->GetTools()[0].entries[1].second);
  EXPECT_EQ(icon.GetSize(), wxSize(16, 16));
  EXPECT_TRUE(SamePicture(icon, wxBitmap(scaled)));
  EXPECT_TRUE(SamePicture(controller->GetToolImages()->GetBitmap(controller->ToolImageClosed()),
                          wxBitmap(InstalledPicture("images/twist-closed.png"))));
  EXPECT_TRUE(capture.Contains("Missing _art: Alert_bs4"));

  // A rebuild for other levels appends images and keeps the old ones.
  controller->BuildTools({TarnLoader::PAL_JQUERY14});
  ASSERT_EQ(controller->GetTools().size(), 1u);
  EXPECT_EQ(controller->GetTools()[0].name, "jQuery Mobile");
  // The one image of the new category comes after the six from before, so indexes handed out
  // earlier keep their meaning.
  EXPECT_EQ(controller->GetToolImages()->GetImageCount(), 7);
}

TEST_F(StateTest, ArtProviderAnswersOnlyPaletteEntries) {
  Make();
  // A class name serves as the art id, and the picture comes back scaled to the size asked for.
  wxBitmap b = wxArtProvider::GetBitmap("Button_bs4", wxART_OTHER, wxSize(24, 24));
  ASSERT_TRUE(b.IsOk());
  EXPECT_EQ(b.GetWidth(), 24);
  LogCapture capture(log::Level::Error);
  // The class is in the palette but its art is missing, so the bitmap is invalid and the gap is
  // logged.
  EXPECT_FALSE(wxArtProvider::GetBitmap("Alert_bs4", wxART_OTHER, wxSize(20, 20)).IsOk());
  EXPECT_TRUE(capture.Contains("Missing _art: Alert_bs4"));
  // An id that is no palette entry has to be passed on, or the stock icons of wxWidgets would
  // vanish from the program.
  EXPECT_TRUE(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)).IsOk())
      << "the next provider answers";
}

TEST_F(StateTest, RecentFilesKeepTheirIdsAndMoveToTheEnd) {
  // Set before Make, because the controller takes over the stored list while it is being built.
  settings->recentFiles = {"/p/a.project", "/p/b.project"};
  Make();
  ASSERT_EQ(controller->GetRecentFiles().size(), 2u);
  const int idA = controller->GetRecentFiles()[0].second;
  EXPECT_NE(idA, controller->GetRecentFiles()[1].second);
  // A path already known moves to the end and keeps its id, so the id stays tied to the path and
  // not to the position.
  controller->UpdateRecentFiles("/p/a.project");
  EXPECT_EQ(controller->GetRecentFiles().back(), (std::pair<std::string, int>{"/p/a.project", idA}));
  controller->UpdateRecentFiles("/P/a.project");  // another spelling is another entry
  EXPECT_EQ(controller->GetRecentFiles().size(), 3u);
  controller->RemoveRecentFile("/p/a.project");
  ASSERT_EQ(controller->GetRecentFiles().size(), 2u);
  EXPECT_EQ(controller->GetRecentFiles()[0].first, "/p/b.project");
}

TEST(RecentPathTest, DriveLettersAreRepairedOnWindowsOnly) {
  // A row is a stored path, the platform flag and the path expected back. On Windows, "C:folder"
  // lacks the separator after the drive and becomes "C:\\folder"; a path that has it and a bare
  // "C:" stay as they are. Elsewhere a colon is an ordinary character and nothing is changed.
  struct Row {
    std::string stored;
    bool windows;
    std::string read;
  } rows[] = {
      {"C:folder\\a.project", true, "C:\\folder\\a.project"},
      {"C:\\folder\\a.project", true, "C:\\folder\\a.project"},
      {"C:", true, "C:"},
      {"C:folder\\a.project", false, "C:folder\\a.project"},
      {"/home/u:x/a.project", false, "/home/u:x/a.project"},
  };
  // The platform is passed in as an argument, so the Windows rows run on any system.
  for (const auto& r : rows) EXPECT_EQ(IDEController::RepairDrivePath(r.stored, r.windows), r.read) << r.stored;
}

TEST_F(StateTest, InterfaceLanguagesComeFromTheLocaleFolders) {
  Make();
  // A language without a proper name is still listed, under its own code, as xx is here.
  const std::map<std::string, std::string> expected = {
      {"en", "English"}, {"fr", "Français (fixture)"}, {"xx", "xx"}};  // de has no folder; bad rows are ignored
  EXPECT_EQ(controller->GetUiLanguages(), expected);
}

TEST_F(StateTest, AcceleratorsTakenTwiceComeBackOnce) {
  Make();
  wxAcceleratorEntry entries[1];
  entries[0].Set(wxACCEL_CTRL, 'S', wxID_SAVE);
  frame->SetAcceleratorTable(wxAcceleratorTable(1, entries));
  controller->toggle_accelerators(false);
  // The second switch-off must not store the now empty table over the one held from the first, or
  // switching on again would bring back nothing.
  controller->toggle_accelerators(false);
  EXPECT_TRUE(controller->accelerators_disabled());
  EXPECT_FALSE(frame->GetAcceleratorTable()->IsOk());
  controller->toggle_accelerators(true);
  EXPECT_FALSE(controller->accelerators_disabled());
  EXPECT_TRUE(frame->GetAcceleratorTable()->IsOk()) << "the table held first is back";
  // Switching on when already on must leave the table in place.
  controller->toggle_accelerators(true);
  EXPECT_TRUE(frame->GetAcceleratorTable()->IsOk());
}

TEST_F(StateTest, BusyCursorEndsAlsoWhenTheCommandFails) {
  // The 7 shows two things at once: the cursor was busy while the command ran, and the command's
  // result is handed back.
  EXPECT_EQ(busy_cursor([] { return wxIsBusy() ? 7 : 0; }), 7);
  EXPECT_FALSE(wxIsBusy());
  // The return type is spelled out because a lambda that only throws would otherwise be deduced as
  // returning void.
  EXPECT_THROW(busy_cursor([]() -> int { throw std::runtime_error("failed"); }), std::runtime_error);
  EXPECT_FALSE(wxIsBusy());
}

}  // namespace
}  // namespace kestrel::test
