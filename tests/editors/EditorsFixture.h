// A controller with the real work panel on a shown frame, the fake side
// views hidden, and the installation's rendered editor and toolbox pictures,
// so that clicks land on real tabs and buttons.
#pragma once
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "ControllerFixture.h"
#include "editors/BaseEditor.h"

class wxWindow;

namespace kestrel::test {

class EditorsTest : public ControllerTest {
 protected:
  void SetUp() override;
  // The frame leaves the screen at once: its deletion waits for an idle time
  // that the tests never give.
  void TearDown() override;
  // The captions of the notebook's tabs, in order.
  std::vector<std::string> Tabs() const;
  std::string ActiveTab() const;
  EditorBar* BarOf(const TarnObject& object) const;
  // A left click in the middle of a window (or at a point of it).
  void Click(wxWindow* window);
  void ClickAt(wxWindow* window, wxPoint point);
  // The notebook's tab of that index: its rectangle in the tab row's
  // coordinates and the tab row itself.
  wxRect TabRect(int index, wxWindow** row) const;
  // The close button or a middle click on a tab, through the notebook's own handling.
  void PressClose(int index);
  void MiddleClick(int index);
  TarnObjectPtr project, page, form;
};

// Same pixels (a null bitmap equals only a null bitmap).
bool SamePixels(const wxBitmap& a, const wxBitmap& b);
// The installed picture of that name.
wxBitmap Installed(const std::string& name);
// Saves a window as it is on the screen under build/screenshots; answers the picture.
wxImage Screenshot(wxWindow* window, const std::string& name);

}  // namespace kestrel::test
