// The client of the Node.js tool service (data/node/tarnserve.js): BASIC
// translation, the syntax check of one line, ESLint, the formatter and the
// minify/obfuscate transform of generated code. Every call is one blocking
// HTTP POST to 127.0.0.1 without a time limit.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/exception/Errors.h"
#include "model/host/Host.h"

namespace kestrel {

class TarnObject;
using TarnObjectPtr = std::shared_ptr<TarnObject>;

// A failed translation: a description for the user and the service's text.
// Its text (what()) is "description (service text)".
class TranslatorError : public Error {
 public:
  TranslatorError(std::string description, std::string jsException, std::vector<std::string> messages = {});
  const std::string& description() const { return description_; }
  const std::string& js_exception() const { return jsException_; }
  std::string Text() const { return what(); }
  // The service's error texts, one per error ("Line 3: ...").
  const std::vector<std::string>& messages() const { return messages_; }
  // The messages without their "Line N: " heads, joined by blanks: the error
  // of a lone line, whose line numbers only count within it.
  std::string LineMessage() const;
  // The object whose code failed ("Form1"), set by the generator.
  const std::string& object() const { return object_; }
  void set_object(std::string id) { object_ = std::move(id); }

 private:
  std::string description_;
  std::string jsException_;
  std::vector<std::string> messages_;
  std::string object_;
};

// Names the translator is told about.
struct TranslateNames {
  std::vector<std::string> functions;
  std::vector<std::string> arrays;
  // Variables the modules declare at module level (outside procedures and
  // Classes): a procedure that assigns one uses it rather than a local.
  std::vector<std::string> variables;
};

class Translator {
 public:
  using Json = nlohmann::ordered_json;
  using Names = std::optional<std::vector<std::string>>;

  explicit Translator(int port);

  // JSHint options of every lint request, as JSON text.
  static const std::string& jshint_config();
  // JSHint codes that never reach the user.
  static const std::vector<std::string>& jshint_ignore();
  // The obfuscator presets, as JSON text.
  static const std::string& javascript_obfuscator_high();
  static const std::string& javascript_obfuscator_medium();
  static const std::string& javascript_obfuscator_low();

  // JavaScript for BASIC `code`. With a project and scan, the name lists are
  // replaced by a scan of its BASIC objects. Throws TranslatorError when the
  // service reports errors; HttpError or Error when it cannot be asked.
  std::string translate(const std::string& code, const Names& functions = std::nullopt,
                        const Names& arrays = std::nullopt, const TarnObjectPtr& project = nullptr,
                        bool scan = true, const Json& options = Json::object()) const;

  // The lint messages of one BASIC line (`line` from 0, for the log), joined
  // by blanks; empty when clean.
  std::string check_syntax(const std::string& code, int line, const Names& globals = std::nullopt,
                           const TarnObjectPtr& project = nullptr) const;

  // The ESLint report, empty when clean. `config` is sent when not null or empty.
  std::string eslint(const std::string& code, const Json& config = nullptr,
                     const std::string& filename = "") const;

  // {code, error}; a failed request gives {code: the given code, error: {}}.
  Json prettier(const std::string& code, const Json& options = nullptr) const;

  // The generated code minified ("jsmin.js") or obfuscated (a method naming
  // "javascript-obfuscator"); warnings go to `host` (null: the log only).
  std::string transform(const std::string& code, const std::string& method,
                        const std::string& obfuscatorSettings, IHost* host = nullptr) const;

  // The translated line made lintable alone: comment cut, braces balanced,
  // then the patch rules for block parts.
  static std::string _prep_for_check(std::string text);

  // Names declared in the BASIC objects of the project, walk order, an
  // array name that is also a function name left out.
  static TranslateNames ScanProject(const TarnObjectPtr& project);
  // Scans of a project made in this process. A translation with a project
  // reuses the last scan of that project while no script, language or tree
  // of the process changed since (TarnObject::CodeRevision).
  static std::uint64_t ScansMade();
  // A project's names with their request fields, for translate_scanned.
  struct ProjectScan;
  // The project's scan: the last one while no code changed since
  // (TarnObject::CodeRevision), else made now on this thread.
  static std::shared_ptr<const ProjectScan> ScanFor(const TarnObjectPtr& project);
  // translate with a project, its names taken from `scan`: reads no object,
  // so other threads may call it while the project changes.
  std::string translate_scanned(const std::string& code, const ProjectScan& scan,
                                const Json& options = Json::object()) const;
  // The same over scripts given directly.
  static TranslateNames ScanScripts(const std::vector<std::string>& scripts);
  // Drops from `names.arrays` every name that is also a function name.
  static void DropFunctionArrays(TranslateNames& names);

 private:
  // The "functions", "arrays" and "variables" fields of a translate request.
  static std::string NameFields(const TranslateNames& names);
  // The MD5 under which the service keeps the lists: of the three JSON texts joined by line feeds.
  static std::string NamesKey(const TranslateNames& names);
  // The service's answer to translating `code` with the request fields `fields`.
  Json TranslateRequest(const std::string& code, const std::string& fields) const;
  // The field asking the service to format the output with `options` itself.
  static std::string FormatField(const Json& options);
  // Names the project's lists by their key, sending them when the service asks.
  Json TranslateProject(const std::string& code, const ProjectScan& scan, const Json& options) const;
  // The output of a translate answer; throws TranslatorError for its errors.
  static std::string Answer(Json answer);
  // The answer's output, formatted with `options` unless it holds "<script>";
  // unformatted when the formatter fails.
  std::string Finish(Json answer, const Json& options) const;
  // The formatter's answer object, or nothing when the call or its answer failed.
  std::optional<Json> PrettierAnswer(const std::string& code, const Json& options) const;
  // POSTs and answers the parsed JSON; throws HttpError, or Error when the
  // answer is not JSON. `status` receives the HTTP status when given.
  Json Post(const std::string& operation, const std::string& body, bool json,
            long* status = nullptr) const;
  static std::string Form(const std::vector<std::pair<std::string, std::string>>& fields);

  std::string base_;
};

}  // namespace kestrel
