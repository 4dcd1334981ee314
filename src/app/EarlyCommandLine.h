// What the command line decides before the toolkit opens a display: the
// usage, a bad option and a missing display are told on a terminal even on
// a machine without a screen.
#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrel {

// The usage, as `--help` prints it.
std::string UsageText(const std::string& program);

// The exit code when the program must end before the toolkit starts: 0 after
// printing the usage (on `out`) for -h/--help, 2 for an unknown option or
// more than one project file (the error and the usage on `err`). Nothing
// when the start goes on.
std::optional<int> EarlyCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The error to print when no display can be reached: names the variable and
// its value; empty when a display is named (Windows and macOS always have one).
std::string MissingDisplayText(const char* display, const char* wayland);

}  // namespace kestrel
