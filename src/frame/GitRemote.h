// The project's Git remote for Tools > Open GitHub Website: a tolerant reader
// of Git's INI-style configuration (keys may repeat, as several "fetch" lines
// do) and the rewrite of GitHub's SSH remote form into its web address.
#pragma once
#include <optional>
#include <string>

namespace kestrel {

// The first "url" of the section `remote "origin"`; nothing when absent.
std::optional<std::string> OriginUrl(const std::string& configText);
// "git@github.com:" becomes "https://github.com/" wherever it occurs.
std::string RemoteWebAddress(const std::string& remote);
// Only http and https addresses may be handed to the browser.
bool IsWebAddress(const std::string& address);

}  // namespace kestrel
