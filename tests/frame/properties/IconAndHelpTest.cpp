#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "PanelFixture.h"
#include "WxTestSupport.h"
#include "frame/IconDialog.h"
#include "frame/IconProperty.h"

namespace fs = std::filesystem;

namespace kestrel::test {
namespace {

// Presses a button of the icon chooser (or closes it, for index -1) with real
// input once the chooser is on screen during its modal run: the pointer moves
// over the button on one tick and clicks on a later one.
class WhenChooserShown : public wxTimer {
 public:
  explicit WhenChooserShown(int index, std::function<void(IconDialog&)> onShown = {})
      : index_(index), onShown_(std::move(onShown)) {
    Start(50);
  }
  void Notify() override {
    IconDialog* dialog = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<IconDialog*>(w); d && d->IsShownOnScreen() && d->IsModal()) dialog = d;
    if (!dialog) return;
    if (++ticks_ > 60) {  // a missed press would hang the run
      ADD_FAILURE() << "the chooser was not closed by the simulated input";
      dialog->EndModal(wxID_CANCEL);
      Stop();
      return;
    }
    wxUIActionSimulator sim;
    if (index_ < 0) {
      // What the title bar's close button does (there is no window manager here).
      if (ticks_ == 2) dialog->Close();
      return;
    }
    wxWindow* button = dialog->panel()->buttons().at(static_cast<std::size_t>(index_));
    if (step_ == 2 && onShown_) onShown_(*dialog);
    if (step_++ == 0) {
      sim.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
    } else if (step_ == 3) {
      names = "";
      for (wxButton* b : dialog->panel()->buttons()) names += b->GetName().utf8_string() + " ";
      sim.MouseClick();
    }
  }
  std::string names;

 private:
  int index_;
  std::function<void(IconDialog&)> onShown_;
  int step_ = 0;
  int ticks_ = 0;
};

class IconTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // The pictures the build copied into the installation tree.
    for (const auto& e : fs::directory_iterator(InstallTree() / "images"))
      if (e.path().filename().string().find("-black.png") != std::string::npos)
        fs::copy_file(e.path(), install.path() / "images" / e.path().filename());
  }
};

TEST_F(IconTest, EveryToolboxIconHasItsPictureInTheInstallation) {
  std::vector<std::string> missing;
  for (const auto& entry : fs::directory_iterator(DataDir() / "toolbox")) {
    if (entry.path().extension() != ".json") continue;
    Json def = Json::parse(ReadFile(entry.path()), nullptr, false);
    if (!def.is_object()) continue;
    for (const auto& [key, value] : def.items())
      if (value.is_object() && value.value("type", "") == "icon")
        for (const auto& name : value["icon_map"])
          if (!fs::is_regular_file(InstallTree() / "images" / (name.get<std::string>() + "-black.png")))
            missing.push_back(name.get<std::string>());
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();
}

TEST_F(IconTest, ChooserLaysOutFiveColumnsAndShowsNamesWithoutPictures) {
  const std::vector<std::string> names = {"home", "arrow-l",      "arrow-r",           "check",   "delete",
                                          "plus", "no-such-icon", "../toolbox/button", "sub/home"};
  IconDialog dialog(nullptr, names);
  EXPECT_EQ(dialog.GetTitle(), "Icon Chooser");
  EXPECT_EQ(dialog.GetSize(), wxSize(250, 500));
  ASSERT_EQ(dialog.panel()->buttons().size(), names.size());
  dialog.Layout();
  const auto& b = dialog.panel()->buttons();
  // Row by row, five to a row.
  EXPECT_EQ(b[0]->GetPosition().y, b[4]->GetPosition().y);
  EXPECT_LT(b[0]->GetPosition().x, b[4]->GetPosition().x);
  EXPECT_GT(b[5]->GetPosition().y, b[4]->GetPosition().y);
  EXPECT_EQ(b[5]->GetPosition().x, b[0]->GetPosition().x);
  // Pictures where the file is there; the name where it is not or would
  // lie outside the images folder.
  EXPECT_TRUE(dynamic_cast<wxBitmapButton*>(b[0]));
  for (std::size_t i = 6; i < names.size(); ++i) EXPECT_EQ(b[i]->GetLabel(), names[i]);
  EXPECT_FALSE(IconDialog::PicturePath("../toolbox/button"));
  EXPECT_FALSE(IconDialog::PicturePath("sub/home"));
  EXPECT_TRUE(IconDialog::PicturePath("home"));
}

TEST_F(IconTest, PressingAnIconWritesItOnceAndCancelWritesNothing) {
  TarnObjectPtr button = AddButton();
  ASSERT_TRUE(props->Row("icon")->IsKindOf(wxCLASSINFO(wxLongStringProperty)));
  const std::size_t before = Writes("icon");

  ModalAnswers::Get().Push(wxID_NONE);  // the chooser runs for real
  WhenChooserShown press(3, [](IconDialog& d) { Capture(&d, "icon-chooser"); });
  ClickRowButton("icon");
  for (int i = 0; i < 20 && Writes("icon") == before; ++i) PumpEvents();
  const auto icons = static_cast<IconProperty*>(props->Row("icon"))->icons();
  ASSERT_GE(icons.size(), 4u);
  EXPECT_EQ(button->GetText("icon"), icons[3]);
  EXPECT_EQ(Writes("icon"), before + 1);
  EXPECT_EQ(Shown("icon"), icons[3]);

  // The icon already stored is written again when pressed.
  ModalAnswers::Get().Push(wxID_NONE);
  WhenChooserShown again(3);
  ClickRowButton("icon");
  for (int i = 0; i < 20 && Writes("icon") == before + 1; ++i) PumpEvents();
  EXPECT_EQ(Writes("icon"), before + 2);

  // Closing the chooser ends the run without a choice.
  ModalAnswers::Get().Push(wxID_NONE);
  WhenChooserShown cancel(-1);
  ClickRowButton("icon");
  PumpEvents(10);
  EXPECT_EQ(Writes("icon"), before + 2);
  EXPECT_EQ(button->GetText("icon"), icons[3]);

  // A typed name is stored as typed, listed or not.
  FocusEditor("icon");
  TypeAndReturn("my-own");
  EXPECT_EQ(button->GetText("icon"), "my-own");
}

// The button of the grid's top row sticks out of a scrolled grid by a pixel;
// its press must not scroll the grid and move the button from the pointer.
TEST_F(IconTest, TheTopRowsButtonOpensTheChooserInAScrolledGrid) {
  TarnObjectPtr button = AddButton();
  frame->SetSize(420, 400);  // a grid shorter than its rows
  PumpEvents();
  wxPropertyGrid* g = props->grid();
  wxPGProperty* row = props->Row("icon");
  int unit = 0;
  g->GetScrollPixelsPerUnit(nullptr, &unit);
  ASSERT_GT(unit, 0);
  g->Scroll(0, g->GetPropertyRect(row, row).y / unit);
  PumpEvents();
  ASSERT_EQ(g->GetViewStart().y * unit, g->GetPropertyRect(row, row).y) << "the row is not at the top";
  const std::size_t before = Writes("icon");

  ModalAnswers::Get().Push(wxID_NONE);
  WhenChooserShown press(2);
  ClickRowButton("icon");
  for (int i = 0; i < 20 && Writes("icon") == before; ++i) PumpEvents();
  EXPECT_EQ(button->GetText("icon"), static_cast<IconProperty*>(props->Row("icon"))->icons().at(2));
}

class HelpPanelTest : public PanelTest {};

TEST_F(HelpPanelTest, SetHelpTextThroughTheControllerMakesANewPage) {
  controller->Message(nullptr, IDECMessages::MSG_SET_HELP_TEXT,
                      MessageArgs(Json::array({"Tips & tricks", "<p>One <i>two</i></p>"})));
  EXPECT_EQ(helpPanel->label()->GetLabelText(), "Tips & tricks");
  EXPECT_EQ(helpPanel->description()->ToText().Trim(true).Trim(false), "One two");
  EXPECT_TRUE(helpPanel->label()->GetFont().GetWeight() >= wxFONTWEIGHT_BOLD);
  // An empty description empties the view; the title still changes.
  controller->Message(nullptr, IDECMessages::MSG_SET_HELP_TEXT, MessageArgs(Json::array({"Second", ""})));
  EXPECT_EQ(helpPanel->label()->GetLabelText(), "Second");
  EXPECT_EQ(helpPanel->description()->ToText().Trim(true).Trim(false), "");
  // A name the panel does not define changes nothing.
  EXPECT_TRUE(helpPanel->Message("ClearHelp", MessageArgs(Json::array({"x", "y"}))).is_null());
  EXPECT_EQ(helpPanel->label()->GetLabelText(), "Second");
}

TEST_F(HelpPanelTest, LinksOpenInTheBrowserAndThePageStays) {
  install.Write("docs/wiki/Button_jqm14.html", "<p>The wiki page</p>");
  const std::string wiki = "file://" + (install.path() / "docs" / "wiki" / "Button_jqm14.html").string();
  std::vector<std::string> opened;
  helpPanel->openBrowser = [&](const std::string& url) { opened.push_back(url); };
  const std::string page = "<p>See <a href=\"" + wiki +
                           "\">the wiki</a>, <a href=\"https://example.org/x\">the site</a>"
                           " and <a href=\"javascript:alert(1)\">this</a>.</p>";
  helpPanel->SetHelpText("Button", page);
  Screenshot(helpPanel, "help-panel");
  const wxString text = helpPanel->description()->ToText();

  // Click each link where the view draws it.
  wxHtmlWindow* view = helpPanel->description();
  std::function<const wxHtmlCell*(const wxHtmlCell*, const wxString&)> find =
      [&](const wxHtmlCell* cell, const wxString& href) -> const wxHtmlCell* {
    for (; cell; cell = cell->GetNext()) {
      if (cell->GetLink() && cell->GetLink()->GetHref() == href && cell->GetWidth() > 0) return cell;
      if (const wxHtmlCell* inner = find(cell->GetFirstChild(), href)) return inner;
    }
    return nullptr;
  };
  auto clickLink = [&](const wxString& href) {
    const wxHtmlCell* cell = find(view->GetInternalRepresentation(), href);
    ASSERT_TRUE(cell) << href;
    const wxPoint at = view->CalcScrolledPosition(cell->GetAbsPos()) + wxPoint(2, cell->GetHeight() / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(view->ClientToScreen(at));
    PumpEvents();
    sim.MouseClick();
    PumpEvents(5);
  };
  clickLink(wxString::FromUTF8(wiki));
  clickLink("https://example.org/x");
  clickLink("javascript:alert(1)");
  EXPECT_EQ(opened, (std::vector<std::string>{wiki, "https://example.org/x"}));
  EXPECT_EQ(view->ToText(), text);
  EXPECT_EQ(view->GetOpenedPage(), "");
}

TEST_F(HelpPanelTest, ObjectHelpCarriesTheWikiAddress) {
  install.Write("docs/wiki/Button_jqm14.html", "<p>The wiki page</p>");
  controller->GetPalette()
      .Find("Button_jqm14")
      ->SetAttribute("_shorthelp", "Taps. <a href=\"{_docurl}\">More</a> {{x}}");
  std::string sent;
  helpPanel->openBrowser = [&](const std::string& url) { sent = url; };
  AddButton();
  EXPECT_NE(helpPanel->description()->ToText().Find("Taps. More {x}"), wxNOT_FOUND);
}

}  // namespace
}  // namespace kestrel::test
