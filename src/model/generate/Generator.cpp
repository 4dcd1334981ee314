/*
 * Turns the open project into a folder of web files. Deploy drives one generation and passes a Run
 * from step to step: ReadManifest and RequiredFiles fill its copy lists, MakeOutputFolder sets its
 * output folder, and the writing and copying steps work from both. The page object carries state
 * as well, since Deploy stores headers, policy and database names on it before the page text is
 * made. A file that is missing or lies outside its folder mostly costs a message and is left out,
 * while translation errors end the generation by an exception.
 */
#include "model/generate/Generator.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/Digest.h"
#include "base/HtmlEscape.h"
#include "base/Paths.h"
#include "base/SafeSave.h"
#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "base/TempFolders.h"
#include "model/generate/FileWalk.h"
#include "model/generate/SQLiteWrapper.h"
#include "model/generate/WebManifest.h"
#include "model/project/ProjectPaths.h"
#include "model/translator/Translator.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {

const log::Logger& Log() { return log::GetLogger("Generate"); }

// Quotes and backslashes get a backslash in front, so the text it's becomes 'it\'s' and the pair
// built by CopyPairText stays readable.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// Turns the empty result of a failed creation into an exception, so callers can use the path
// without testing it.
SessionTempFolder NewTempFolder(const char* prefix) {
  SessionTempFolder folder = MakeSessionTempFolder(prefix);
  if (folder.empty()) throw DeployError("Cannot make a temporary folder", std::string(prefix) + "...");
  return folder;
}

std::string Slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

// Both paths are resolved through links first, so a link inside the root that points elsewhere
// counts as outside. With root /p, the file /p/a/b gives "a/b" and is within, while /q/x gives
// "../q/x" and is not. The root itself gives "." and counts as within.
bool Within(const fs::path& root, const fs::path& p) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(root, ec), q = fs::weakly_canonical(p, ec);
  auto rel = q.lexically_relative(r);
  return !rel.empty() && *rel.begin() != "..";
}

// Restores a page value when the generation ends, also by an error.
class RestoreValue {
 public:
  RestoreValue(TarnObject& o, std::string name) : o_(o), name_(std::move(name)) {
    if (const Json* v = o.StoredValue(name_)) saved_ = *v;
  }
  // An empty saved_ means that the object had no stored value at the start. The value is then
  // removed rather than stored as an empty one, so the object ends as it began.
  ~RestoreValue() {
    if (saved_)
      o_.StoreValue(name_, *saved_);
    else
      o_.RemoveValue(name_);
  }

 private:
  // Held by reference, so the object must outlive this guard.
  TarnObject& o_;
  std::string name_;
  std::optional<Json> saved_;
};

// Whether the application opens a database: a manifest database, or code
// that calls SqlOpenDatabase or SQLImport (every other database word needs
// a database from one of them).
// A plain scan, not a regular expression: it runs over all code at every
// generation, and the library's engine took most of a run at 1,000 forms.
bool AsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` holds `word` (lower case) in any letter case, with no word
// character on either side.
bool HoldsWord(std::string_view text, std::string_view word) {
  // The word must not be empty, since its first character is read at once. "SQLImport(" matches
  // "sqlimport", but "xsqlimport" fails on the character before it and "sqlimports" on the one
  // after.
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (AsciiLower(text[i]) != word[0] || (i > 0 && AsciiWordChar(text[i - 1]))) continue;
    std::size_t k = 1;
    while (k < word.size() && AsciiLower(text[i + k]) == word[k]) ++k;
    if (k == word.size() && (i + k == text.size() || !AsciiWordChar(text[i + k]))) return true;
  }
  return false;
}

// A manifest database settles the answer at once and saves the scan over the project's scripts.
bool UsesDatabase(const TarnObjectPtr& project, bool manifestDatabases) {
  if (manifestDatabases) return true;
  for (const auto& o : TarnLoader::walk_project(project)) {
    const std::string text = o->GetText("script");
    if (HoldsWord(text, "sqlopendatabase") || HoldsWord(text, "sqlimport")) return true;
  }
  return false;
}

}  // namespace

std::string CopyPairText(const std::string& source, const std::string& target) {
  return "(" + Quote(source) + ", " + Quote(target) + ")";
}

// The state of one generation, living on Deploy's stack. The required files are kept apart from
// copyList because CopyAll adds them only with the system flag, and WriteNotices looks at them
// alone. dbFiles holds the names of the import scripts made from databases, not of the databases.
struct Generator::Run {
  DeployFlags flags;
  TarnObjectPtr project, page;
  std::string projectDir, outDir;
  std::vector<CopyItem> copyList;
  std::vector<CopyItem> required;
  std::vector<std::string> dbFiles;
  std::vector<SessionTempFolder> tempFolders;  // of this generation's import scripts
  std::unique_ptr<ObjectGenerator> gen;
  // A status text lets the event loop run, so another generation may run
  // inside this one: each removes only its own temporary files.
  ~Run() {
    // Errors are dropped because this may run while an exception is on its way out of Deploy.
    for (const auto& f : tempFolders) {
      std::error_code e;
      fs::remove_all(f.path(), e);
    }
  }
};

// An empty installDir stays empty, which InstallSource and RequiredFiles take to mean that there
// is no installation to look in.
Generator::Generator(IGeneratorController& controller, std::shared_ptr<ICodeTranslator> translator, Json meta,
                     std::string installDir)
    : controller_(controller),
      translator_(std::move(translator)),
      meta_(std::move(meta)),
      // Absolute: a generation makes the project folder the current one.
      installDir_(installDir.empty() ? installDir : fs::absolute(installDir).lexically_normal().string()) {}

// The text goes to the log first, so it is kept even when there is no host to show a box.
void Generator::Message(const std::string& text) {
  Log().Warning(text);
  if (IHost* h = controller_.Host()) h->MessageBox(text, "Kestrel", MB_OK | MB_ICON_WARNING);
}

std::string Generator::PwaTemplatePath() const {
  return (fs::path(installDir_) / "tarn" / "library" / "pwa.js").string();
}

std::optional<std::string> Generator::InstallSource(const std::string& name) const {
  // Only a plain relative name: the installation's own files may be links
  // into its data folder, so the check is on the name.
  if (name.empty() || name.find('\0') != std::string::npos || installDir_.empty()) return std::nullopt;
  // Backslashes are turned before the path is split, so that "..\x" also shows its ".." part on
  // systems where a backslash is an ordinary character.
  fs::path p(Slashes(name));
  if (p.is_absolute() || p.has_root_name()) return std::nullopt;
  // The test is on the parts and does not resolve them: even "a/../b", which would stay inside, is
  // refused.
  for (const auto& part : p)
    if (part == "..") return std::nullopt;
  fs::path full = fs::path(installDir_) / p;
  std::error_code ec;
  if (!fs::exists(full, ec)) return std::nullopt;
  return full.string();
}

std::string Generator::PercentEncode(const std::string& name) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned: std::isalnum is undefined for negative values, and the shift
  // below needs 0 to 255. A blank is 0x20, so c >> 4 is 2 and c & 15 is 0, which gives "%20"; a
  // UTF-8 letter of two bytes gives two such groups.
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '~' || c == '/') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::vector<Generator::CopyItem> Generator::ScanDir(const std::string& folder, const std::string& base,
                                                    std::vector<std::string>* refused) {
  std::vector<CopyItem> out;
  for (const auto& file : WalkFiles(folder)) {
    std::string own = file.filename().string();
    // The test looks at the file's own name and not at its folders: "img/.keep" is dropped,
    // ".data/a.txt" is kept.
    if (own == "Thumbs.db" || StartsWith(own, ".")) continue;
    if (!Within(base, file)) {
      Log().Warning(Fmt("{} leads out of {} and is left out", file.string(), base));
      if (refused) refused->push_back(file.lexically_relative(fs::path(base)).generic_string());
      continue;
    }
    fs::path rel = file.lexically_relative(fs::path(base));
    std::string parent = Slashes(rel.parent_path().string());
    // Folder names keep their "%20": "my%20dir/a%20b.png" becomes "my%20dir/a b.png". The source
    // path is left as it is on disk, or the copy would not find the file.
    std::string name = ReplaceAll(own, "%20", " ");
    CopyItem item{file.string(), parent.empty() ? name : parent + "/" + name};
    if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(std::move(item));
  }
  return out;
}

void Generator::CopyFile(const std::string& source, const std::string& target) {
  std::error_code ec;
  if (fs::is_directory(source, ec)) {
    if (fs::exists(target, ec))
      throw DeployError(Fmt("The folder {} exists already", target), CopyPairText(source, target));
    // An error here is not tested: the copy below then fails itself and puts its own error into
    // ec.
    fs::create_directories(fs::path(target).parent_path(), ec);
    fs::copy(source, target, fs::copy_options::recursive, ec);
    if (ec) throw DeployError(ec.message(), CopyPairText(source, target));
    return;
  }
  // Tries the plain copy first. Only when it fails are the target's folders made and the copy
  // tried once more, so the usual case costs no extra folder work and the error reported is that
  // of the second try.
  auto attempt = [&]() -> std::error_code {
    std::error_code e;
    fs::path to = fs::path(target).lexically_normal();
    // Source and target may be the same file, which copy_file would report as an error. Nothing
    // needs copying then, so it counts as success.
    if (fs::exists(to, e) && fs::equivalent(source, to, e)) return {};
    e.clear();
    fs::copy_file(source, to, fs::copy_options::overwrite_existing, e);
    return e;
  };
  ec = attempt();
  if (!ec) return;
  std::error_code mk;
  fs::create_directories(fs::path(target).parent_path(), mk);
  ec = attempt();
  if (!ec) return;
  Log().Info(Fmt("Exception while copying {} to {}: {}", source, target, ec.message()));
  throw DeployError(ec.message(), CopyPairText(source, target));
}

std::vector<std::string> Generator::GetLibraryRequiredFiles(bool) const {
  std::vector<std::string> out;
  IObjectController& c = controller_;
  TarnObjectPtr project = c.CurrentProject();
  if (!project || !meta_.is_object() || !meta_.contains("libraries")) return out;
  Json libraries = project->GetProperty("libraries");
  if (!libraries.is_array()) return out;
  const Json& known = meta_["libraries"];
  static const JFormatter jf;
  // The file names in the meta map are templates, formatted here with an empty _tarndir. The
  // duplicate test compares the formatted names, so a file shared by two libraries is listed once,
  // at its first place.
  TemplateVars vars;
  vars.Set("_tarndir", "");
  for (const auto& lib : libraries) {
    if (!lib.is_string() || !known.contains(lib.get<std::string>())) continue;
    const Json& entry = known[lib.get<std::string>()];
    if (!entry.is_object() || !entry.contains("requiredfiles") || !entry["requiredfiles"].is_array()) continue;
    for (const auto& f : entry["requiredfiles"]) {
      if (!f.is_string()) continue;
      std::string name = jf.format(f.get<std::string>(), vars);
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    }
  }
  return out;
}

std::string Generator::GetLibraryInitScripts() const {
  std::string out;
  TarnObjectPtr project = static_cast<IObjectController&>(controller_).CurrentProject();
  if (!project || !meta_.is_object() || !meta_.contains("libraries")) return out;
  Json libraries = project->GetProperty("libraries");
  if (!libraries.is_array()) return out;
  const Json& known = meta_["libraries"];
  for (const auto& lib : libraries) {
    // A library that the meta map does not know is passed over without a message, as in
    // GetLibraryRequiredFiles.
    if (!lib.is_string() || !known.contains(lib.get<std::string>())) continue;
    const Json& entry = known[lib.get<std::string>()];
    if (entry.is_object() && entry.contains("initscript") && entry["initscript"].is_string() &&
        !entry["initscript"].get<std::string>().empty())
      out += "<script>" + entry["initscript"].get<std::string>() + "</script>\n";
  }
  return out;
}

void Generator::basic2js() {
  controller_.PostStatusText(Translate("Converting to JavaScript..."));
  // Pending edits must be committed before the scripts are read, or the translation would work on
  // the old text.
  controller_.CommitAll();
  TarnObjectPtr project = controller_.CurrentProject();
  if (project)
    for (const auto& o : TarnLoader::walk_project(project)) {
      if (o->GetText("language") != "BASIC") continue;
      std::string js;
      try {
        // The translation is complete before the object is changed, so a script that fails stays
        // BASIC. The objects before it in the walk are converted already and remain so.
        js = translator_->translate(o->GetText("script"), project);
      } catch (TranslatorError& e) {
        // The translator is given only text, so the object's id is added here for whoever reports
        // the error.
        e.set_object(o->Id());
        throw;
      }
      controller_.SetProperty(*o, "script", js);
      controller_.SetProperty(*o, "language", "JavaScript", true);
    }
  controller_.PostStatusText(Translate("Ready"));
}

void Generator::RemoveSessionFolders() {
  for (const auto& folder : sessionFolders_) {
    std::error_code ec;
    fs::remove_all(folder.path(), ec);
    if (ec) Log().Warning(Fmt("Could not remove {}: {}", folder.path(), ec.message()));
  }
  // The path is forgotten together with the folders, so the next run generation makes a new folder
  // instead of looking for the removed one.
  sessionFolders_.clear();
  lastDeppath_.clear();
  formCache_.Clear();
}

std::string Generator::MakeOutputFolder(const DeployFlags& flags) {
  if (flags.design) return sessionFolders_.emplace_back(NewTempFolder("kestrel-design-")).path();
  std::error_code ec;
  // Whatever folder lastDeppath_ names, also one given through set_last_deppath, is emptied and
  // used again, so run generations keep the same path. An entry that cannot be removed ends the
  // generation, since old files would otherwise mix with the new ones.
  if (!lastDeppath_.empty() && fs::is_directory(lastDeppath_, ec)) {
    for (fs::directory_iterator it(lastDeppath_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code e2;
      fs::remove_all(it->path(), e2);
      if (e2) throw DeployError(e2.message(), it->path().string());
    }
    return lastDeppath_;
  }
  lastDeppath_ = sessionFolders_.emplace_back(NewTempFolder("kestrel-run-")).path();
  return lastDeppath_;
}

// The name may hold folders, which are made first. A name that leads out of the output folder is
// reported and skipped, and the caller is not told.
void Generator::WriteText(const Run& run, const std::string& name, const std::string& text) {
  auto target = ConfinedPath(run.outDir, Slashes(name));
  if (!target) {
    Message(OutsideFolderMessage(name));
    return;
  }
  std::error_code ec;
  fs::create_directories(fs::path(*target).parent_path(), ec);
  SafeSave(*target, text);
}

void Generator::AddFolder(Run& run, const std::string& folder) {
  std::vector<std::string> refused;
  // Names are relative to the project folder and not to the scanned one, so "a.png" in "img" is
  // copied to "img/a.png". Two items are equal only if both source and name agree.
  for (auto& item : ScanDir(folder, run.projectDir, &refused))
    if (std::find(run.copyList.begin(), run.copyList.end(), item) == run.copyList.end())
      run.copyList.push_back(std::move(item));
  for (const auto& name : refused) Message(OutsideFolderMessage(name));
}

void Generator::ReadManifest(Run& run) {
  std::string text = run.page->GetText("manifest");
  // A text with bare carriage returns would otherwise be read as one long line. With "\r\n" the
  // line feeds needed for splitting are there already.
  if (text.find('\r') != std::string::npos && text.find("\r\n") == std::string::npos)
    std::replace(text.begin(), text.end(), '\r', '\n');
  bool skipping = false;
  std::size_t start = 0;
  // Each pass moves start one past the line feed or the end of the text, which ends the loop. For
  // "a\nb" of size 3, start is 0, 2 and then 4. A text that ends in a line feed gives one more,
  // empty line, which is skipped below.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = ObjectGenerator::Trim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    std::string upper = line;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (StartsWith(line, "#") || upper == "CACHE MANIFEST") continue;
    // Entries under these headings are not files to ship, so they are passed over until a "CACHE:"
    // line. The headings must be tested before the skipping flag is, or no later section could end
    // the skipping.
    if (upper == "NETWORK:" || upper == "FALLBACK:") {
      skipping = true;
      continue;
    }
    if (upper == "CACHE:") {
      skipping = false;
      continue;
    }
    if (line.empty() || skipping || StartsWith(line, "http://") || StartsWith(line, "https://") ||
        StartsWith(line, "rtsp://"))
      continue;
    std::string name = line, options;
    // What follows the first comma is kept as options for the database import below; for other
    // files it has no effect.
    if (auto comma = line.find(','); comma != std::string::npos) {
      name = ObjectGenerator::Trim(line.substr(0, comma));
      options = line.substr(comma + 1);
    }
    name = Slashes(name);
    auto path = ConfinedProjectPath(run.projectDir, name);
    if (!path) {
      Message(OutsideFolderMessage(name));
      continue;
    }
    std::error_code ec;
    if (!fs::exists(*path, ec)) {
      Message(Substitute(Translate("Could not find file in manifest: {filepath}"), "{filepath}", *path));
      continue;
    }
    if (fs::is_directory(*path, ec)) {
      AddFolder(run, *path);
      continue;
    }
    std::string ext = Extension(name);
    // A run generation ships a database as a script that imports it. A design generation has no
    // use for the data and falls through to the plain copy at the end of the loop.
    if ((ext == ".db" || ext == ".sqlite") && !run.flags.design) {
      std::string script = sqlite2json(*path, SQL_IMPORT_PREFIX, SQL_IMPORT_SUFFIX, options, controller_.Host());
      SessionTempFolder folder = NewTempFolder("kestrel-db-");
      std::string temp = (fs::path(folder.path()) / (fs::path(name).stem().string() + ".js")).string();
      // The folder is handed to the run before the script is saved, so ~Run removes it even if
      // saving throws. temp had to be formed earlier, as folder is moved from here.
      run.tempFolders.push_back(std::move(folder));
      SafeSave(temp, script);
      // The extension is cut by its length: "data/shop.db" has 12 characters, 9 are kept, and the
      // result is "data/shop.js". The script so takes the database's place in the output folder.
      std::string jsName = name.substr(0, name.size() - ext.size()) + ".js";
      run.copyList.emplace_back(temp, jsName);
      run.dbFiles.push_back(jsName);
      continue;
    }
    run.copyList.emplace_back(*path, name);
  }
}

void Generator::RequiredFiles(Run& run) {
  std::vector<std::string> names = GetLibraryRequiredFiles(run.flags.cordova);
  for (auto& n : run.gen->ReqFiles(*run.project))
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  for (const auto& name : names) {
    if (name.empty() || StartsWith(name, "http")) continue;
    // The installation is searched first, so its file wins over a project file of the same name.
    // Its name is not percent-encoded, unlike those of the project's files below.
    if (auto inst = InstallSource(name)) {
      run.required.emplace_back(*inst, Slashes(name));
      continue;
    }
    fs::path p(name);
    if (p.is_absolute()) {
      // Only files of the project or of the installation are shipped.
      // The installation is trusted with its own links: a lexical test there.
      auto inInstall = [&] {
        if (installDir_.empty()) return false;
        auto rel = p.lexically_normal().lexically_relative(fs::path(installDir_));
        return !rel.empty() && *rel.begin() != "..";
      };
      if (inInstall() || Within(run.projectDir, p)) {
        // An absolute path loses its folders: "/p/img/a b.png" lands as "a%20b.png" at the top of
        // the output folder. A relative one keeps them, as "img/a%20b.png".
        run.required.emplace_back(name, PercentEncode(BaseName(name)));
      } else {
        Message(OutsideFolderMessage(name));
      }
      continue;
    }
    auto source = ConfinedProjectPath(run.projectDir, Slashes(name));
    if (!source) {
      Message(OutsideFolderMessage(name));
      continue;
    }
    run.required.emplace_back(*source, PercentEncode(Slashes(name)));
  }
  // SQLite for browsers without WebSQL; the runtime loads it only there.
  if (!run.flags.design && UsesDatabase(run.project, !run.dbFiles.empty())) {
    for (const char* name : {"tarn/library/sqljs/sql-asm.js", "tarn/library/sqljs/LICENSE"})
      if (auto inst = InstallSource(name)) run.required.emplace_back(*inst, name);
  }
}

// The licence notices of the frameworks the application carries, as a file of
// its own, so that no minifier or obfuscator strips them.
void Generator::WriteNotices(const Run& run) {
  static const std::string library = "tarn/library/";
  std::string text;
  std::vector<std::string> done;
  for (const auto& entry : run.required) {
    const std::string& name = entry.second;
    // The folder is the part between the library prefix and the next slash. In
    // "tarn/library/sqljs/sql-asm.js" the prefix has 13 characters and the slash is at 18, which
    // gives "sqljs". "tarn/library/pwa.js" has no further slash and so no notice of its own.
    const auto slash = name.find('/', library.size());
    if (!StartsWith(name, library) || slash == std::string::npos) continue;
    std::string folder = name.substr(library.size(), slash - library.size());
    if (std::find(done.begin(), done.end(), folder) != done.end()) continue;
    done.push_back(folder);
    if (auto notice = InstallSource(library + "notices/" + folder + ".txt")) text += ReadWholeFile(*notice);
  }
  if (text.empty()) return;
  WriteText(run, "ThirdPartyNotices.txt",
            "Third-party notices\n\nThis application carries the open-source files below, each under its own "
            "licence, whose text follows its name.\n" +
                text);
}

void Generator::CodeModuleFiles(Run& run) {
  for (const auto& child : run.page->Children()) {
    if (child->Kind() != BuiltinKind::Code) continue;
    TarnObject& code = *child;
    const std::string language = code.GetText("language"), src = Slashes(code.GetText("src"));
    const std::string script = code.GetText("script");
    if (language == "PHP") {
      // Only the base name counts, so "api/get.php" is written as "get.php" at the top of the
      // output folder. Without a src the object's id serves as the name.
      std::string name = src.empty() ? code.Id() : BaseName(src);
      if (name.find(".php") == std::string::npos) name += ".php";
      WriteText(run, name, script);
      continue;
    }
    // A module without a src has no file of its own, so nothing is written for it here.
    if (src.empty() || (language != "Other" && language != "JavaScript" && language != "BASIC")) continue;
    const std::string ext = Extension(src);
    auto obfuscated = [&](std::string js) {
      if (code.GetText("obfuscate") == "true")
        js = translator_->transform(js, run.page->GetText("obfuscation"), run.page->GetText("obfuscatorSettings"),
                                    controller_.Host());
      return js;
    };
    // A literal "</script>" would end the script element early if the code stood inside a page. In
    // a JavaScript string the backslash changes nothing. Style sheets and PHP are written from the
    // unescaped script.
    auto escaped = ReplaceAll(script, "</script>", "<\\/script>");
    if (ext == ".css") {
      WriteText(run, BaseName(src), script);
    } else if (ext == ".mp3" || ext == ".wav") {
      auto path = ConfinedProjectPath(run.projectDir, src);
      if (!path) {
        Message(OutsideFolderMessage(src));
        continue;
      }
      // The sound becomes a script named after the object's id, with the bytes as Base64 in a call
      // to Tarn.decodeSound. A file that cannot be read costs a message and this module alone.
      std::string bytes;
      try {
        bytes = ReadWholeFile(*path);
      } catch (const std::exception&) {
        Message(Substitute(Translate("Missing file: {file}"), "{file}", src));
        continue;
      }
      WriteText(run, code.Id() + ".js",
                "Tarn.decodeSound('" + JFormatter().convert_field(code.Id(), 'j', {}).json().get<std::string>() +
                    "', '" + Base64Encode(bytes) + "');");
      if (run.flags.phonegap) CopyFile(*path, RequireConfinedPath(run.outDir, BaseName(src)));
    } else if (ext == ".bas" && run.flags.translate) {
      std::string js;
      try {
        js = translator_->translate(escaped, run.project);
      } catch (TranslatorError& e) {
        e.set_object(code.Id());
        throw;
      }
      WriteText(run, code.Id() + ".js", obfuscated(js));
    } else if (ext == ".js") {
      WriteText(run, BaseName(src), obfuscated(escaped));
    } else {
      // Other kinds are taken from the project folder, not from the script text, and keep their
      // path: "lib/a.txt" stays "lib/a.txt", whereas "lib/a.js" above is written as "a.js".
      auto path = ConfinedProjectPath(run.projectDir, src);
      if (!path) {
        Message(OutsideFolderMessage(src));
        continue;
      }
      std::error_code ec;
      if (!fs::exists(*path, ec)) {
        Message(Substitute(Translate("Missing file: {file}"), "{file}", src));
        continue;
      }
      if (fs::is_directory(*path, ec)) {
        // A folder is only listed here and copied later, so this method must run before CopyAll.
        AddFolder(run, *path);
      } else {
        // A failure here is not caught and ends the generation, unlike one in CopyAll.
        CopyFile(*path, RequireConfinedPath(run.outDir, src));
      }
    }
  }
}

void Generator::CopyAll(Run& run) {
  std::vector<CopyItem> items = run.copyList;
  // The required files come last, so at an equal name they overwrite the manifest's file.
  if (run.flags.system) items.insert(items.end(), run.required.begin(), run.required.end());
  if (run.flags.design) {
    items.emplace_back((fs::path(installDir_) / "jsutils" / "design.js").string(), "tarn/design.js");
    items.emplace_back((fs::path(installDir_) / "images" / "designscreen8.png").string(), "tarn/designscreen8.png");
  }
  for (const auto& [source, name] : items) {
    // Deploy has written code.js by now; a listed file of that name must not replace it.
    if (name == "code.js") continue;
    auto target = ConfinedPath(run.outDir, name);
    if (!target) {
      Message(OutsideFolderMessage(name));
      continue;
    }
    try {
      // A failed copy is reported and the loop goes on, so one bad file does not cost the others.
      CopyFile(source, *target);
    } catch (const DeployError& e) {
      std::string text = Substitute(Translate("Could not copy file - {exception}: {data}"), "{exception}", e.source());
      Message(Substitute(text, "{data}", e.data()));
    }
  }
}

std::optional<std::string> Generator::Deploy(const DeployFlags& flags) {
  controller_.CommitViews();
  Run run;
  run.flags = flags;
  run.project = controller_.CurrentProject();
  if (!run.project || run.project->Children().empty()) throw GenerateError(Translate("No project to generate"));
  run.page = run.project->Children().front();
  TarnObject& page = *run.page;

  std::string filename = run.project->GetText("filename");
  std::error_code ec;
  // A project without a file name has no folder of its own, so the current folder stands in for
  // it.
  run.projectDir = filename.empty() ? fs::current_path(ec).string()
                                    : fs::absolute(ProjectFolder(filename), ec).lexically_normal().string();
  // Linked files are named relative to the project folder, and so is
  // every relative name other parts resolve.
  if (fs::is_directory(run.projectDir, ec)) fs::current_path(run.projectDir, ec);
  run.gen = std::make_unique<ObjectGenerator>(translator_, controller_.Host(), run.projectDir);
  // The code's translations go on beside the rest of the page until code.js
  // needs them. A design page shows the design texts of the same forms, made
  // afresh; only the forms' required files are kept between design generations.
  std::unique_ptr<PendingTranslations> translations;
  if (!flags.design) {
    formCache_.Prune();
    run.gen->UseFormCache(&formCache_);
    translations = run.gen->TranslateAhead(*run.project, run.project);
  } else {
    designReqFiles_.Prune();
    run.gen->UseReqFilesCache(&designReqFiles_);
  }

  // 2. library headers
  std::string headers;
  for (const auto& name : GetLibraryRequiredFiles(flags.cordova)) {
    if (EndsWith(name, ".js")) {
      // These two are run by the SQLite library as workers and not by the page, so they get no
      // script tag. They remain in the list that RequiredFiles copies.
      if (EndsWith(name, "tarn/library/jswasm/sqlite3-worker1.js") ||
          EndsWith(name, "tarn/library/jswasm/sqlite3-opfs-async-proxy.js"))
        continue;
      headers += "<script src=\"" + HtmlEscape(name) + "\"></script>\n";
    } else if (EndsWith(name, ".css")) {
      headers += "<link href=\"" + HtmlEscape(name) + "\" rel=\"stylesheet\">\n";
    }
  }
  if (flags.cordova) headers += "<script src=\"cordova.js\"></script>\n";
  if (flags.gale) headers += "<script src=\"/api/client/gale.min.js\"></script>\n";
  // The init scripts follow the library tags because a browser runs plain script tags in page
  // order.
  headers += GetLibraryInitScripts();
  page.StoreValue("hiddenheaders", headers);

  // 3. content security policy, the user's again when this ends
  {
    // The guard's scope ends before config.xml is written, so that step gets the page with the
    // user's own policy again.
    RestoreValue keepPolicy(page, "contentSecurityPolicy");
    if (flags.cordova && page.GetText("contentSecurityPolicy").empty())
      page.StoreValue("contentSecurityPolicy", CORDOVA_DEFAULT_CSP);
    // Comes after the Cordova default, so the empty policy wins when both flags are set.
    if (flags.desktop) page.StoreValue("contentSecurityPolicy", "");

    // 4. first form
    const std::string first = page.GetText("firstform");
    bool found = std::any_of(page.Children().begin(), page.Children().end(),
                             [&](const TarnObjectPtr& c) { return c->Id() == first; });
    // The replacement is stored on the page and, unlike the policy, is not taken back at the end.
    if (!found) {
      if (page.Children().empty()) {
        if (IHost* h = controller_.Host())
          h->MessageBox(Translate("Warning: invalid firstform!"), "Kestrel", MB_OK | MB_ICON_WARNING);
      } else {
        page.StoreValue("firstform", page.Children().front()->Id());
      }
    }

    // 5, 6
    controller_.PostStatusText(Translate("Getting list of files to upload"));
    ReadManifest(run);
    controller_.PostStatusText(Translate("Add system files"));
    RequiredFiles(run);

    // 7, 8
    run.outDir = MakeOutputFolder(flags);
    if (!flags.refresh) CodeModuleFiles(run);

    // 9, 10
    controller_.PostStatusText(Substitute(Translate("Creating {file}"), "{file}", "index.html"));
    Json dbfiles = Json::array();
    for (const auto& f : run.dbFiles) dbfiles.push_back(f);
    // Must be stored before index.html and code.js are made from the page below.
    page.StoreValue("_dbfiles", dbfiles);
    run.project->SetController(&controller_);
    page.SetController(&controller_);
    if (!flags.design)
      WriteText(run, "index.html", run.gen->Html(*run.project));
    else if (flags.designIndex)
      WriteText(run, "index.html", run.gen->PageDesign(page));
    if (!flags.design) {
      if (translations) run.gen->FinishTranslations(*translations);
      WriteText(run, "code.js", run.gen->CodeJs(*run.project));
    }
  }  // 11. the policy is restored here

  WebFilesContext web{&page, run.outDir, run.projectDir, installDir_, PwaTemplatePath(), &controller_};
  // 12. native configuration
  if (flags.cordova || flags.phonegap) {
    // Without config.xml the generation stops here: the page files are written, but nothing from
    // the copy lists is.
    if (!WriteConfigXml(web)) return std::nullopt;
  }
  // 13
  if (!flags.refresh) CopyAll(run);
  if (!flags.refresh && !flags.design) WriteNotices(run);
  // 14
  if (page.GetText("disablePWA") != "true" && !flags.cordova && !flags.phonegap) {
    WritePwaJs(web);
    // A refresh renews pwa.js but leaves the web manifest alone.
    if (!flags.refresh) WriteManifestJson(web);
  }
  controller_.PostStatusText(Translate("Ready"));
  return run.outDir;
}

}  // namespace kestrel
