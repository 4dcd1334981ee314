/*
 * Deploys the open project to a local folder, by FTP or by SFTP. Each way resolves its target
 * first, then has the controller's generator write the application to a folder, and finally copies
 * or uploads that folder. Settings come from the first global server entry combined with the
 * project's own values. Failures leave as exceptions through busy_cursor, and the callers must
 * handle them.
 */
#include "deploy/DeployTargets.h"

#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/controller/ProjectSecrets.h"
#include "core/config/Settings.h"
#include "core/controller/IDEController.h"
#include "net/LocalCopy.h"
#include "net/RemoteDeploy.h"
#include "model/generate/DeployError.h"
#include "model/generate/Generator.h"

namespace kestrel {

namespace {
// Only the first server entry is used. The pointer refers into the controller's settings, so it
// must not be kept across a change to that list.
const SettingsRecord* GlobalEntry(const IDEController& c) {
  if (!c.GetSettings() || c.GetSettings()->deploy_servers.empty()) return nullptr;
  return &c.GetSettings()->deploy_servers.front();
}

// Returns the first direct child that is a page, or null when no project is open or it has none;
// callers report both cases as no open project.
TarnObjectPtr PageOf(const IDEController& c) {
  if (!c.GetCurrent()) return nullptr;
  for (const auto& child : c.GetCurrent()->Children())
    if (child->Kind() == BuiltinKind::Page) return child;
  return nullptr;
}

std::string DeployMode(const IDEController& c) {
  const SettingsRecord* g = GlobalEntry(c);
  if (!g) return {};
  auto it = g->find("deploymode");
  return it == g->end() ? std::string() : it->second;
}

// GetCurrent() is used without a check, so callers must have found a page first, as Target and
// LocalDeploy do.
std::string Generate(IDEController& c, DeployFlags flags) {
  auto folder = c.generator().Deploy(flags);
  if (!folder) throw DeployError(Translate("The application could not be generated"), c.GetCurrent()->DebugText());
  return *folder;
}

// Collects and checks everything the upload needs before generation starts, so that a bad port or
// page id does not cost a full generation.
RemoteTarget Target(IDEController& c) {
  const DeploySettings s = deploy_settings(c);
  RemoteTarget t;
  t.port = ParsePort(s.port);  // before anything is generated
  t.server = s.server;
  t.path = s.path;
  t.userName = s.userName;
  t.password = s.password;
  t.key = s.key;
  auto page = PageOf(c);
  if (!page) throw DeployError(Translate("No project is open"), "");
  t.pageId = page->Id();
  CheckPageId(t.pageId);
  return t;
}

// FTP and SFTP: system files included, only the page files on refresh.
std::string GenerateForUpload(IDEController& c, bool refresh) {
  DeployFlags flags;
  flags.refresh = refresh;
  return Generate(c, flags);
}

// The returned function holds a reference to the controller and must not outlive it; here it is
// used only during the upload call.
StatusFn Status(IDEController& c) {
  return [&c](const std::string& text) { c.SetStatusText(text, 0); };
}
}  // namespace

DeploySettings deploy_settings(const IDEController& c) {
  const Json* values = c.GetCurrent() ? &c.GetCurrent()->Values() : nullptr;
  DeploySettings s = MakeDeploySettings(GlobalEntry(c), values);
  // A project with its own location takes its password from the secrets store, replacing whatever
  // MakeDeploySettings put there.
  if (!UsesGlobalLocation(values)) s.password = c.secrets().DeployPassword(*c.GetCurrent());
  return s;
}

std::string deploy_location(const IDEController& c) { return DeployLocationText(GlobalEntry(c), deploy_settings(c)); }

std::string LocalDeploy(IDEController& c, std::optional<std::string> localPath, bool projName, bool translate,
                        std::optional<int> hotreload_port) {
  return busy_cursor([&] {
    auto page = PageOf(c);
    if (!page) throw DeployError(Translate("No project is open"), "");
    DeployFlags flags;
    flags.translate = translate;
    flags.desktop = DeployMode(c) == "desktop";
    // A path passed by the caller takes precedence over the configured one, even if it is empty,
    // since only the presence of the optional is tested.
    const std::string base = localPath ? *localPath : deploy_settings(c).localPath;
    const std::string target = LocalDeployTarget(base, page->Id(), projName);
    const std::string generated = Generate(c, flags);
    // Without a hot reload port, -1 is passed on.
    return CopyDeployment(generated, target, hotreload_port.value_or(-1));
  });
}

void FtpDeploy(IDEController& c, bool refresh) {
  busy_cursor([&] {
    const RemoteTarget t = Target(c);
    const std::string folder = GenerateForUpload(c, refresh);
    FtpOptions o;
    // The controller stores the choice as active mode, the client wants passive, hence the
    // negation.
    o.passive = !c.FtpActive();
    // The protocol trace goes to the debug log only in builds below the release level.
    if (TarnBuild::LEVEL() < TarnBuild::REL) o.trace = [](const std::string& line) { log::GetLogger("FTP").Debug(line); };
    auto ftp = MakeFtpClient(o);
    FtpUpload(*ftp, t, folder, refresh, Status(c));
    // Reached only if the upload did not throw, so a failed deployment is not noted as done.
    c.NoteDeployed();
  });
}

// Runs the same steps as FtpDeploy, but the client takes its options with the upload call rather
// than on creation.
void SftpDeploy(IDEController& c, bool refresh) {
  busy_cursor([&] {
    const RemoteTarget t = Target(c);
    const std::string folder = GenerateForUpload(c, refresh);
    SftpOptions o;  // the user's known hosts
    auto sftp = MakeSftpClient();
    SftpUpload(*sftp, o, t, folder, refresh, Status(c));
    c.NoteDeployed();
  });
}

}  // namespace kestrel
