// The copy steps of a deploy to a local folder, and the page script that
// connects a deployed page to the hot-reload server.
#pragma once
#include <string>

namespace kestrel {

// The hot-reload client script that replaces each "</body>".
std::string HotReloadScript(int port);

// `localPath` as it is when it ends in "/www" or "\www" or when `projName` is
// false, else with the page's id as a sub-folder (the id checked first).
std::string LocalDeployTarget(const std::string& localPath, const std::string& pageId, bool projName);

// Creates `target` when missing (DeployError on failure), deletes the old
// manifests there, copies the generated tree over it keeping times and
// modes (other files of the target stay), and with a port above 0 writes the
// hot-reload script into index.html. Answers the path of index.html.
std::string CopyDeployment(const std::string& generated, const std::string& target, int hotreloadPort);

}  // namespace kestrel
