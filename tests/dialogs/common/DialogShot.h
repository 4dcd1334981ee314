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
#include "base/TarnBuild.h"

namespace kestrel::test {

// The assembled installation as this process's: its images and toolbox.
inline void UseInstallTree() {
  BuildConstants c = TarnBuild::Current();
  c.INSTALL_DIR = InstallTree().string();
  TarnBuild::OverrideForTest(c);
}

inline void DialogShot(wxWindow* window, const std::string& name) { SaveScreenShot(window, name); }

}  // namespace kestrel::test
