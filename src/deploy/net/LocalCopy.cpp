/*
 * Copies a generated site into a local deployment folder and then deletes the generated one. Files
 * whose bytes already match are not rewritten. With a hot-reload port, index.html is written
 * separately with a script that reloads the page on "refresh". LocalDeployTarget works out a
 * folder path, and CopyDeployment fills the folder it is given and returns the path of its
 * index.html.
 */
#include "deploy/net/LocalCopy.h"

#include <filesystem>

#include "core/base/Paths.h"
#include "core/base/SafeSave.h"
#include "core/base/StrFormat.h"
#include "core/base/TarnLog.h"
#include "deploy/net/RemoteDeploy.h"
#include "model/generate/DeployError.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Deploy"); }

// Whether the file `to` holds `text` already.
bool Holds(const fs::path& to, const std::string& text) {
  std::error_code ec;
  // The size test spares reading files that cannot match. An error counts as different, so the
  // caller writes the file.
  if (!fs::is_regular_file(to, ec) || fs::file_size(to, ec) != text.size() || ec) return false;
  try {
    return ReadWholeFile(to.string()) == text;
  } catch (const std::exception&) {
    return false;
  }
}

// A target with the same bytes is left as it is (its mode made the source's),
// so that whatever watches the folder sees only the files that changed.
void CopyKeeping(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const auto size = fs::file_size(from);
  if (fs::is_regular_file(to, ec) && fs::file_size(to, ec) == size && !ec && Holds(to, ReadWholeFile(from.string()))) {
    const auto mode = fs::status(from).permissions();
    if (fs::status(to).permissions() != mode) fs::permissions(to, mode);
    return;
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::permissions(to, fs::status(from).permissions());
  // A rewritten file takes the source's time, while an unchanged one keeps its own.
  fs::last_write_time(to, fs::last_write_time(from));
}
}  // namespace

// Ends with its own </body>, because CopyDeployment puts this text in place of that tag.
std::string HotReloadScript(int port) {
  const std::string s12(12, ' '), s14(14, ' '), s16(16, ' ');
  return "\n" + s12 + "<script>\n" + s12 + "var ws = new WebSocket('ws://127.0.0.1:" + std::to_string(port) + "/');\n" +
         s12 + "ws.addEventListener('message', function (event) {\n" + s14 + "if (event.data === 'refresh') {\n" + s16 +
         "document.location.reload(true);\n" + s14 + "}\n" + s12 + "});\n" + s12 + "</script>\n" + s12 +
         "</body>\n" + s12;
}

// A folder named www is used as it is: "/srv/www" stays even with projName set, while "/srv/site"
// with page "shop" becomes "/srv/site/shop".
std::string LocalDeployTarget(const std::string& localPath, const std::string& pageId, bool projName) {
  const bool www = localPath.size() >= 4 &&
                   (localPath.compare(localPath.size() - 4, 4, "\\www") == 0 ||
                    localPath.compare(localPath.size() - 4, 4, "/www") == 0);
  if (www || !projName) return localPath;
  CheckPageId(pageId);
  return (fs::path(localPath) / pageId).string();
}

std::string CopyDeployment(const std::string& generated, const std::string& target, int hotreloadPort) {
  std::error_code ec;
  if (!fs::is_directory(target, ec)) {
    fs::create_directories(target, ec);
    if (ec) {
      Log().Warning(Fmt("Could not create deployment path: {} - {}", target, ec.message()));
      throw DeployError(ec.message(), target);
    }
  }
  // Removed before the copy, so they are present afterwards only if this generation brings them.
  for (const char* name : {"OfflineApp.manifest", "OfflineApp.appcache"}) fs::remove(fs::path(target) / name, ec);

  const fs::path root = fs::canonical(generated);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    const std::string to = RequireConfinedPath(target, rel);
    // The iterator gives a folder before its contents, so the parent exists when a file is copied.
    if (it->is_directory()) {
      if (!fs::is_directory(to)) {
        fs::create_directory(to);
        fs::permissions(to, fs::status(it->path()).permissions());
      }
    } else if (it->is_regular_file()) {
      if (!ConfinedPath(root.string(), rel)) continue;  // a link out of the generated folder
      if (hotreloadPort > 0 && rel == "index.html") continue;  // written below with the script
      CopyKeeping(it->path(), to);
    }
  }

  const std::string index = (fs::path(target) / "index.html").string();
  const fs::path source = root / "index.html";
  if (hotreloadPort > 0 && fs::is_regular_file(source)) {
    std::string html = ReadWholeFile(source.string());
    const std::string script = HotReloadScript(hotreloadPort);
    const std::string tag = "</body>";
    std::string out;
    size_t pos = 0;
    // Replaces each </body>, matched in lower case only; a page without one passes through
    // unchanged by the final append.
    for (size_t at; (at = html.find(tag, pos)) != std::string::npos; pos = at + tag.size())
      out += html.substr(pos, at - pos) + script;
    out += html.substr(pos);
    const auto perms = fs::status(source).permissions();
    if (!Holds(index, out)) SafeSave(index, out);
    fs::permissions(index, perms, ec);
  }
  // Comes last, so an exception above leaves the generated folder in place; a failure to delete is
  // ignored.
  fs::remove_all(generated, ec);
  return index;
}

}  // namespace kestrel
