// Every test works on a store file in a temporary folder and an in-memory
// credential store, never on the user's configuration.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestSupport.h"
#include "core/config/CredentialStore.h"
#include "core/config/TarnConfig.h"

namespace kestrel::test {

class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (dir.path() / "Kestrel.conf").string();
    secrets = std::make_shared<MemoryCredentialStore>();
    TarnConfig::SetStoreFile(file);
    TarnConfig::SetCredentialStore(secrets);
  }
  void TearDown() override {
    TarnConfig::SetStoreFile("");
    TarnConfig::SetCredentialStore(nullptr);
  }
  // The store file's text as the fixture of a test.
  void Given(const std::string& text) const { dir.Write("Kestrel.conf", text); }
  std::string StoreText() const { return ReadFile(file); }
  // Reads one value the way a fresh store object sees it.
  std::unique_ptr<TarnConfig> Open() const { return std::make_unique<TarnConfig>(); }
  std::string Secret(const std::string& key) const {
    auto all = secrets->Contents();
    auto it = all.find(std::string("Kestrel|") + key);
    return it == all.end() ? "<none>" : it->second;
  }

  TempDir dir;
  std::string file;
  std::shared_ptr<MemoryCredentialStore> secrets;
};

}  // namespace kestrel::test
