// The controller as the generator sees it. One link lives as long as the
// controller, because generation leaves its address on the project and page.
#pragma once
#include <memory>
#include <mutex>

#include "model/generate/CodeTranslator.h"
#include "model/generate/Generator.h"

namespace kestrel {

class IDEController;

class GeneratorLink : public IGeneratorController {
 public:
  explicit GeneratorLink(IDEController& controller) : c_(controller) {}
  void PostStatusText(const std::string& text) override;
  TarnObjectPtr CurrentProject() const override;
  IHost* Host() override;
  void CommitViews() override;
  void CommitAll() override;
  void SetProperty(TarnObject& object, const std::string& name, Json value, bool batch = false) override;

 private:
  IDEController& c_;
};

// Asks for the shared tool-service client only when code is translated, so
// that design generations need no tool service.
class LazyServiceTranslator : public ICodeTranslator {
 public:
  std::string translate(const std::string& code, const TarnObjectPtr& project) override;
  std::string transform(const std::string& code, const std::string& method, const std::string& settings,
                        IHost* host) override;
  Translation ForProject(const TarnObjectPtr& project) override;

 private:
  ServiceTranslator Client();
  std::mutex m_;
  std::shared_ptr<Translator> made_;
  int madeFor_ = -1;
};

}  // namespace kestrel
