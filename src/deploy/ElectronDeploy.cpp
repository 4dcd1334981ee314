/*
 * Turns the open project into an npm package inside an "electron" folder, then starts or packages
 * it. Run works in a fixed order: checks, icon and licence, package.json, npm install, the
 * generated files copied over, the main script and index.html adapted, and last the npm commands
 * of the mode. RunNpm runs each blocking command and reports its failure, while the started app is
 * spawned separately and outlives the call. That app is held in active_, which Active empties once
 * the process has ended and End terminates.
 */
#include "deploy/ElectronDeploy.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>
#include <wx/frame.h>

#include "platform/ChildProcess.h"
#include "base/Paths.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "base/TarnLog.h"
#include "core/controller/IDEController.h"
#include "core/dialogs/ClipboardMessageDialog.h"
#include "model/generate/DeployError.h"
#include "model/generate/Generator.h"
#include "model/host/Host.h"
#include "model/project/ProjectPaths.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
const log::Logger& Log() { return log::GetLogger("Electron"); }

std::string Trim(const std::string& s) {
  // For "  ab\r" b is 2 and the last kept index is 3, so two characters remain. Text of blanks
  // only gives an empty string.
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // Lines are split at "\n", and Trim then takes off the "\r" of Windows line ends. Empty lines
  // are kept as empty strings.
  for (std::string line; std::getline(in, line);) out.push_back(Trim(line));
  return out;
}

std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> out;
  std::istringstream in(command);
  // Splits at whitespace and knows no quoting: "run pack --prefix electron" gives four words. An
  // argument holding a space cannot be passed this way.
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string ReadText(const fs::path& p) {
  // Binary mode keeps line ends as they are, so Run can compare a saved package.json byte for
  // byte. A file that cannot be opened reads as an empty string.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty: it would match at every position and the loop would
  // not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The text as it stands inside a JSON string.
std::string JsonInner(const std::string& value) {
  // Escapes what JSON needs escaped and cuts off the two outer quotes: My "App" becomes My
  // \"App\". Bytes that are not valid UTF-8 are replaced instead of making dump throw.
  const std::string quoted = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

// Compares whole path components, so a folder "Samples2" does not count as inside "Samples". The
// root itself counts as inside, and an empty root contains nothing.
bool Inside(const fs::path& folder, const fs::path& root) {
  if (root.empty()) return false;
  std::error_code ec;
  // Resolves links and ".." in the part of the path that exists, so two spellings of one folder
  // compare equal.
  const fs::path f = fs::weakly_canonical(folder, ec);
  const fs::path r = fs::weakly_canonical(root, ec);
  auto fi = f.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++fi) {
    if (ri->empty()) continue;  // a trailing separator
    if (fi == f.end() || *fi != *ri) return false;
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> ChildEnv(const ElectronTools& t) {
  const char* path = std::getenv("PATH");
  // The tools folder goes last, so a program the user already has on PATH is found before the
  // installation's. Without a PATH variable the child gets the tools folder alone.
  return {{"PATH", path ? std::string(path) + (TarnBuild::WIN ? ";" : ":") + t.binDir : t.binDir}};
}

bool Tell(IDEController& c, const std::string& text) {
  // Without a host the text is dropped, and the answer is false either way.
  if (IHost* host = c.Host()) host->MessageBox(text, "Kestrel", MB_OK);
  return false;
}

// The prelude of the wrapper's page requires the runtime's jQuery under the
// name "tarn/library/jquery3.js", whether the application loads jQuery or
// not; its licence notice goes with it.
void WrapperJQuery(IDEController& c, const fs::path& electron) {
  const fs::path install = TarnBuild::INSTALL_DIR();
  const fs::path source = install / "tarn" / "library" / "jquery" / "jquery.min.js";
  std::error_code ec;
  // A missing library is reported but does not stop the run: the caller goes on with the wrapper.
  if (!fs::is_regular_file(source, ec)) {
    Tell(c, Substitute(Translate("{icon} not found."), "{icon}", source.string()));
    return;
  }
  const fs::path target = electron / "tarn" / "library" / "jquery3.js";
  fs::create_directories(target.parent_path());
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  const fs::path notice = install / "tarn" / "library" / "notices" / "jquery.txt";
  const fs::path notices = electron / "ThirdPartyNotices.txt";
  if (!fs::is_regular_file(notice, ec)) return;
  const std::string text = ReadText(notice);
  const std::string had = fs::is_regular_file(notices, ec) ? ReadText(notices) : std::string();
  // The notice is appended only when its whole text is not there yet, so repeated runs do not pile
  // up copies. The heading is written only for a file that was empty or absent.
  if (had.find(text) == std::string::npos) SafeSave(notices.string(), (had.empty() ? "Third-party notices\n" : had) + text);
}

// Every file of `from` over `to`, times and modes kept; the web-app files stay out.
void CopyOver(const fs::path& from, const fs::path& to) {
  // Merges rather than mirrors: what is in `to` but not in `from` stays. That keeps node_modules
  // and the build folder of earlier runs. The two web-app files are skipped at every depth.
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const fs::path target = to / entry.path().filename();
    if (entry.is_directory()) {
      CopyOver(entry.path(), target);
      continue;
    }
    const std::string name = entry.path().filename().string();
    if (name == "manifest.json" || name == "pwa.js") continue;
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    fs::last_write_time(target, fs::last_write_time(entry.path()));
    fs::permissions(target, entry.status().permissions());
  }
}
}  // namespace

ElectronTools InstalledElectronTools() {
  const fs::path node = fs::path(TarnBuild::INSTALL_DIR()) / "node";
  ElectronTools t;
  t.binDir = (node / "bin").string();
  t.node = (node / "bin" / (TarnBuild::WIN ? "node.exe" : "node")).string();
  // npm is started as a script handed to this Node.js program, so no npm launcher has to be on
  // PATH.
  t.npm = (node / "node_modules" / "npm" / "bin" / "npm-cli.js").string();
  return t;
}

ChildProcess* Electron::Active() {
  // An app that ended by itself is noticed only here, when somebody asks. The pointer answered is
  // borrowed: it is valid until End, the next Run, or a later call that finds the process ended.
  if (active_ && !active_->Running()) active_.reset();
  return active_.get();
}

void Electron::End() {
  if (!active_) return;
  // Terminate comes before the handle is dropped. A second call finds active_ empty and does
  // nothing.
  active_->Terminate();
  active_.reset();
}

namespace {
// Logs and shows the output of a failed command, and blocks until the dialog is closed. The answer
// is always false, so that RunNpm can return it directly.
bool ReportFailedChild(IDEController& c, const std::string& name, const std::string& output) {
  Log().Info("command " + Translate("failed"));
  for (const auto& line : Lines(output)) Log().Error(line);
  ClipboardMessageDialog dialog(c.GetFrame(), wxString::FromUTF8("subprocess " + name + "\n" + output),
                                "subprocess exception");
  dialog.CentreOnParent();
  dialog.ShowModal();
  return false;
}

// npm with the command's words, output merged; false (reported) on failure.
bool RunNpm(IDEController& c, const ElectronTools& t, const std::vector<std::string>& words, const fs::path& cwd) {
  // This joined text serves only the log and the failure dialog. The child receives the words as
  // separate arguments, so nothing needs quoting.
  std::string command;
  for (const auto& w : words) command += (command.empty() ? "" : " ") + w;
  Log().Info("npm: " + command);
  Log().Info("npmPath: " + t.node + ", " + t.npm);
  ChildOptions o;
  o.argv = {t.node, t.npm};
  o.argv.insert(o.argv.end(), words.begin(), words.end());
  o.cwd = cwd.string();
  // With both streams in one pipe a single read loop drains everything, and the search for "npm
  // error" below sees stderr too.
  o.mergeStderr = true;
  o.newProcessGroup = true;  // a stalled command ends with what it started
  o.env = ChildEnv(t);
  auto child = ChildProcess::Spawn(o);
  std::string text;
  auto heard = std::chrono::steady_clock::now();
  bool stalled = false;
  for (;;) {
    const size_t before = text.size();
    // The 200 ms limit brings control back here while npm is silent; without it the stall check
    // could not run.
    if (!child->ReadSome(text, std::chrono::milliseconds(200))) break;
    const auto now = std::chrono::steady_clock::now();
    if (text.size() != before) {
      // Any new output restarts the clock, so the limit measures silence and not total time. With
      // five minutes allowed, an install of twenty minutes passes if it prints something every
      // minute.
      heard = now;
    } else if (now - heard >= t.stall) {
      stalled = true;
      child->Terminate();
      break;
    }
  }
  // Also called after Terminate, to collect the ended child. The stall note is then added to the
  // output, so that the dialog tells why the command ended; five minutes show as 300 seconds.
  const int status = child->Wait();
  if (stalled) {
    text += "\n" + Fmt(Translate("Ended after {} seconds without output."),
                       std::chrono::duration_cast<std::chrono::seconds>(t.stall).count());
  }
  // A failing script makes npm 11 exit non-zero without printing "npm error".
  if (stalled || status != 0 || text.find("npm error") != std::string::npos)
    return ReportFailedChild(c, command, text);
  for (const auto& line : Lines(text)) Log().Info(line);
  return true;
}

// Answers the first child that is a page, or null when no project is open or it has no page.
TarnObjectPtr PageOf(const IDEController& c) {
  if (!c.GetCurrent()) return nullptr;
  for (const auto& child : c.GetCurrent()->Children())
    if (child->Kind() == BuiltinKind::Page) return child;
  return nullptr;
}

}  // namespace

void Electron::Run(IDEController& c, const std::string& mode) {
  const ElectronTools& t = tools;
  Log().Info("Electron: " + mode);
  c.SetStatusText(Translate("Setting up Electron"), 0);
  const TarnObjectPtr project = c.GetCurrent();
  const TarnObjectPtr page = PageOf(c);
  if (!project || !page) return;
  // Made absolute first, because the parent path of a bare file name would be empty.
  const fs::path folder = fs::absolute(fs::path(project->GetText("filename"))).parent_path();
  // Everything below writes into the project's folder, so a project among the samples is refused
  // before the first folder is made.
  if (Inside(folder, TarnBuild::SAMPLES_DIR())) {
    Tell(c, Translate("Project is in the Samples folder. Please save to a working directory before running this "
                      "operation."));
    return;
  }
  const std::string title = page->GetText("title");
  // The title fills {title} in the templates and begins the installer's file name, which is why a
  // space is refused here.
  if (title.find(' ') != std::string::npos) {
    Tell(c, Translate("Title cannot have spaces in it."));
    return;
  }

  const fs::path electron = folder / "electron";
  fs::create_directories(electron);
  const fs::path gitignore = folder / ".gitignore";
  if (fs::is_regular_file(gitignore)) {
    const std::string text = ReadText(gitignore);
    // The added text begins with its own newline, so the next run finds it and adds nothing:
    // "dist" becomes "dist\nelectron\n". A project without a .gitignore does not get one.
    if (text.find("\nelectron\n") == std::string::npos) SafeSave(gitignore.string(), text + "\nelectron\n");
  }
  fs::create_directories(electron / "build");

  // The icon: below the installation for "tarn/...", else below the project.
  std::string icon = page->GetText("electronIcon");
  if (icon.empty()) icon = "tarn/images/512.png";
  const bool installed = icon.rfind("tarn/", 0) == 0;
  const std::string root = installed ? TarnBuild::INSTALL_DIR() : folder.string();
  // The icon path must stay below its root. When there is no such path, or no file at it, the user
  // is told and the run goes on without copying an icon.
  const std::optional<std::string> iconPath = ConfinedPath(root, icon);
  std::error_code ec;
  if (iconPath && fs::is_regular_file(*iconPath, ec)) {
    const fs::path target = electron / "build" / "icon.png";
    fs::copy_file(*iconPath, target, fs::copy_options::overwrite_existing);
    fs::last_write_time(target, fs::last_write_time(*iconPath));
    fs::permissions(target, fs::status(*iconPath).permissions());
  } else {
    Tell(c, Substitute(Translate("{icon} not found."), "{icon}", iconPath ? *iconPath : (fs::path(root) / icon).string()));
  }
  const std::string eula = page->GetText("EULA");
  if (!eula.empty()) SafeSave((electron / "build" / "license_en.txt").string(), eula);

  // An empty title is replaced by the page's id, and an empty description by that name, so neither
  // placeholder in the package is filled with nothing.
  const std::string name = title.empty() ? page->Id() : title;
  std::string description = page->GetText("description");
  if (description.empty()) description = name;
  ReplaceAll(description, "\"", "'");

  std::string dependencies = "{}";
  const fs::path ownPackage = folder / "package.json";
  if (fs::is_regular_file(ownPackage)) {
    const std::string text = ReadText(ownPackage);
    // Found by plain text search, which needs exactly this spelling with one space before the
    // brace. The block ends at the first "}", which works because the entries are plain name and
    // version pairs. Without a match the wrapper gets "{}".
    const auto at = text.find("\"dependencies\": {");
    if (at != std::string::npos) {
      const auto open = text.find('{', at);
      const auto close = text.find('}', open);
      if (close != std::string::npos) dependencies = text.substr(open, close - open + 1);
    }
  }
  std::string package = page->GetText("electronPackage");
  // The placeholders stand inside JSON strings, so each value is escaped by JsonInner first; a raw
  // quote or backslash would break package.json.
  ReplaceAll(package, "{title}", JsonInner(name));
  ReplaceAll(package, "{version}", JsonInner(page->GetText("version")));
  ReplaceAll(package, "{description}", JsonInner(description));
  ReplaceAll(package, "{id}", JsonInner(page->Id()));
  // The quotes around this placeholder are replaced along with it, so that an object and not a
  // string ends up in the package.
  ReplaceAll(package, "\"{dependencies}\"", dependencies);

  // Puts npm's version into the log. Its answer is not used: a failure is shown by RunNpm, but
  // does not end the run.
  RunNpm(c, t, {"-v"}, folder);
  const fs::path packageFile = electron / "package.json";
  // The package the last install completed for: an install that failed or
  // was cut short runs again at the next command, though package.json,
  // written before it, already holds the package.
  const fs::path installStamp = electron / "node_modules" / ".kestrel-installed-package.json";
  // The install is skipped only when both the stamp and package.json equal the package just built.
  // A changed version or description is therefore enough to install again.
  if (!fs::is_regular_file(installStamp) || ReadText(installStamp) != package || !fs::is_regular_file(packageFile) ||
      ReadText(packageFile) != package) {
    // Removed before package.json is written, so an install that breaks off leaves no stamp
    // behind.
    fs::remove(installStamp, ec);
    SafeSave(packageFile.string(), package);
    c.SetStatusText(Translate("Updating node modules"), 0);
    if (!RunNpm(c, t, {"install"}, electron)) {
      c.SetStatusText("", 0);
      return;
    }
    // The folder may be absent when there was nothing to install, and the stamp needs it.
    fs::create_directories(installStamp.parent_path(), ec);
    SafeSave(installStamp.string(), package);
  }

  c.SetStatusText(Translate("Deploying to Electron"), 0);
  DeployFlags flags;
  flags.translate = true;
  flags.desktop = false;
  const std::optional<std::string> generated = c.generator().Deploy(flags);
  if (!generated) throw DeployError(Translate("The application could not be generated"), project->DebugText());
  // Must come before jQuery, the main script and the page are written, since it overwrites files
  // of the same name. It also brings in a fresh index.html, so the script inserted below does not
  // pile up from run to run.
  CopyOver(*generated, electron);
  fs::remove_all(*generated, ec);
  WrapperJQuery(c, electron);

  std::string main = page->GetText("electronMain");
  ReplaceAll(main, "{title}", title);
  ReplaceAll(main, "{electronDevTools}", page->GetText("electronDevTools"));
  SafeSave((electron / "electronMain.js").string(), main);

  const fs::path index = electron / "index.html";
  if (fs::is_regular_file(index)) {
    std::string html = ReadText(index);
    // The web-app files stay out of the wrapper: so do the page's links to them.
    ReplaceAll(html, "<link rel='manifest' href='manifest.json'>", "");
    ReplaceAll(html, "<script src='pwa.js'></script>", "");
    const auto at = html.find("<script ");
    if (at != std::string::npos) {
      // Goes before the first script tag that has an attribute, so jQuery is defined when the
      // application's scripts load. The inner order matters: require runs first, then `module` is
      // hidden, so that libraries testing for it register as browser globals instead of CommonJS
      // modules.
      html.insert(at,
                  "<script>\n"
                  "  const isElectron=true;\n"
                  "  window.$ = window.jQuery = require('./tarn/library/jquery3.js');\n"
                  "  if (typeof module === 'object') {window.module=module; module=undefined;}\n"
                  "</script>\n");
      SafeSave(index.string(), html);
    }
  }

  if (mode == "Run") {
    // Ends the app of the last run first, so that active_ is free for the new one.
    End();
    c.SetStatusText(Translate("Running Electron App"), 0);
    ChildOptions o;
    // The words after the bare "--" are passed on by npm to the start script instead of being read
    // as npm's own options.
    o.argv = {t.node, t.npm, "run", "start", "--prefix", "electron", "--", "--enable-logging=file",
              "--log-file=./electron_debug.log"};
    o.cwd = folder.string();
    o.pipeStderr = true;
    o.newSession = true;       // not ended with the environment's session or group
    o.endWithParent = false;  // nor when the environment ends
    o.env = ChildEnv(t);
    auto child = ChildProcess::Spawn(o);
    child->DrainInBackground(1 << 20);  // a chatty app never stalls on a full pipe
    child->Release();
    // An app that ends within this time is reported if it left anything but blanks on stderr;
    // otherwise its end is quiet. An app still running is taken as started and handed to active_,
    // where Active and End find it.
    if (child->WaitFor(t.startCheck)) {
      const std::string err = child->DrainedStderr(std::chrono::seconds(1));
      if (!Trim(err).empty()) ReportFailedChild(c, "electron run error", err);
    } else {
      Log().Info("No startup error");
      active_ = std::move(child);
    }
  } else if (mode == "Make") {
    c.SetStatusText(Translate("Packaging Electron app"), 0);
    RunNpm(c, t, Words("run pack --prefix electron"), folder);
    c.SetStatusText(Translate("Creating distributable Electron app"), 0);
    if (RunNpm(c, t, Words("run dist --prefix electron"), folder)) {
      // The name is put together here and not looked up on disk, hence the wording of the message.
      // Title "Demo" and version "1.2" give electron/dist/Demo-1.2.dmg on a Mac, and the same name
      // ending in exe elsewhere.
      const std::string p = Fmt("electron/dist/{}-{}.{}", title, page->GetText("version"), TarnBuild::MAC ? "dmg" : "exe");
      Tell(c, Substitute(Translate("Installer successfully created. It is in {p}.\n\nIf it is not there, check for errors "
                                   "using View Log in the About screen"),
                         "{p}", p));
    }
  }
  c.SetStatusText(Translate("Ready"), 0);
}

void Electron::Deploy(IDEController& c, const std::string& mode) {
  busy_cursor([&] { Run(c, mode); });
}

}  // namespace kestrel
