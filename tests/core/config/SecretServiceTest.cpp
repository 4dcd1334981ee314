// The real Secret Service: run through with-keyring.sh (a private D-Bus
// session with an unlocked keyring); skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ConfigFixture.h"
#include "core/config/Settings.h"

namespace kestrel::test {
namespace {

class SecretServiceTest : public ConfigFixture {
 protected:
  void SetUp() override {
    const char* flag = std::getenv("KESTREL_TEST_KEYRING");
    if (!flag || std::string(flag) != "1") GTEST_SKIP() << "needs the private keyring of with-keyring.sh";
    ConfigFixture::SetUp();
    TarnConfig::SetCredentialStore(MakePlatformCredentialStore());
  }
};

TEST_F(SecretServiceTest, SecretsRoundTripByApplicationAndKey) {
  auto store = MakePlatformCredentialStore();
  const std::string key = "deploy/servers/Item 1/password";
  store->Delete("Kestrel", key);
  EXPECT_EQ(store->Get("Kestrel", key), std::nullopt);
  store->Set("Kestrel", key, "p\xC3\xA4ss with spaces");
  store->Set("Other", key, "someone else's");
  EXPECT_EQ(store->Get("Kestrel", key), "p\xC3\xA4ss with spaces");
  store->Set("Kestrel", key, "replaced");
  EXPECT_EQ(store->Get("Kestrel", key), "replaced");
  store->Delete("Kestrel", key);
  EXPECT_EQ(store->Get("Kestrel", key), std::nullopt);
  EXPECT_EQ(store->Get("Other", key), "someone else's");
  store->Delete("Kestrel", key);  // nothing left to remove is no error
}

TEST_F(SecretServiceTest, SettingsKeepTheirCredentialsInTheKeyring) {
  Given("version=4\n[gale]\npassword=eJwrNk4uSi0BAAfXAlU=\n");
  auto s = Settings::getInstance();
  EXPECT_EQ(s->gale_password, "s3cret");
  s->build_OpenAIApiKey = "sk-keyring";
  ASSERT_TRUE(s->SaveSettings());
  std::string text = StoreText();
  EXPECT_EQ(text.find("sk-keyring"), std::string::npos);
  EXPECT_EQ(text.find("eJwrNk4uSi0BAAfXAlU="), std::string::npos);
  auto store = MakePlatformCredentialStore();
  EXPECT_EQ(store->Get("Kestrel", "gale/password"), "s3cret");
  EXPECT_EQ(store->Get("Kestrel", "build/OpenAIApiKey"), "sk-keyring");
  auto back = Settings::getInstance();
  EXPECT_EQ(back->gale_password, "s3cret");
  EXPECT_EQ(back->build_OpenAIApiKey, "sk-keyring");
}

}  // namespace
}  // namespace kestrel::test
