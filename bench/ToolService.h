// The tool service for the benches that translate BASIC or show code views:
// started from an installation, with every object's translator built on it,
// as in the program.
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "platform/ChildProcess.h"
#include "model/object/TarnObject.h"
#include "model/translator/Translator.h"

namespace kestrel::bench {

inline std::unique_ptr<ChildProcess> StartToolService(const std::string& install) {
  ChildOptions service;
  service.argv = {install + "/node/bin/node", install + "/node/tarnserve.js"};
  auto tools = ChildProcess::Spawn(service);
  const int port = std::stoi(tools->RequireLine(std::chrono::seconds(30), "the tool service"));
  tools->DrainInBackground();
  TarnObject::SetTranslatorFactory([port] { return std::make_shared<Translator>(port); });
  return tools;
}

}  // namespace kestrel::bench
