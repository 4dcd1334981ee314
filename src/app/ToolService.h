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

// Runs `node script` and reads the port from its first line (white space
// trimmed). Throws ChildProcessError when it cannot start, stays silent past
// the limit or ends its output, std::runtime_error when the line is no port;
// the child is ended then.
ToolService StartToolService(const std::string& node, const std::string& script,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));
// The same in steps, so that other work goes on while the service loads:
// Spawn starts it; TakeToolServicePort looks at most `wait` for its line and
// is true once the port is known. Its errors are StartToolService's, and
// the child is gone then.
ToolService SpawnToolService(const std::string& node, const std::string& script, std::chrono::milliseconds limit);
bool TakeToolServicePort(ToolService& service, std::chrono::milliseconds wait);

// Reads a port from the service's first line: a decimal integer, blanks around it allowed.
std::optional<int> ParsePortLine(const std::string& line);

}  // namespace kestrel
