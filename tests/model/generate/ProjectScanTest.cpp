// A generation through the real tool service scans the project's BASIC
// names once, however many forms it translates, and again after a change.
#include "GenerateFixture.h"

namespace kestrel::test {
namespace {

// Counts what reaches the real client.
class CountingTranslator : public ICodeTranslator {
 public:
  explicit CountingTranslator(int port) : inner_(std::make_shared<Translator>(port)) {}
  std::string translate(const std::string& code, const TarnObjectPtr& project) override {
    ++calls;
    return inner_.translate(code, project);
  }
  std::string transform(const std::string& code, const std::string& method, const std::string& settings,
                        IHost* host) override {
    return inner_.transform(code, method, settings, host);
  }
  int calls = 0;

 private:
  ServiceTranslator inner_;
};

class ProjectScanTest : public GenerateTest {
 protected:
  static void SetUpTestSuite() { service_ = new ToolServiceChild; }
  static void TearDownTestSuite() { delete service_; }
  static int port() { return service_->port(); }
  static ToolServiceChild* service_;
};
ToolServiceChild* ProjectScanTest::service_ = nullptr;

TEST_F(ProjectScanTest, OneScanPerGenerationAndAgainAfterAChange) {
  // Form2 calls a function of Form1, which must be known as a function.
  for (int f = 1; f <= 4; ++f) {
    std::string id = "Form" + std::to_string(f);
    page->append_child(Make("Form", {{"id", id},
                                     {"language", "BASIC"},
                                     {"script", "Function Total" + std::to_string(f) + "(n)\n  Total" +
                                                    std::to_string(f) + " = Total1(n)\nEnd Function"}}));
  }
  auto counting = std::make_shared<CountingTranslator>(port());
  Generator generator(controller, counting, FixturePalette().meta, installDir.str());

  auto scans = Translator::ScansMade();
  ASSERT_TRUE(generator.Deploy({}));
  EXPECT_EQ(counting->calls, 4);
  EXPECT_EQ(Translator::ScansMade() - scans, 1u);
  EXPECT_NE(Find("Form3")->GetText("cached_js").find("Total1(n)"), std::string::npos);

  // Form1's function becomes an array: the next generation scans again and
  // the forms translated anew see it.
  Find("Form1")->SetProperty("script", "Dim Total1(5)");
  Find("Form2")->SetProperty("script", "x = Total1(2)");
  scans = Translator::ScansMade();
  counting->calls = 0;
  ASSERT_TRUE(generator.Deploy({}));
  EXPECT_EQ(counting->calls, 2);
  EXPECT_EQ(Translator::ScansMade() - scans, 1u);
  EXPECT_NE(Find("Form2")->GetText("cached_js").find("Tarn.at1(Total1, 2)"), std::string::npos);

  if (!generator.last_deppath().empty()) std::filesystem::remove_all(generator.last_deppath());
}

}  // namespace
}  // namespace kestrel::test
