// The hosting deploy: generate, zip, upload through the hosting client.
#pragma once
#include <cstdint>
#include <string>

#include "net/GaleApi.h"

namespace kestrel {

class IDEController;
class Settings;

// The largest archive the service takes, in bytes.
inline constexpr std::uintmax_t GALE_MAX_ARCHIVE = 314572800;

// The service's address: the setting galeServer, else the build's GALE_SERVER.
std::string GaleServerAddress(const Settings& settings);
// The dashboard's address (sign-up and password pages): the setting
// galeServer, else the release build's address.
std::string GaleDashboardAddress(const Settings& settings);

// Throws DeployError("File too big", size) for an archive over the limit.
void CheckArchiveSize(const std::string& archive, std::uintmax_t limit = GALE_MAX_ARCHIVE);

struct GaleDeployOptions {
  std::uintmax_t maxArchiveBytes = GALE_MAX_ARCHIVE;
  long stallSeconds = 60;
};

// Runs under the busy cursor. Throws DeployError (network failures, an
// archive over the limit) or GaleError (the service refused). The page's
// galeAppId is set through the controller as soon as an app is made.
GaleUploadResult GaleDeploy(IDEController& controller, const GaleDeployOptions& options = {});

}  // namespace kestrel
