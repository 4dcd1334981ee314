// A node script on 127.0.0.1 whose first output line is its port.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/ChildProcess.h"

namespace kestrel::test {

struct NodeFake {
  std::unique_ptr<ChildProcess> process;
  std::string base;  // "http://127.0.0.1:<port>"
  int port = 0;

  explicit NodeFake(const std::string& script) {
    process = ChildProcess::Spawn({{(InstallTree() / "node/bin/node").string(), script}});
    port = std::stoi(process->RequireLine(std::chrono::seconds(120), script));
    base = "http://127.0.0.1:" + std::to_string(port);
    process->DrainInBackground();
  }
  ~NodeFake() { process->Terminate(); }
};

}  // namespace kestrel::test
