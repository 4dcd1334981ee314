/*
 * Puts the property grid, the help panel and a recording view on one controller in a real frame
 * and drives them with simulated mouse and keyboard input. SetUp registers the views before it
 * makes the project, so they are there for its broadcasts. The input helpers build on one another:
 * ClickRowButton starts with FocusEditor, while TypeAndReturn sends its keys to whatever has the
 * focus, so a row must be focused first. Events are pumped between the steps because simulated
 * input reaches the widgets through the event loop.
 */
#include "PanelFixture.h"

#include <filesystem>

#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "WxTestSupport.h"

namespace fs = std::filesystem;

namespace kestrel::test {

void PanelTest::SetUp() {
  ControllerTest::SetUp();
  Make();
  // The design folder is the editors' business; generating it here would
  // need the tool service for BASIC code.
  controller->SetDesignGenerator([](IDEController&) -> std::optional<std::string> { return std::nullopt; });
  frame->SetSize(420, 760);
  props = new PropertiesPanel(frame, controller.get());
  helpPanel = new HelpPanel(frame, controller.get());
  proj = new FakeView(frame, controller.get(), "proj", log);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(props, 3, wxEXPAND);
  sizer->Add(helpPanel, 1, wxEXPAND);
  sizer->Add(proj, 0);
  frame->SetSizer(sizer);
  Register("prop", props);
  Register("help", helpPanel);
  Register("proj", proj);
  frame->Show();
  frame->Raise();
  PumpEvents();
  project = NewShop();
  ASSERT_TRUE(project);
  // Drops whatever making the project left behind, so that a test counts just its own messages.
  ModalAnswers::Get().Clear();
}

TarnObjectPtr PanelTest::Page() const { return project->Children().front(); }

// Looks among the page's direct children by id, so it gives null once the form is renamed.
TarnObjectPtr PanelTest::Form1() const {
  for (const auto& child : Page()->Children())
    if (child->Id() == "Form1") return child;
  return nullptr;
}

TarnObjectPtr PanelTest::AddButton() {
  TarnObjectPtr button = controller->AddWidget(Class("Button_jqm14"), 10, 10, false, Form1());
  PumpEvents();
  return button;
}

std::string PanelTest::Shown(const std::string& property) const {
  wxPGProperty* row = props->Row(property);
  if (!row && property == "events") row = props->pg->GetPropertyByName("events");
  // The marker tells a missing row from a row whose text is empty.
  return row ? row->GetValueAsString().utf8_string() : "<no row>";
}

void PanelTest::FocusEditor(const std::string& property) {
  wxPGProperty* row = props->Row(property);
  ASSERT_TRUE(row) << property;
  wxPropertyGrid* g = props->grid();
  g->EnsureVisible(row);
  PumpEvents();
  // A click on the row's value selects it and opens its editor.
  const wxRect r = g->GetPropertyRect(row, row);
  // The row's rectangle is in unscrolled coordinates: with the grid scrolled down by 100 pixels, a
  // row at y 300 is clicked at 200. The 30 pixels past the splitter land in the value column.
  const wxPoint at = g->CalcScrolledPosition(wxPoint(g->GetSplitterPosition() + 30, r.y + r.height / 2));
  wxUIActionSimulator sim;
  sim.MouseMove(g->ClientToScreen(at));
  PumpEvents();
  sim.MouseClick();
  PumpUntil([&] { return g->GetSelection() == row && g->GetEditorControl(); });
  ASSERT_EQ(g->GetSelection(), row) << property;
  wxWindow* editor = g->GetEditorControl();
  ASSERT_TRUE(editor) << property;
  if (wxWindow::FindFocus() != editor) editor->SetFocus();
  PumpEvents(5);
}

void PanelTest::TypeAndReturn(const std::string& text) {
  wxUIActionSimulator sim;
  sim.Char('a', wxMOD_CONTROL);
  PumpEvents();
  sim.Text(text.c_str());
  PumpEvents();
  sim.Char(WXK_RETURN);
  PumpEvents(5);
}

void PanelTest::ClickRowButton(const std::string& property) {
  FocusEditor(property);
  // The button is the editor's secondary control, which exists while its row is selected; hence
  // the focus first.
  wxWindow* button = props->grid()->GetEditorControlSecondary();
  ASSERT_TRUE(button) << property;
  wxUIActionSimulator sim;
  sim.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(button->GetSize().x / 2, button->GetSize().y / 2));
  PumpEvents();
  sim.MouseClick();
  PumpEvents(5);
}

void PanelTest::Screenshot(wxWindow* window, const std::string& name) {
  // The screen holds what was last painted there: let every paint land.
  wxGetTopLevelParent(window)->Raise();
  window->Refresh();
  for (int i = 0; i < 20; ++i) {
    PumpEvents(1);
    wxMilliSleep(20);
  }
  Capture(window, name);
}

void PanelTest::Capture(wxWindow* window, const std::string& name) {
  const wxRect rect = window->GetScreenRect();
  wxBitmap picture(rect.width, rect.height);
  {
    // The block ends the memory DC before the bitmap is saved, since a bitmap must not stay
    // selected into a DC while it is used elsewhere.
    wxMemoryDC memory(picture);
    wxWindowDC source(window);
    memory.Blit(0, 0, rect.width, rect.height, &source, 0, 0);
  }
  const fs::path folder = InstallTree().parent_path() / "screenshots";
  fs::create_directories(folder);
  picture.SaveFile(wxString::FromUTF8((folder / (name + ".png")).string()), wxBITMAP_TYPE_PNG);
}

}  // namespace kestrel::test
