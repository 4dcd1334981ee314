// Which links may leave the program, and the file address of a folder.
#include <gtest/gtest.h>

#include "net/Text.h"

using namespace kestrel;

TEST(Links, OnlyHttpsAndTheLocalMachineOpen) {
  struct Case {
    const char* address;
    bool opens;
  } cases[] = {
      {"https://docs.test/x", true},
      {"HTTPS://docs.test/", true},
      {"http://127.0.0.1:8080/a", true},
      {"http://127.0.0.1", true},
      {"http://127.0.0.1.evil.test/", false},
      {"http://docs.test/", false},
      {"https://", false},
      {"https:///etc", false},
      {"https://@evil.test", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"mailto:a@b.test", false},
      {"", false},
      {"//docs.test/x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableLink(c.address), c.opens) << c.address;
}

TEST(Files, FolderAddressesArePercentEncoded) {
  EXPECT_EQ(FileUrl("/home/ann/My Logs/#1%"), "file:///home/ann/My%20Logs/%231%25");
  // Backslashes turn into slashes, the drive gets a slash before it, and ë becomes its two UTF-8
  // bytes, C3 AB.
  EXPECT_EQ(FileUrl("C:\\Users\\Zoë\\Logs"), "file:///C:/Users/Zo%C3%AB/Logs");
}

// Each byte of an invalid sequence gives one replacement character: two for C0 AF, three for ED A0
// 80. The valid four-byte character passes unchanged.
TEST(Text, EscapingAndLenientUtf8) {
  EXPECT_EQ(HtmlEscape("<a href=\"x\" title='y'>&</a>"),
            "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;&lt;/a&gt;");
  // Overlong forms and surrogates are invalid too.
  EXPECT_EQ(DecodeUtf8Lenient("\xC0\xAF|\xED\xA0\x80|\xF0\x9F\x98\x80"),
            "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD|\xF0\x9F\x98\x80");
}
