// What generation needs of the tool service: BASIC translation (with the
// project's names) and the minify/obfuscate transform. An interface, so that
// tests can count the requests and the benchmark can time them apart.
#pragma once
#include <memory>
#include <string>

#include "model/host/Host.h"

namespace kestrel {

class Translator;
class TarnObject;
using TarnObjectPtr = std::shared_ptr<TarnObject>;

class ICodeTranslator {
 public:
  virtual ~ICodeTranslator() = default;
  // Throws TranslatorError when the service reports errors.
  virtual std::string translate(const std::string& code, const TarnObjectPtr& project) = 0;
  virtual std::string transform(const std::string& code, const std::string& method,
                                const std::string& settings, IHost* host) = 0;
  // True when translate may be called from several threads at once (each
  // call its own request to the service).
  virtual bool Concurrent() const { return false; }
};

// The real client on the tool service.
class ServiceTranslator : public ICodeTranslator {
 public:
  explicit ServiceTranslator(std::shared_ptr<Translator> translator);
  // The objects' shared translator (TarnObject::SharedTranslator).
  static std::shared_ptr<ServiceTranslator> Shared();
  std::string translate(const std::string& code, const TarnObjectPtr& project) override;
  std::string transform(const std::string& code, const std::string& method, const std::string& settings,
                        IHost* host) override;
  bool Concurrent() const override { return true; }

 private:
  std::shared_ptr<Translator> translator_;
};

}  // namespace kestrel
