// Paths formed from outside data (project files, manifests) must stay inside
// a given folder.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel {

class PathEscapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The absolute path of `relative` below `root`, or nothing when it is absolute,
// climbs out with "..", or resolves (through links) outside `root`.
std::optional<std::string> ConfinedPath(const std::string& root, std::string_view relative);
// As ConfinedPath, but throws PathEscapeError with a message naming the path.
std::string RequireConfinedPath(const std::string& root, std::string_view relative);

}  // namespace kestrel
