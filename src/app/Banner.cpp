/*
 * Builds the start banner as a list of finished lines, divided by rows of 40 asterisks. The
 * compiler, wxWidgets and nlohmann_json numbers are macros fixed at compile time, while the libssh
 * and TLS versions come from functions called as the list is built.
 */
#include "app/Banner.h"

#include <nlohmann/json.hpp>
#include <wx/version.h>

#include "base/Digest.h"
#include "base/StrFormat.h"
#include "base/TarnBuild.h"
#include "net/SftpClient.h"

namespace kestrel {

std::vector<std::string> StartBanner() {
  const std::string stars(40, '*');
  // These macros describe the compiler and the libstdc++ headers used for the build, not the
  // shared library loaded at run time.
  std::string runtime =
      Fmt("libstdc++ {} (g++ {}.{}.{})", _GLIBCXX_RELEASE, __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
  return {
      stars,
      Fmt("* Welcome to {}", TarnBuild::BUILD()),
      Fmt("* Starting at level: {}", TarnBuild::LEVEL()),
      Fmt("* Install Dir: {}", TarnBuild::INSTALL_DIR()),
      Fmt("* Frozen: {}", TarnBuild::FROZEN()),
      stars,
      Fmt("* C++-runtime {}", runtime),
      Fmt("* wxWidgets {}.{}.{}", wxMAJOR_VERSION, wxMINOR_VERSION, wxRELEASE_NUMBER),
      "* JavaScript-pretty-printer not used",
      Fmt("* SFTP-client libssh {}", SshLibraryVersion()),
      Fmt("* yaml-cpp {}", KESTREL_YAMLCPP_VERSION),
      Fmt("* libcurl {}", KESTREL_CURL_VERSION),
      Fmt("* nlohmann_json {}.{}.{}", NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR,
          NLOHMANN_JSON_VERSION_PATCH),
      Fmt("* Version-comparator built in"),
      Fmt("* Native {}", TlsLibraryVersion()),
      stars,
  };
}

}  // namespace kestrel
