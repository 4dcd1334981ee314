// The small shared helpers of the base layer: whole numbers, temporary
// files and folders, descriptors that close themselves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "base/TempFolders.h"
#include "base/UniqueFd.h"
#include "base/WholeNumber.h"

using namespace kestrel;
namespace fs = std::filesystem;

// Three readings of each text: digits only, with a sign, and with leading blanks as well. "-5"
// gives nothing, then -5 twice; " 5" gives a number only in the last. Trailing blanks, exponents
// and hex are refused by all three.
TEST(WholeNumber, TheWholeTextOrNothing) {
  using N = std::optional<long long>;
  struct Case {
    const char* text;
    N digits, signs, afterBlanks;
  };
  // 9223372036854775807 is the largest long long, so one more must give nothing instead of a
  // wrapped value. The smallest is written as a subtraction because its digits without the minus
  // do not fit a long long literal.
  const Case cases[] = {
      {"", {}, {}, {}},
      {"42", 42, 42, 42},
      {"007", 7, 7, 7},
      {"+5", {}, 5, 5},
      {"-5", {}, -5, -5},
      {"+-5", {}, {}, {}},
      {"-", {}, {}, {}},
      {" 5", {}, {}, 5},
      {"\t\n-5", {}, {}, -5},
      {"5 ", {}, {}, {}},
      {"1e3", {}, {}, {}},
      {"0x10", {}, {}, {}},
      {"9223372036854775807", 9223372036854775807LL, 9223372036854775807LL, 9223372036854775807LL},
      {"9223372036854775808", {}, {}, {}},
      {"-9223372036854775808", {}, -9223372036854775807LL - 1, -9223372036854775807LL - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseWholeNumber(c.text), c.digits);
    EXPECT_EQ(ParseWholeNumber(c.text, NumberSign::Allowed), c.signs);
    EXPECT_EQ(ParseWholeNumberAfterBlanks(c.text), c.afterBlanks);
  }
}

TEST(TempFiles, NewPrivateFileAndFolderWithTheirSuffix) {
  test::TempDir dir;
  // The 4 passed below is the length of ".png", which must survive behind the replaced X's; the
  // final name is written back into `file`.
  std::string file = (dir.path() / "kestrel-qr-XXXXXX.png").string();
  ASSERT_TRUE(MakeTempFile(file, 4));
  EXPECT_EQ(fs::path(file).extension(), ".png");
  EXPECT_EQ(file.find("XXXXXX"), std::string::npos);
  struct stat st {};
  // lstat does not follow links, so the type and mode are those of the new entry itself.
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);

  std::string folder = (dir.path() / ".galebuilder-XXXXXX").string();
  ASSERT_TRUE(MakeTempFolder(folder));
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder that is not there: false, and errno says why.
  std::string missing = (dir.path() / "none" / "x-XXXXXX").string();
  EXPECT_FALSE(MakeTempFile(missing));
  EXPECT_EQ(errno, ENOENT);
}

// The descriptor passes from a through b to c and must have one owner at a time. fcntl with
// F_GETFD probes it from outside: the flags while it is open, -1 once it is closed.
TEST(UniqueFd, ClosesOnceWhereverItEnds) {
  const int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueFd a(raw);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    UniqueFd c;
    c = std::move(b);
    EXPECT_EQ(::fcntl(raw, F_GETFD), FD_CLOEXEC);  // still open
  }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);  // closed by the last owner
  const int kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  UniqueFd d(kept);
  EXPECT_EQ(d.release(), kept);
  EXPECT_EQ(::fcntl(kept, F_GETFD), FD_CLOEXEC);  // released, not closed
  ::close(kept);
}
