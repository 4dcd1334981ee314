/*
 * Starts Python helper servers for the deploy tests, and reads a folder into a map that tests can
 * compare as one value.
 */
#include "DeployTestSupport.h"

#include <chrono>

#include "TestSupport.h"

namespace fs = std::filesystem;

namespace kestrel::test {

PythonServer::PythonServer(const std::string& script, std::vector<std::string> args, int lines) {
  ChildOptions o;
  o.argv = {"/usr/bin/python3", (SourceDir() / "tests" / "deploy" / "servers" / script).string()};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.env = {{"PYTHONWARNINGS", "ignore"}, {"PYTHONUNBUFFERED", "1"}};
  child_ = ChildProcess::Spawn(o);
  // The start lines are read before the background drain begins, which would otherwise take them.
  // Each may take 20 seconds.
  for (int i = 0; i < lines; ++i) lines_.push_back(child_->RequireLine(std::chrono::seconds(20), script));
  child_->DrainInBackground();
}

// Keys are paths relative to the root with forward slashes. A missing root gives an empty map, as
// an empty folder does.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path());
  return out;
}

}  // namespace kestrel::test
