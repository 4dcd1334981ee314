// Build constants: fixed when the program starts, never changed during a run.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Version.h"

namespace kestrel {

// What depends on the environment and the machine, computed once per process.
struct BuildConstants {
  int LEVEL = 10;
  bool ANNOYING = false;
  bool FROZEN = false;      // running from a packaged installation
  std::string INSTALL_DIR;  // absolute, no trailing slash
  std::string SAMPLES_DIR;
  std::string GALE_SERVER;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Pure: the constants for a given environment, executable folder and working folder.
// A packaged installation is recognised by the marker file "kestrel.install"
// beside the executable.
BuildConstants MakeBuildConstants(const EnvLookup& env, const std::string& exeDir, const std::string& cwd);

namespace TarnBuild {

inline constexpr int DEV = 0;
inline constexpr int TEST = 5;
inline constexpr int REL = 10;
inline constexpr const char* VERSION = "9.5.3";
inline constexpr int LANGUAGE_VERSION = 14;  // raised whenever the translator's output changes
inline constexpr int PROJECT_VERSION = 10;
inline constexpr const char* GALE_PRODUCTION_SERVER = "https://gale.tarnsoft.example";
inline constexpr const char* GALE_DEVELOPMENT_SERVER = "http://localhost:3000";
inline constexpr const char* INSTALL_MARKER = "kestrel.install";

#if defined(_WIN32)
inline constexpr bool WIN = true;
#else
inline constexpr bool WIN = false;
#endif
#if defined(__APPLE__)
inline constexpr bool MAC = true;
#else
inline constexpr bool MAC = false;
#endif

std::string BUILD();  // "Tarn/Kestrel 9.5.3"
// VERSION as a comparable version: the update check's threshold.
const NormalizedVersion& NORMAL_VERSION();
const std::vector<std::string>& EDITABLE_FILE_TYPES();
// Exact, case-sensitive test on the extension of the file's base name.
bool IsEditableFile(std::string_view fileName);

// The process's constants, read from the real environment on first use.
const BuildConstants& Current();
inline int LEVEL() { return Current().LEVEL; }
inline bool ANNOYING() { return Current().ANNOYING; }
inline bool FROZEN() { return Current().FROZEN; }
inline const std::string& INSTALL_DIR() { return Current().INSTALL_DIR; }
inline const std::string& SAMPLES_DIR() { return Current().SAMPLES_DIR; }
inline const std::string& GALE_SERVER() { return Current().GALE_SERVER; }

// Tests only: replace the process's constants.
void OverrideForTest(const BuildConstants& constants);

// The real environment, as an EnvLookup.
std::optional<std::string> GetEnv(const std::string& name);
std::string ExecutableDir();

}  // namespace TarnBuild
}  // namespace kestrel
