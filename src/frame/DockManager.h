// The docking manager with access to its docks: the side-pane toggles read
// and set a dock's width, which the toolkit keeps to itself, and a new caption
// is drawn without laying the window out again.
#pragma once
#include <wx/aui/framemanager.h>

namespace kestrel {

class DockManager : public wxAuiManager {
 public:
  using wxAuiManager::wxAuiManager;
  // The dock that holds the named pane after the last layout; null when none
  // does (hidden or floating).
  wxAuiDockInfo* DockOf(const wxString& pane) {
    for (size_t d = 0; d < m_docks.GetCount(); ++d) {
      wxAuiDockInfo& dock = m_docks.Item(d);
      for (size_t i = 0; i < dock.panes.GetCount(); ++i)
        if (dock.panes.Item(i)->name == pane) return &dock;
    }
    return nullptr;
  }
  // Repaints the named pane's caption bar with the next paint.
  void RefreshCaption(const wxString& pane) {
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
      const wxAuiDockUIPart& part = m_uiParts.Item(i);
      if (part.type == wxAuiDockUIPart::typeCaption && part.pane && part.pane->name == pane && m_frame)
        m_frame->RefreshRect(part.rect, false);
    }
  }
};

}  // namespace kestrel
