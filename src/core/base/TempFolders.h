// The program's own folders in the system's temporary folder. Each name
// holds the process id of the run that made it, so that a later start can
// tell the folders a run left behind when it ended without its shut-down
// (killed, display lost) from those of an instance still running.
#pragma once
#include <string>
#include <vector>

namespace kestrel {

// A new private folder "<temp>/<prefix><pid>-XXXXXX"; empty when it cannot
// be made (errno tells why).
std::string MakeSessionTempFolder(const std::string& prefix);

// Removes the folders named by MakeSessionTempFolder with one of `prefixes`
// whose process is gone: only directories (never a link) of this user, never
// this process's own or one whose process still runs. Answers the paths
// removed.
std::vector<std::string> RemoveLeftTempFolders(const std::vector<std::string>& prefixes);

// The prefixes of every folder the program makes there.
const std::vector<std::string>& SessionTempPrefixes();

}  // namespace kestrel
