/*
 * Uploads the open project to GaleServer as a zip made in the temporary folder. GaleDeploy creates
 * an app there if the page has no id yet, then generates, zips, checks the size and uploads,
 * keeping the page's galeAppId in step with the server. Server calls go through Network, which
 * turns an HttpError into a DeployError. The generated folder and the archive belong to Removed
 * objects, so they go on return and on exception alike.
 */
#include "deploy/GaleDeploy.h"

#include <filesystem>
#include <system_error>

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "net/ZipFolder.h"
#include "model/generate/DeployError.h"
#include "model/generate/Generator.h"
#include "model/host/Host.h"
#include "platform/Http.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("GaleDeploy"); }

TarnObjectPtr PageOf(const IDEController& c) {
  if (!c.GetCurrent()) return nullptr;
  for (const auto& child : c.GetCurrent()->Children())
    if (child->Kind() == BuiltinKind::Page) return child;
  return nullptr;
}

// Removes a path when it goes out of scope, whatever happened before.
struct Removed {
  std::string path;
  ~Removed() {
    if (path.empty()) return;
    // Errors go into ec and are ignored, since a destructor must not throw, least of all while
    // another exception is on its way.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string NewArchivePath() {
  std::string pattern = (fs::temp_directory_path() / "kestrel-gale-XXXXXX.zip").string();
  // The 4 is the length of ".zip", the part after the X's that must stay. The file exists from
  // here on, which reserves its name until ZipFolder writes it.
  if (!MakeTempFile(pattern, 4)) throw DeployError(Translate("Could not create a temporary file"), pattern);
  return pattern;
}

template <class F>
auto Network(F&& call) -> decltype(call()) {
  // Answers whatever the call answers, also nothing, as for login. Exceptions other than HttpError
  // pass through unchanged.
  try {
    return call();
  } catch (const HttpError& e) {
    Log().Error(std::string("GaleServer request failed: ") + e.what());
    throw DeployError(e.what(), Translate("Network error."));
  }
}
}  // namespace

std::string GaleServerAddress(const Settings& s) {
  std::string a = s.galeServer.empty() ? TarnBuild::GALE_SERVER() : s.galeServer;
  while (!a.empty() && a.back() == '/') a.pop_back();
  return a;
}

std::string GaleDashboardAddress(const Settings& s) {
  // Differs from GaleServerAddress only when the setting is empty: the production server is taken
  // here, not what GALE_SERVER() answers.
  std::string a = s.galeServer.empty() ? std::string(TarnBuild::GALE_PRODUCTION_SERVER) : s.galeServer;
  while (!a.empty() && a.back() == '/') a.pop_back();
  return a;
}

void CheckArchiveSize(const std::string& archive, std::uintmax_t limit) {
  const std::uintmax_t size = fs::file_size(archive);
  // The limit itself is still allowed: with a limit of 100, 100 bytes pass and 101 throw.
  if (size > limit) throw DeployError("File too big", std::to_string(size));
}

GaleUploadResult GaleDeploy(IDEController& c, const GaleDeployOptions& options) {
  return busy_cursor([&] {
    auto page = PageOf(c);
    if (!page) throw DeployError(Translate("No project is open"), "");
    std::string appId = page->GetText("galeAppId");
    const std::string projId = page->Id();
    const std::string base = GaleServerAddress(*c.GetSettings());
    GaleApi api(base, c.GetSettings()->gale_email, c.GetSettings()->gale_password, base);
    api.stallSeconds = options.stallSeconds;

    if (appId.empty()) {
      c.SetStatusText(Translate("Creating a new GaleServer app"), 0);
      Network([&] { api.login(); });
      nlohmann::json record = Network([&] { return api.create_app(projId); });
      auto id = record.find("id");
      // The id may come as text or as a number. A number 42 is turned into "42" by dump; text is
      // read with get, as dump would put quotes around it.
      if (id == record.end() || !(id->is_string() || id->is_number()))
        throw GaleError(200, "UnknownNetworkError", "There was a problem contacting GaleServer.");
      appId = id->is_string() ? id->get<std::string>() : id->dump();
      // Stored before generating and uploading, so that a later failure does not make the next
      // attempt create a second app.
      c.set_property({page}, "galeAppId", appId);
    }

    c.SetStatusText(Translate("Deploying your project to a temporary location"), 0);
    DeployFlags flags;
    flags.gale = true;
    auto generated = c.generator().Deploy(flags);
    if (!generated) throw DeployError(Translate("The application could not be generated"), projId);
    // Takes charge of the folder at once, so a failing zip or upload still removes it.
    Removed folder{*generated};

    Removed archive{NewArchivePath()};
    c.SetStatusText(Translate("Compressing your project"), 0);
    try {
      ZipFolder(folder.path, archive.path);
    } catch (const ZipError& e) {
      throw DeployError(e.what(), archive.path);
    }

    c.SetStatusText(Translate("Uploading your project to GaleServer"), 0);
    CheckArchiveSize(archive.path, options.maxArchiveBytes);
    GaleUploadResult result = Network([&] { return api.upload(projId, appId, archive.path); });
    // The server may answer with another id than the one sent. The page then takes that one, so
    // the next deploy goes to the same app.
    if (result.app_id != appId) c.set_property({page}, "galeAppId", result.app_id);
    c.SetStatusText(Translate("Ready"), 0);
    return result;
  });
}

}  // namespace kestrel
