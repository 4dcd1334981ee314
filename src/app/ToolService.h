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

// Runs `node script` in two steps, so that another child can start while the
// service loads: Spawn starts it, Await reads the port from its first line
// (white space trimmed). Await throws ChildProcessError when the child cannot
// start, stays silent past the limit or ends its output, std::runtime_error
// when the line is no port; the child is ended then.
std::unique_ptr<ChildProcess> SpawnToolService(const std::string& node, const std::string& script);
ToolService AwaitToolService(std::unique_ptr<ChildProcess> child, std::chrono::milliseconds limit);

// Reads a port from the service's first line: a decimal integer, blanks around it allowed.
std::optional<int> ParsePortLine(const std::string& line);

}  // namespace kestrel
