// What generation needs of the tool service: BASIC translation (with the
// project's names) and the minify/obfuscate transform. An interface, so that
// tests can count the requests and the benchmark can time them apart.
#pragma once
#include <functional>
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
  // What translate does for `project`, its names taken now: it reads no
  // object, so that several threads may call it while generation goes on
  // (each call its own request to the service). Null when this translator
  // has none; generation then translates in order.
  using Translation = std::function<std::string(const std::string& code)>;
  virtual Translation ForProject(const TarnObjectPtr&) { return nullptr; }
};

// The real client on the tool service.
class ServiceTranslator : public ICodeTranslator {
 public:
  explicit ServiceTranslator(std::shared_ptr<Translator> translator);
  std::string translate(const std::string& code, const TarnObjectPtr& project) override;
  std::string transform(const std::string& code, const std::string& method, const std::string& settings,
                        IHost* host) override;
  Translation ForProject(const TarnObjectPtr& project) override;

 private:
  std::shared_ptr<Translator> translator_;
};

}  // namespace kestrel
