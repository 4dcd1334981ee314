// Starting the Node.js tool service: its first output line is its port.
#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace kestrel {

class ChildProcess;

struct ToolService {
  std::unique_ptr<ChildProcess> child;
  int port = -1;
  // While the port is still to come: by when, and the time it was given.
  std::chrono::steady_clock::time_point due;
  std::chrono::milliseconds limit{0};
};

// Runs `node script` in steps, so that other work goes on while the service
// loads: Spawn starts it; TakeToolServicePort looks at most `wait` for its
// first line and is true once the port (white space trimmed) is known. It
// throws ChildProcessError when the child stays silent past `limit` or ends
// its output, std::runtime_error when the line is no port; the child is
// ended then. Spawn throws ChildProcessError when the child cannot start.
ToolService SpawnToolService(const std::string& node, const std::string& script, std::chrono::milliseconds limit);
bool TakeToolServicePort(ToolService& service, std::chrono::milliseconds wait);

// Reads a port from the service's first line: a decimal integer, blanks around it allowed.
std::optional<int> ParsePortLine(const std::string& line);

}  // namespace kestrel
