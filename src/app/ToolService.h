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
};

// Runs `node script` and reads the port from its first line (white space
// trimmed). Throws ChildProcessError when it cannot start, stays silent past
// the limit or ends its output, std::runtime_error when the line is no port;
// the child is ended then.
ToolService StartToolService(const std::string& node, const std::string& script,
                             std::chrono::milliseconds limit = std::chrono::seconds(30));

// Reads a port from the service's first line: a decimal integer, blanks around it allowed.
std::optional<int> ParsePortLine(const std::string& line);

}  // namespace kestrel
