// The property grid and the help panel in a plain frame on a controller with
// a new project (page, Form1), plus a recording view that hears every
// broadcast after them.
#pragma once
#include <string>

#include "ControllerFixture.h"
#include "frame/HelpPanel.h"
#include "frame/PropertiesPanel.h"

class wxPGProperty;

namespace kestrel::test {

class PanelTest : public ControllerTest {
 protected:
  void SetUp() override;

  // A jQuery Mobile button on Form1 (selected by adding it).
  TarnObjectPtr AddButton();
  TarnObjectPtr Form1() const;
  TarnObjectPtr Page() const;
  // The rows' value texts, as the grid shows them.
  std::string Shown(const std::string& property) const;
  // Focuses the row's text editor with the pointer over the frame, so that
  // simulated keys reach it.
  void FocusEditor(const std::string& property);
  // Selects everything in the focused editor, types `text` and presses Return.
  void TypeAndReturn(const std::string& text);
  // Presses the button of the selected row's editor with the mouse.
  void ClickRowButton(const std::string& property);
  // Keeps a picture of `window` under build/screenshots/<name>.png.
  void Screenshot(wxWindow* window, const std::string& name);
  // The same without letting events run (inside a modal run's timer).
  static void Capture(wxWindow* window, const std::string& name);
  std::size_t Writes(const std::string& property) const { return Count("proj:update_property:" + property); }

  PropertiesPanel* props = nullptr;
  HelpPanel* helpPanel = nullptr;
  TarnObjectPtr project;
};

}  // namespace kestrel::test
