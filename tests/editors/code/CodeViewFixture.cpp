#include "CodeViewFixture.h"

#include <chrono>
#include <thread>

#include "WxTestSupport.h"
#include "core/base/AppContext.h"
#include "core/base/ChildProcess.h"
#include "editors/CodeEditorCtrl.h"
#include "editors/TabbedEditor.h"
#include "editors/WorkPanel.h"
#include "model/code/LanguageTables.h"

namespace kestrel::test {

ChildProcess* CodeViewServiceTest::service_ = nullptr;
int CodeViewServiceTest::port_ = 0;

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
  if (auto* tabbed = dynamic_cast<TabbedEditor*>(page)) return dynamic_cast<CodeEditor*>(tabbed->View(view));
  return dynamic_cast<CodeEditor*>(page);
}

void CodeViewTest::SetLanguage(const TarnObjectPtr& object, const std::string& language) {
  controller->set_property({object}, "language", language);
}

void CodeViewServiceTest::SetUpTestSuite() {
  ChildOptions o;
  o.argv = {"node", (DataDir() / "node" / "tarnserve.js").string()};
  service_ = ChildProcess::Spawn(o).release();
  auto line = service_->ReadLine(std::chrono::seconds(30));
  if (!line) throw std::runtime_error("no port from the tool service");
  port_ = std::stoi(*line);
  service_->DrainInBackground();
}

void CodeViewServiceTest::TearDownTestSuite() {
  service_->Terminate();
  delete service_;
  service_ = nullptr;
}


}  // namespace kestrel::test
