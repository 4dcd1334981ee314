// Saves a shown window as build/screenshots/<name>.png for review.
#pragma once
#include <filesystem>
#include <string>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

#include "TestSupport.h"
#include "WxTestSupport.h"
#include "core/base/TarnBuild.h"

namespace kestrel::test {

// The assembled installation as this process's: its images and toolbox.
inline void UseInstallTree() {
  BuildConstants c = TarnBuild::Current();
  c.INSTALL_DIR = InstallTree().string();
  TarnBuild::OverrideForTest(c);
}

inline void DialogShot(wxWindow* window, const std::string& name) {
  PumpEvents(6);
  window->Update();
  const wxRect r = window->GetScreenRect();
  wxBitmap shot(r.GetSize());
  {
    wxScreenDC source;
    wxMemoryDC target(shot);
    target.Blit(0, 0, r.width, r.height, &source, r.x, r.y);
  }
  const std::filesystem::path folder = InstallTree().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  shot.SaveFile(wxString::FromUTF8((folder / (name + ".png")).string()), wxBITMAP_TYPE_PNG);
}

}  // namespace kestrel::test
