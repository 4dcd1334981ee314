/*
 * Starts the tool service as a child process and learns its port from the first line it prints.
 * The child passes from the spawning step through the waiting step into the returned ToolService,
 * which then owns it.
 */
#include "app/ToolService.h"

#include <stdexcept>

#include "base/StrFormat.h"
#include "base/TarnLog.h"
#include "base/WholeNumber.h"
#include "platform/ChildProcess.h"

namespace kestrel {

std::optional<int> ParsePortLine(const std::string& line) {
  auto a = line.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string::npos) return std::nullopt;
  auto b = line.find_last_not_of(" \t\r\n\v\f");
  const std::string t = line.substr(a, b - a + 1);
  // 65535 has five digits, so longer text is refused before parsing; "000080" fails too, though
  // its value is 80.
  const auto port = t.size() > 5 ? std::nullopt : ParseWholeNumber(t);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return static_cast<int>(*port);
}

std::unique_ptr<ChildProcess> SpawnToolService(const std::string& node, const std::string& script) {
  log::GetLogger("Kestrel").Debug("Starting node...");
  ChildOptions o;
  o.argv = {node, script};
  o.pipeStdout = true;
  return ChildProcess::Spawn(o);
}

ToolService AwaitToolService(std::unique_ptr<ChildProcess> child, std::chrono::milliseconds limit) {
  ToolService s;
  s.child = std::move(child);
  std::string line = s.child->RequireLine(limit, "The tool service");
  auto port = ParsePortLine(line);
  // Throwing destroys s, and the child it owns with it.
  if (!port) throw std::runtime_error(Fmt("The tool service answered \"{}\" instead of its port", line));
  s.port = *port;
  s.child->DrainInBackground();  // a stray later line must never block the service
  log::GetLogger("Kestrel").Debug(Fmt("Node started on port: {}", s.port));
  return s;
}

}  // namespace kestrel
