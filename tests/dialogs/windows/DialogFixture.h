// A controller on the assembled installation's toolbox, with a temporary
// samples folder and documents folder, for the dialogs' tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/frame.h>

#include "TestSupport.h"
#include "base/TarnBuild.h"
#include "core/controller/IDEController.h"

namespace kestrel::test {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Keeps a picture of `window` in build/screenshots/<name>.png.
  void Screenshot(wxWindow* window, const std::string& name);

  BuildConstants saved_;
  std::string savedDocuments_;
  TempDir tmp;
  std::filesystem::path samplesDir, documentsDir;
  FakeHost host;
  std::unique_ptr<IDEController> controller;
  wxFrame* frame = nullptr;
};

}  // namespace kestrel::test
