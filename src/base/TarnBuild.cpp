/*
 * Derives the build constants from an environment lookup, the executable's folder and the working
 * folder, and keeps one copy for the process. MakeBuildConstants works from its arguments and the
 * file system, so a caller can hand it an invented environment; Current runs it with the real one
 * on first use and stores the result. A mutex guards that slot while it is filled or replaced.
 */
#include "base/TarnBuild.h"

#include <limits>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "base/WholeNumber.h"

namespace fs = std::filesystem;

namespace kestrel {

namespace {
std::optional<int> ParseDecimal(const std::string& s) {
  const auto n = ParseWholeNumber(s, NumberSign::Allowed);
  // The bounds are tested before the cast, so a value such as 3000000000 gives nullopt instead of
  // being narrowed to some other int.
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*n);
}
}  // namespace

BuildConstants MakeBuildConstants(const EnvLookup& env, const std::string& exeDir,
                                  const std::string& cwd) {
  BuildConstants c;
  // A level that is not a decimal integer counts as unset: the release level.
  if (auto lv = env("KESTREL_LEVEL")) c.LEVEL = ParseDecimal(*lv).value_or(TarnBuild::REL);
  auto annoying = env("KESTREL_ANNOYING");
  // Set but empty counts as unset; other text turns the flag on, even "0".
  c.ANNOYING = annoying && !annoying->empty();
  std::error_code ec;
  // With the error_code overload a failed look-up counts as not installed instead of throwing.
  c.FROZEN = !exeDir.empty() && fs::exists(fs::path(exeDir) / TarnBuild::INSTALL_MARKER, ec);
  fs::path dir = c.FROZEN ? fs::path(exeDir) : fs::absolute(fs::path(cwd), ec);
  // Normalising is textual and resolves no links. It can leave a trailing slash, which the loop
  // below strips, stopping at one character so that the root stays "/".
  c.INSTALL_DIR = dir.lexically_normal().string();
  while (c.INSTALL_DIR.size() > 1 && c.INSTALL_DIR.back() == '/') c.INSTALL_DIR.pop_back();
  c.SAMPLES_DIR = (fs::path(c.INSTALL_DIR) / "samples").string();
  // Above DEV the environment's GALE_SERVER is ignored. At DEV it wins over the local default,
  // even when set to an empty string.
  if (c.LEVEL > TarnBuild::DEV) {
    c.GALE_SERVER = TarnBuild::GALE_PRODUCTION_SERVER;
  } else {
    auto g = env("GALE_SERVER");
    c.GALE_SERVER = g ? *g : TarnBuild::GALE_DEVELOPMENT_SERVER;
  }
  return c;
}

namespace TarnBuild {

std::string BUILD() { return std::string("Tarn/Kestrel ") + VERSION; }

const NormalizedVersion& NORMAL_VERSION() {
  // Dereferenced without a test, so VERSION must stay in a form Parse accepts.
  static const NormalizedVersion v = *NormalizedVersion::Parse(VERSION);
  return v;
}

const std::vector<std::string>& EDITABLE_FILE_TYPES() {
  static const std::vector<std::string> types = {".bas", ".js",  ".php",   ".css", ".cod", ".htm",
                                                 ".html", ".json", ".jsonp", ".md", ".txt", ".xhtml"};
  return types;
}

bool IsEditableFile(std::string_view fileName) {
  auto slash = fileName.find_last_of("/\\");
  std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  auto dot = base.find_last_of('.');
  // A leading dot is not an extension: "src/.css" is refused, "src/a.min.css" is tested as ".css".
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view ext = base.substr(dot);
  for (const auto& t : EDITABLE_FILE_TYPES())
    if (ext == t) return true;
  return false;
}

std::optional<std::string> GetEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::string ExecutableDir() {
  std::error_code ec;
#if defined(__linux__)
  auto p = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return p.parent_path().string();
#endif
  // An empty answer makes MakeBuildConstants fall back to the working folder.
  return {};
}

namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::optional<BuildConstants>& Slot() {
  static std::optional<BuildConstants> c;
  return c;
}
}  // namespace

const BuildConstants& Current() {
  std::lock_guard lock(Mutex());
  auto& slot = Slot();
  if (!slot) slot = MakeBuildConstants(GetEnv, ExecutableDir(), fs::current_path().string());
  return *slot;
}

void OverrideForTest(const BuildConstants& constants) {
  std::lock_guard lock(Mutex());
  // Filling an empty slot keeps Current from reading the real environment; a filled one is
  // assigned in place, so references from Current then read the new values.
  Slot() = constants;
}

}  // namespace TarnBuild
}  // namespace kestrel
