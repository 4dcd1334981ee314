// The tool service for the benches that translate BASIC or show code views:
// started from an installation, its port in the application's context, as in
// the program.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "core/controller/AppContext.h"
#include "platform/ChildProcess.h"

namespace kestrel::bench {

inline std::unique_ptr<ChildProcess> StartToolService(const std::string& install) {
  ChildOptions service;
  service.argv = {install + "/node/bin/node", install + "/node/tarnserve.js"};
  auto tools = ChildProcess::Spawn(service);
  const int port = std::stoi(tools->RequireLine(std::chrono::seconds(30), "the tool service"));
  tools->DrainInBackground();
  App().node_port = port;
  return tools;
}

}  // namespace kestrel::bench
