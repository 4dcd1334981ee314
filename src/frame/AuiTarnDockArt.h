// The docking manager's look: flat grey captions with white text, light
// sashes, a one-colour pane border and our own close button.
#pragma once
#include <wx/aui/framemanager.h>
#include <wx/aui/dockart.h>

namespace kestrel {

class AuiTarnDockArt : public wxAuiDefaultDockArt {
 public:
  // `closeImage`: the close button's picture; art-provider art when it is missing.
  explicit AuiTarnDockArt(const wxString& closeImage);
  void UpdateColoursFromSystem() override;
  void DrawBorder(wxDC& dc, wxWindow* window, const wxRect& rect, wxAuiPaneInfo& pane) override;

 private:
  void ApplyColours();
};

}  // namespace kestrel
