// The real work panel with code views, and the tool service for the tests
// that need it.
#pragma once
#include <memory>
#include <string>

#include "EditorsFixture.h"
#include "TestSupport.h"
#include "editors/CodeEditor.h"

namespace kestrel::test {

class CodeViewTest : public EditorsTest {
 protected:
  void SetUp() override;
  // The code view ("Code" or "CSS") of the object's page, opened by selecting it.
  CodeEditor* View(const TarnObjectPtr& object, const std::string& view = "Code");
  void SetLanguage(const TarnObjectPtr& object, const std::string& language);
  // Lets the toolkit handle what is pending.
  void Settle();
  // The tool service's port for the views made (refused: checks fail quietly).
  virtual int ServicePort();
};

// The same with the installation's tool service running for the suite.
class CodeViewServiceTest : public CodeViewTest {
 protected:
  static void SetUpTestSuite() { service_ = new ToolServiceChild; }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }
  int ServicePort() override { return service_->port(); }
  static ToolServiceChild* service_;
};

}  // namespace kestrel::test
