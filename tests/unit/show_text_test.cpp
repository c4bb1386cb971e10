// The board's own file as text: what a person may have written in it is
// read as meant, and whatever the board does not set is written back as it
// was.
#include "persistence/show_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

ShowText Parsed(const std::string& text) {
  ShowText show;
  ParseShowText(text, &show);
  return show;
}

TEST(ShowText, LinesAreReadAsAPersonWouldWriteThem) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;  // null: no value for the key
  } cases[] = {
      {"lock = on\n", "lock", "on"},
      {"lock=on", "lock", "on"},                  // no spaces, no last line end
      {"  lock\t=\t on \r\n", "lock", "on"},      // tabs, Windows line end
      {"\xEF\xBB\xBFlock = on\n", "lock", "on"},  // Notepad's byte-order mark
      {"output.main = USB Audio = 2\n", "output.main", "USB Audio = 2"},  // "=" in a value
      {"output.main =\n", "output.main", ""},
      {"# lock = on\n", "lock", nullptr},  // a comment
      {"lock on\n", "lock", nullptr},      // no "="
      {"lo ck = on\n", "lo ck", nullptr},  // no key of one word
      {"= on\n", "", nullptr},
      {"lock = off\nlock = on\n", "lock", "on"},  // the last one counts
  };
  for (const Case& c : cases) {
    const ShowText show = Parsed(c.text);
    const std::string* value = ShowValue(show, c.key);
    if (c.value == nullptr) {
      EXPECT_EQ(value, nullptr) << c.text;
    } else {
      ASSERT_NE(value, nullptr) << c.text;
      EXPECT_EQ(*value, c.value) << c.text;
    }
  }
}

TEST(ShowText, WhatTheBoardDoesNotSetIsWrittenBackAsItWas) {
  const std::string text =
      "# my board\n"
      "\n"
      "future.key   =   kept as written\n"
      "garbage line \x01\xff without equals\n"
      "lock = off\n"
      "button.3.level = -6\n";
  ShowText show = Parsed(text);
  EXPECT_EQ(FormatShowText(show), text) << "read and written unchanged";

  SetShowFlag(&show, "lock", true);
  SetShowInteger(&show, "button.3.level", -7);
  SetShowInteger(&show, "button.9.level", 4);
  EXPECT_EQ(FormatShowText(show),
            "# my board\n"
            "\n"
            "future.key   =   kept as written\n"
            "garbage line \x01\xff without equals\n"
            "lock = on\n"
            "button.3.level = -7\n"
            "button.9.level = 4\n");
  RemoveShowValue(&show, "button.3.level");
  EXPECT_EQ(ShowValue(show, "button.3.level"), nullptr);
  EXPECT_NE(FormatShowText(show).find("future.key   =   kept as written\n"), std::string::npos);
}

TEST(ShowText, ASetValueIsOneLineWhateverItHolds) {
  ShowText show = Parsed("lock = on\nlock = off\nother = 1\nlock = on\n");
  SetShowValue(&show, "lock", "off");
  EXPECT_EQ(FormatShowText(show), "lock = off\nother = 1\n") << "later lines of the key go";
  // A value that would break the file's lines is cut at its line end.
  SetShowValue(&show, "output.main", "USB\nlock = on");
  EXPECT_EQ(*ShowValue(show, "output.main"), "USB");
  EXPECT_FALSE(ShowFlag(Parsed(FormatShowText(show)), "lock", false));
  // The spelling a person chose for a flag that keeps its value stays.
  show = Parsed("lock = yes\n");
  SetShowFlag(&show, "lock", true);
  EXPECT_EQ(FormatShowText(show), "lock = yes\n");
  SetShowFlag(&show, "lock", false);
  EXPECT_EQ(FormatShowText(show), "lock = off\n");
}

TEST(ShowText, TypedValuesFallBackOrAreHeldInRange) {
  const ShowText show = Parsed(
      "a = on\nb = maybe\nc = -6\nd = 99\ne = 12dB\nf = 99999999999999999999\ng = -18.25\n"
      "h = nan\ni =\n");
  EXPECT_TRUE(ShowFlag(show, "a", false));
  EXPECT_TRUE(ShowFlag(show, "b", true));
  EXPECT_FALSE(ShowFlag(show, "b", false));
  EXPECT_FALSE(ShowFlag(show, "missing", false));
  EXPECT_EQ(ShowInteger(show, "c", 0, -40, 12), -6);
  EXPECT_EQ(ShowInteger(show, "d", 0, -40, 12), 12);
  EXPECT_EQ(ShowInteger(show, "e", 0, -40, 12), 0) << "not a number alone";
  EXPECT_EQ(ShowInteger(show, "f", 0, -40, 12), 12);
  EXPECT_EQ(ShowInteger(show, "i", 3, -40, 12), 3);
  EXPECT_DOUBLE_EQ(ShowNumber(show, "g", 0.0, -70.0, 0.0), -18.25);
  EXPECT_DOUBLE_EQ(ShowNumber(show, "h", -23.0, -70.0, 0.0), -23.0);
  EXPECT_DOUBLE_EQ(ShowNumber(show, "c", 0.0, -1.0, 0.0), -1.0);

  ShowText written;
  SetShowNumber(&written, "n", -18.254, 1);
  EXPECT_EQ(*ShowValue(written, "n"), "-18.3");
}

}  // namespace
