// A controller with a new project, a shown frame and helpers that put a code
// control into it and type into it through real key presses.
#pragma once
#include <memory>
#include <string>

#include "ControllerFixture.h"
#include "WxTestSupport.h"
#include "editors/CodeEditorCtrl.h"

namespace kestrel::test {

class CodeCtrlTest : public ControllerTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A control filling the frame; `text` is the initial text when given.
  CodeEditorCtrl* MakeCtrl(const std::string& language, std::optional<std::string> text = std::nullopt);
  // Types through the input simulator ("\n" presses Enter) and lets the
  // control handle what follows.
  void Type(const std::string& text);
  void Key(int keycode, int modifiers = 0);
  // Caret to the end of the text, updates handled.
  void CaretToEnd();
  // Lets the toolkit paint (the control reports updates while painting).
  void Settle();
  // Saves build/screenshots/<name>.png.
  void Screenshot(const std::string& name);

  TarnObjectPtr project, page, form;
  CodeEditorCtrl* ctrl = nullptr;
};

}  // namespace kestrel::test
