/*
 * Prepares a native build from the open project and hands it to a worker thread for upload.
 * GaleBuilderDeploy first makes its checks and asks the user, and only then changes the disk: it
 * generates the application, lays out the "galebuilder" folder, writes the description and zips
 * the whole. GaleBuilderThread takes one submission at a time, so it is asked once before the work
 * and again by Start. The outcome arrives later through the job's post function, which
 * PostGaleBuilderResult supplies for the main window.
 */
#include "deploy/GaleBuilderDeploy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/app.h>

#include <filesystem>

#include "base/Paths.h"
#include "base/SafeSave.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "core/config/EmptySetting.h"
#include "core/config/Settings.h"
#include "core/controller/GuiThread.h"
#include "core/controller/IDEController.h"
#include "core/controller/ProjectSecrets.h"
#include "frame/MainFrame.h"
#include "net/ZipFolder.h"
#include "model/generate/DeployError.h"
#include "model/generate/Generator.h"
#include "model/host/Host.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("GaleBuilderDeploy"); }

TarnObjectPtr PageOf(const IDEController& c) {
  if (!c.GetCurrent()) return nullptr;
  for (const auto& child : c.GetCurrent()->Children())
    if (child->Kind() == BuiltinKind::Page) return child;
  return nullptr;
}

bool Inside(const fs::path& folder, const fs::path& root) {
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(folder, ec), r = fs::weakly_canonical(root, ec);
  // An unresolvable root comes back empty and counts as containing nothing. Otherwise whole
  // components are compared, so "Samples2" is not inside "Samples".
  if (r.empty()) return false;
  auto fi = f.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi)
    if (fi == f.end() || *fi != *ri) return false;
  return true;
}

std::string HostOf(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  const size_t end = url.find_first_of("/:", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A picture named by the page (relative to the project folder), else the installation's.
std::string Picture(const std::string& projectFolder, const std::string& named, const char* fallback) {
  if (named.empty()) return (fs::path(TarnBuild::INSTALL_DIR()) / "tarn/images" / fallback).string();
  // Throws PathEscapeError for a name that leads out of the project folder; the deploy turns that
  // into a DeployError.
  return RequireConfinedPath(projectFolder, named);
}
}  // namespace

GaleBuilderPost PostGaleBuilderResult(std::weak_ptr<const void> alive, wxEvtHandler* window) {
  // Everything is captured by value, because the function is called long after this one has
  // returned. The window is a bare pointer, so it may be used only inside the continuation that
  // `alive` guards.
  return [alive = std::move(alive), window](int status, const std::string& value) {
    ContinueOnGuiThread(alive, [window, status, value] {
      wxThreadEvent e(EVT_GALEBUILDER);
      e.SetInt(status);
      e.SetString(wxString::FromUTF8(value));
      window->ProcessEvent(e);
    });
  };
}

// The issuer loses its trailing slashes, while the api address is taken as set; GaleBuilderDeploy
// puts the trimmed address in its place.
GaleBuilderTokenClaims GaleBuilderClaims(const Settings& s) {
  GaleBuilderTokenClaims c;
  c.secret = s.build_GaleBuilderSharedSecret;
  c.installId = s.installId;
  c.issuer = s.helpWebsite;
  while (!c.issuer.empty() && c.issuer.back() == '/') c.issuer.pop_back();
  c.api = s.galeBuilderServer;
  c.web = s.galeBuilderWeb;
  c.mailDomain = HostOf(s.helpWebsite);
  return c;
}

void MoveFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return;
  // Only the error for two different filesystems leads to the copy. Any other failure, such as
  // missing permission, is thrown at once.
  if (ec != std::errc::cross_device_link) throw DeployError(ec.message(), CopyPairText(from, to));
  // Links are copied as links, not as the files they point to.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) throw DeployError(ec.message(), CopyPairText(from, to));
  // The copy is complete by now, so a source that cannot be removed is not treated as a failure.
  fs::remove_all(from, ec);
}

bool GaleBuilderDeploy(IDEController& c, const GaleBuilderDeployOptions& options) {
  return busy_cursor([&]() -> bool {
    Log().Info("GaleBuilderDeploy");
    auto page = PageOf(c);
    if (!page || !c.GetCurrent()) return false;
    const fs::path projectFolder = fs::path(c.GetCurrent()->GetText("filename")).parent_path();
    // The build folder, the certificates folder and the archive are all made beside the project
    // file, so a sample project is refused first.
    if (Inside(projectFolder, TarnBuild::SAMPLES_DIR())) {
      c.Host()->MessageBox(Translate("Project is in the Samples folder. Please save to a working directory before "
                                     "running this operation."),
                           "Kestrel", MB_OK);
      return false;
    }
    auto refuseBusy = [&c] {
      c.Host()->MessageBox(Translate("A build is still being uploaded. Please wait until it has finished."), "Kestrel",
                           MB_OK);
    };
    // Asked before any preparation, because that deletes and rebuilds the "galebuilder" folder.
    if (GaleBuilderThread::Busy()) {
      refuseBusy();
      return false;
    }
    // The service's address, and without credentials what signs the fallback token.
    const Settings& s = *c.GetSettings();
    for (const auto& [setting, value] :
         std::vector<std::pair<const char*, const std::string*>>{
             {"galeBuilderServer", &s.galeBuilderServer},
             {"build_GaleBuilderSharedSecret", s.build_GaleBuilderCertificate.empty() ? &s.build_GaleBuilderSharedSecret : nullptr},
             {"helpWebsite", s.build_GaleBuilderCertificate.empty() ? &s.helpWebsite : nullptr},
             {"galeBuilderWeb", s.build_GaleBuilderCertificate.empty() ? &s.galeBuilderWeb : nullptr}}) {
      // A null pointer marks a setting that is not needed. With a certificate set only
      // galeBuilderServer is checked; without one all four must be filled. The first empty one is
      // named to the user and ends the deploy.
      if (value && value->empty()) {
        c.Host()->MessageBox(EmptySettingText(setting), "Kestrel", MB_OK);
        return false;
      }
    }
    if (c.Host()->MessageBox(Translate("OK to deploy to GaleBuilder now?"), "Kestrel", MB_OK | MB_CANCEL) != ANSWER_OK)
      return false;

    c.SetStatusText(Translate("Setting up GaleBuilderDeploy"), 0);
    const fs::path certificates = projectFolder / "certificates";
    const fs::path build = projectFolder / "galebuilder";
    std::error_code ec;
    // The certificates folder is created if absent and kept between builds, as it holds the user's
    // files. The build folder is emptied instead, so that nothing from an earlier build gets into
    // the archive.
    fs::create_directories(certificates, ec);
    fs::remove_all(build, ec);

    DeployFlags flags;
    flags.cordova = true;
    flags.platform = page->GetText("platform");
    auto generated = c.generator().Deploy(flags);
    if (!generated) return false;

    // The build folder holds signing passwords: only the user reads it.
    fs::create_directories(build, ec);
    ::chmod(build.c_str(), 0700);
    // The build folder must exist and "www" must not, so that the generated folder itself takes
    // that name. MoveFolder is used because the generated folder may lie on another filesystem.
    MoveFolder(*generated, (build / "www").string());
    // config.xml is generated among the web files, but belongs at the top of the build folder.
    fs::rename(build / "www/config.xml", build / "config.xml", ec);
    if (ec) throw DeployError(ec.message(), CopyPairText((build / "www/config.xml").string(), (build / "config.xml").string()));
    Generator::CopyFile(certificates.string(), (build / "certificates").string());

    fs::create_directories(build / "resources", ec);
    try {
      Generator::CopyFile(Picture(projectFolder.string(), page->GetText("phoneGapIcon"), "1024.png"),
                          (build / "resources/iconTemplate.png").string());
      Generator::CopyFile(Picture(projectFolder.string(), page->GetText("phoneGapSplash"), "2732.png"),
                          (build / "resources/splashTemplate.png").string());
    } catch (const PathEscapeError& e) {
      throw DeployError(e.what(), build.string());
    }

    const std::string key = page->GetText("googlePlayKey");
    // The key is named relative to the build folder, for example "certificates/my.key". The test
    // must therefore follow the copying of the certificates; it decides whether the description is
    // told that the key is inside.
    std::optional<std::string> keyPath = key.empty() ? std::nullopt : ConfinedPath(build.string(), key);
    const bool keyInside = keyPath && fs::is_regular_file(*keyPath, ec);
    nlohmann::json description;
    try {
      // The signing passwords live in the credential store, not in the page.
      nlohmann::ordered_json values = page->Values();
      for (const auto& field : PageSecretFields()) values[field] = c.secrets().PageSecret(*c.GetCurrent(), field);
      description = GaleBuilderDescription(values, TarnBuild::VERSION, keyInside);
    } catch (const std::invalid_argument& e) {
      throw DeployError(e.what(), page->Id());
    }
    const std::string json = (build / "galebuilder.json").string();
    SafeSave(json, GaleBuilderJsonText(description));
    ::chmod(json.c_str(), 0600);

    c.SetStatusText(Translate("Compressing your project..."), 0);
    const std::string zip = (projectFolder / "galebuilder.zip").string();
    {
      // Made in a folder only the user can enter, then moved beside the project.
      std::string staging = (projectFolder / ".galebuilder-XXXXXX").string();
      if (!MakeTempFolder(staging)) throw DeployError(Translate("Could not create a temporary folder"), staging);
      const std::string staged = (fs::path(staging) / "galebuilder.zip").string();
      try {
        ZipFolder(build.string(), staged, 0600);
        fs::rename(staged, zip);
      } catch (const ZipError& e) {
        fs::remove_all(staging, ec);
        throw DeployError(e.what(), zip);
      } catch (const fs::filesystem_error& e) {
        fs::remove_all(staging, ec);
        throw DeployError(e.what(), zip);
      }
      fs::remove_all(staging, ec);
    }

    c.SetStatusText(Translate("Uploading to GaleBuilder and processing your project..."), 0);
    Log().Info("Calling GaleBuilder " + page->GetText("platform") + " " + page->GetText("release"));
    GaleBuilderThread::Job job;
    job.api = c.GetSettings()->galeBuilderServer;
    while (!job.api.empty() && job.api.back() == '/') job.api.pop_back();
    job.zipPath = zip;
    job.platform = page->GetText("platform");
    job.credentials = c.GetSettings()->build_GaleBuilderCertificate;
    job.beta = page->GetText("beta") == "1" ? "1" : "";
    job.claims = GaleBuilderClaims(*c.GetSettings());
    // The claims must name the same address the job calls, so the one without trailing slashes
    // replaces the one from the settings.
    job.claims.api = job.api;
    job.limits = options.limits;
    // A post function from the caller comes first. Otherwise the main frame receives the result,
    // with its life token guarding against a window closed during the upload.
    if (options.post) job.post = options.post;
    else if (auto* main = dynamic_cast<MainFrame*>(c.GetFrame())) job.post = PostGaleBuilderResult(main->life.Token(), main);
    if (!GaleBuilderThread::Start(std::move(job))) {
      // Another upload began meanwhile: the status bar must not claim this one.
      fs::remove(zip, ec);
      c.SetStatusText(Translate("Ready"), 0);
      refuseBusy();
      return false;
    }
    // From here the upload runs on its own. True says that it was started, not that it succeeded.
    c.SetStatusText(Translate("Uploading..."), 0);
    return true;
  });
}

}  // namespace kestrel
