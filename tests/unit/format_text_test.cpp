// Formatting of on-screen text.
#include "platform/common/format_text.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

// Turns the variable arguments into the va_list that FormatText takes. The buffer has one char
// beyond kFormattedTextLimit for the closing zero, so a full-length text still ends properly when
// it is copied into the string.
std::string Format(const char* format, ...) {
  char out[kFormattedTextLimit + 1];
  va_list args;
  va_start(args, format);
  FormatText(out, sizeof out, format, args);
  va_end(args);
  return out;
}

// 21.5 is the telling case: rounding halves to even, as C libraries commonly do, would show 22.
// 22.5 and 0.5 come out the same under both rules.
TEST(FormatText, WholeNumberLevelsRoundHalvesDown) {
  struct Case {
    double value;
    const char* shown;
  } cases[] = {{21.5, "21"}, {21.6, "22"},  {22.5, "22"},   {0.5, "0"},
               {50.0, "50"}, {99.9, "100"}, {100.0, "100"}, {0.0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(Format("%0.0f", c.value), c.shown) << c.value;
}

TEST(FormatText, OtherConversionsAsInC) {
  EXPECT_EQ(Format("%d/%d ページ", 3, 6), "3/6 ページ");
  EXPECT_EQ(Format("%s", "全て停止"), "全て停止");
  EXPECT_EQ(Format("%5.2f|%-3d|%x|%%|%ld", 3.14159, 7, 255, -2147483647L),
            " 3.14|7  |ff|%|-2147483647");
  // long is 32 bits on Windows and 64 elsewhere; long long is 64 on both.
  EXPECT_EQ(Format("%ld|%lld|%llu", static_cast<long>(-1234567890), -1234567890123LL,
                   18446744073709551615ULL),
            "-1234567890|-1234567890123|18446744073709551615");
  // C leaves a null string for %s undefined, so this result is the formatter's own rule.
  EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(FormatText, OutputStopsAtTheLimit) {
  const std::string longText(5000, 'a');
  EXPECT_EQ(Format("%s%s", longText.c_str(), "b").size(), kFormattedTextLimit);
  EXPECT_EQ(Format("%s", "").size(), 0u);
  EXPECT_EQ(Format("50%q %d", 1), "50") << "a malformed conversion ends the text";
}

}  // namespace
