// The application generator: turns the open project into the folder of a web
// application (index.html, code.js, the code modules' files, the manifest's
// files with databases as import scripts, the runtime and framework files,
// the web-app files and, for native builds, config.xml).
//
// Paths formed from project data are confined: every source to the project
// folder or the installation, every target to the output folder. A name
// with "..", an absolute path outside both, or a link out is refused with a
// message box, and the generation goes on without that file.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/TempFolders.h"
#include "model/generate/CodeTranslator.h"
#include "model/generate/DeployError.h"
#include "model/generate/ObjectGenerator.h"
#include "model/host/Host.h"
#include "model/object/TarnObject.h"

namespace kestrel {

// What the generator needs of the controller. PostStatusText lets the event
// loop run once; CurrentProject is the open project (its first child the page).
class IGeneratorController : public IObjectController {
 public:
  // Message boxes over the main window.
  virtual IHost* Host() = 0;
  // Asks the work panel and the property grid to commit pending edits.
  virtual void CommitViews() = 0;
  // Asks every view to commit (`_commit`), before basic2js.
  virtual void CommitAll() { CommitViews(); }
  // set_property: stores, marks the project changed, tells the views.
  virtual void SetProperty(TarnObject& object, const std::string& name, Json value, bool batch = false) = 0;
  // `localPath` of the deployment settings, for a log line.
  virtual std::string DeployLocalPath() const { return {}; }
};

struct DeployFlags {
  bool refresh = false;     // only the page files, into the run folder
  bool design = false;      // the design page, no code.js, a new folder every time
  bool designIndex = true;  // design: index.html, the design page of every form (the editors write one form's each)
  bool system = true;       // copy the required runtime files
  bool cordova = false;     // native build: Cordova tag, default policy, config.xml, no web-app files
  bool phonegap = false;    // older native build: config.xml, sounds copied as files too
  bool gale = false;        // hosting: the hosting client's script tag
  bool translate = true;    // BASIC module files translated, else copied as they are
  bool desktop = false;     // desktop browser: empty content security policy
  std::string platform{};   // native platform; changes no file
};

// The default policy of native builds with none of their own.
inline constexpr const char* CORDOVA_DEFAULT_CSP =
    "default-src * gap://ready file:; style-src 'self' 'unsafe-inline' *; "
    "script-src 'self' 'unsafe-inline' 'unsafe-eval' *; img-src 'self' data:;";

class Generator {
 public:
  // `meta` is the toolbox's meta map ("libraries"); `installDir` INSTALL_DIR.
  Generator(IGeneratorController& controller, std::shared_ptr<ICodeTranslator> translator, Json meta,
            std::string installDir);

  // The output folder, or nothing when config.xml could not be made. Every
  // other failure throws (TranslatorError, TemplateError, DeployError, ...).
  std::optional<std::string> Deploy(const DeployFlags& flags = {});

  // Copies a file, or a folder (whose target must not exist yet), making the
  // target's folders. Throws DeployError(failure, "('source', 'target')").
  static void CopyFile(const std::string& source, const std::string& target);

  // The project's library files, each once, by library and by file.
  std::vector<std::string> GetLibraryRequiredFiles(bool cordova = false) const;
  // "<script>init</script>\n" for each library with an init script.
  std::string GetLibraryInitScripts() const;
  // Tools command: every BASIC script of the project becomes JavaScript.
  void basic2js();

  // The run folder of the last run generation; empty at start.
  const std::string& last_deppath() const { return lastDeppath_; }
  void set_last_deppath(std::string path) { lastDeppath_ = std::move(path); }
  // At the end of the session: removes the design and run folders this
  // generator made in the temporary folder.
  void RemoveSessionFolders();

  // A pair of source path and name below the output folder ("/" separators).
  using CopyItem = std::pair<std::string, std::string>;
  // Every file below `folder` (and its subfolders, hidden ones included)
  // except "Thumbs.db" and names beginning with "."; names relative to
  // `base`, "%20" in a file's own name read as a blank. Files that lead out
  // of `base` through a link are left out and named in `refused`.
  static std::vector<CopyItem> ScanDir(const std::string& folder, const std::string& base,
                                       std::vector<std::string>* refused = nullptr);
  // Python-style quote(): UTF-8 percent-encoding keeping letters, digits, "_.-~/".
  static std::string PercentEncode(const std::string& name);

  // Where the pwa.js template is read from (INSTALL_DIR/tarn/library/pwa.js).
  std::string PwaTemplatePath() const;

 private:
  struct Run;
  void ReadManifest(Run& run);
  void RequiredFiles(Run& run);
  void CodeModuleFiles(Run& run);
  void CopyAll(Run& run);
  void WriteNotices(const Run& run);
  void Message(const std::string& text);
  void AddFolder(Run& run, const std::string& folder);
  void WriteText(const Run& run, const std::string& name, const std::string& text);
  std::string MakeOutputFolder(const DeployFlags& flags);
  std::optional<std::string> InstallSource(const std::string& name) const;

  IGeneratorController& controller_;
  std::shared_ptr<ICodeTranslator> translator_;
  Json meta_;
  std::string installDir_;
  std::string lastDeppath_;
  std::vector<SessionTempFolder> sessionFolders_;  // made in the temporary folder, removed at the end
  FormOutputCache formCache_;                      // of the generations other than design ones
  FormOutputCache designReqFiles_;                 // the forms' required files, of the design ones
};

}  // namespace kestrel
