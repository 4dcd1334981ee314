// A failed deploy step: the underlying failure and a detail (for a copy, the
// pair of source and target). The generator's file copy raises it; the deploy
// commands report it as "Deployment failed - {exception}: {data}".
#pragma once
#include <stdexcept>
#include <string>

namespace kestrel {

class DeployError : public std::runtime_error {
 public:
  DeployError(std::string source, std::string data)
      : std::runtime_error(source + ": " + data), source_(std::move(source)), data_(std::move(data)) {}
  const std::string& source() const { return source_; }
  const std::string& data() const { return data_; }

 private:
  std::string source_;
  std::string data_;
};

// The detail of a copy failure: "('source', 'target')".
std::string CopyPairText(const std::string& source, const std::string& target);

}  // namespace kestrel
