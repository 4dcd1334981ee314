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
  const auto port = t.size() > 5 ? std::nullopt : ParseWholeNumber(t);
  if (!port || *port < 1 || *port > 65535) return std::nullopt;
  return static_cast<int>(*port);
}

ToolService SpawnToolService(const std::string& node, const std::string& script, std::chrono::milliseconds limit) {
  log::GetLogger("Kestrel").Debug("Starting node...");
  ChildOptions o;
  o.argv = {node, script};
  o.pipeStdout = true;
  ToolService s;
  s.child = ChildProcess::Spawn(o);
  s.due = std::chrono::steady_clock::now() + limit;
  s.limit = limit;
  return s;
}

bool TakeToolServicePort(ToolService& s, std::chrono::milliseconds wait) {
  if (s.port > 0) return true;
  try {
    const std::optional<std::string> line = s.child->LineDueBy(s.due, s.limit, wait, "The tool service");
    if (!line) return false;
    auto port = ParsePortLine(*line);
    if (!port) throw std::runtime_error(Fmt("The tool service answered \"{}\" instead of its port", *line));
    s.port = *port;
  } catch (...) {
    s.child.reset();
    throw;
  }
  s.child->DrainInBackground();  // a stray later line must never block the service
  log::GetLogger("Kestrel").Debug(Fmt("Node started on port: {}", s.port));
  return true;
}

}  // namespace kestrel
