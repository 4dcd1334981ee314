/*
 * Opens an object's code view by selecting the object in the controller, then takes the editor
 * from the page the work panel made for it. The settling in between matters, as the page is looked
 * up right after.
 */
#include "CodeViewFixture.h"

#include <chrono>
#include <thread>

#include "WxTestSupport.h"
#include "core/controller/AppContext.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"
#include "model/code/LanguageTables.h"

namespace kestrel::test {

ToolServiceChild* CodeViewServiceTest::service_ = nullptr;

int CodeViewTest::ServicePort() { return RefusedPort(); }

void CodeViewTest::SetUp() {
  App().node_port = ServicePort();  // before the first views are made
  EditorsTest::SetUp();
  settings->ide_codeFont = "DejaVu Sans Mono";
  settings->ide_precheckSyntax = false;
  InitLanguageTables();
  ModalAnswers::Get().Clear();
}

void CodeViewTest::Settle() {
  for (int i = 0; i < 4; ++i) {
    PumpEvents(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

CodeEditor* CodeViewTest::View(const TarnObjectPtr& object, const std::string& view) {
  controller->select({object}, view);
  Settle();
  BaseEditor* page = workPanel->PageOf(*object);
  // A tabbed page holds its editor under the view's name; any other page has to be the editor
  // itself. Null comes back when the cast fails, so tests should check it.
  if (auto* tabbed = dynamic_cast<TabbedEditor*>(page)) return dynamic_cast<CodeEditor*>(tabbed->View(view));
  return dynamic_cast<CodeEditor*>(page);
}

void CodeViewTest::SetLanguage(const TarnObjectPtr& object, const std::string& language) {
  controller->set_property({object}, "language", language);
}

}  // namespace kestrel::test
