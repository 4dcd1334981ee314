/*
 * Passes translation and transform requests on to a shared Translator, either directly with the
 * project or through a function prepared for it in advance.
 */
#include "model/generate/CodeTranslator.h"

#include <stdexcept>

#include "model/object/TarnObject.h"
#include "model/translator/Translator.h"

namespace kestrel {

ServiceTranslator::ServiceTranslator(std::shared_ptr<Translator> translator)
    : translator_(std::move(translator)) {
  if (!translator_) throw std::invalid_argument("ServiceTranslator needs a translator");
}

std::string ServiceTranslator::translate(const std::string& code, const TarnObjectPtr& project) {
  return translator_->translate(code, std::nullopt, std::nullopt, project);
}

ICodeTranslator::Translation ServiceTranslator::ForProject(const TarnObjectPtr& project) {
  if (!project) return nullptr;
  // The scan is made here, once, while the project may be read; later calls use only the captured
  // result. The captured pointer keeps the translator alive even if this object goes first.
  return [translator = translator_, scan = Translator::ScanFor(project)](const std::string& code) {
    return translator->translate_scanned(code, *scan);
  };
}

std::string ServiceTranslator::transform(const std::string& code, const std::string& method,
                                         const std::string& settings, IHost* host) {
  return translator_->transform(code, method, settings, host);
}

}  // namespace kestrel
