/*
 * Connects the code generator to the controller: what the generator asks for is forwarded to the
 * controller, and translation requests go to a tool-service client that is made at the first such
 * request. The controller builds the link and the generator together on the first call of
 * generator() and keeps both, so later generations share them. Clean-up at shut-down uses the
 * generator only if one was made.
 */
#include "core/controller/GeneratorLink.h"

#include <mutex>

#include "core/controller/AppContext.h"
#include "base/TarnBuild.h"
#include "model/translator/Translator.h"
#include "core/controller/IDEController.h"

namespace kestrel {

void GeneratorLink::PostStatusText(const std::string& text) { c_.PostStatusText(text); }
TarnObjectPtr GeneratorLink::CurrentProject() const { return c_.GetCurrent(); }
IHost* GeneratorLink::Host() { return c_.Host(); }
void GeneratorLink::CommitViews() { c_.Message(&c_, IDECMessages::MSG_COMMIT); }
void GeneratorLink::CommitAll() { c_._commit(); }

void GeneratorLink::SetProperty(TarnObject& object, const std::string& name, Json value, bool batch) {
  // The object must already be held by a shared_ptr, because shared_from_this turns the reference
  // into the selection of one.
  c_.set_property({object.shared_from_this()}, name, value, batch);
}

// One client made for the tool service's port and kept for every later
// generation; a new port (a restarted service) makes a new one.
ServiceTranslator LazyServiceTranslator::Client() {
  // The lock covers choosing or making the client, not the translation that follows.
  std::lock_guard lock(m_);
  if (!made_ || madeFor_ != App().node_port) {
    made_ = std::make_shared<Translator>(App().node_port);
    madeFor_ = App().node_port;
  }
  return ServiceTranslator(made_);
}

std::string LazyServiceTranslator::translate(const std::string& code, const TarnObjectPtr& project) {
  return Client().translate(code, project);
}

ICodeTranslator::Translation LazyServiceTranslator::ForProject(const TarnObjectPtr& project) {
  return Client().ForProject(project);
}

std::string LazyServiceTranslator::transform(const std::string& code, const std::string& method,
                                             const std::string& settings, IHost* host) {
  return Client().transform(code, method, settings, host);
}

Generator& IDEController::generator() {
  if (!generator_) {
    // The link comes first, since the generator is constructed with a reference to it.
    genLink_ = std::make_unique<GeneratorLink>(*this);
    generator_ = std::make_unique<Generator>(*genLink_, std::make_shared<LazyServiceTranslator>(), metapalette,
                                             TarnBuild::INSTALL_DIR());
  }
  return *generator_;
}

void IDEController::RemoveSessionFolders() {
  // Tests the member instead of calling generator(), which would make a generator just to clean
  // up.
  if (generator_) generator_->RemoveSessionFolders();
  if (_current) _current->RemoveValue("_tempdir");
}

std::optional<std::string> IDEController::DefaultDesignGenerator(IDEController& controller) {
  DeployFlags flags;
  flags.design = true;
  // Each design editor writes its own form's page when it first shows.
  flags.designIndex = false;
  return controller.generator().Deploy(flags);
}

}  // namespace kestrel
