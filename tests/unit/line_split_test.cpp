// Cutting what a caller sent into lines, as the running copy's socket and
// pipe read it: in pieces, a line break anywhere.
#include "platform/common/line_split.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Taken {
  std::vector<std::string> lines;
  std::string trueFor;  // a line for which the taker answers true
};

bool Take(void* context, const char* line) {
  Taken* taken = static_cast<Taken*>(context);
  taken->lines.push_back(line);
  return taken->trueFor == line;
}

// Feeds the pieces one after the other into one buffer, splitting after
// each, as a caller's reads arrive.
Taken Feed(const std::vector<std::string>& pieces, std::string* left, bool* any) {
  Taken taken;
  taken.trueFor = "show";
  char text[64];
  int used = 0;
  *any = false;
  for (const std::string& piece : pieces) {
    std::memcpy(text + used, piece.data(), piece.size());
    used += static_cast<int>(piece.size());
    if (SplitLines(text, &used, Take, &taken)) *any = true;
  }
  left->assign(text, static_cast<std::size_t>(used));
  return taken;
}

TEST(SplitLines, WholeLinesInOrderAndTheRestKeptForTheNextRead) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
    std::string left;
    bool any;
  } cases[] = {
      {{"play 1\n"}, {"play 1"}, "", false},
      {{"play 1\nstop 2\n"}, {"play 1", "stop 2"}, "", false},
      {{"pla", "y 1", "\nsto"}, {"play 1"}, "sto", false},
      {{"no break yet"}, {}, "no break yet", false},
      {{"\n\n"}, {"", ""}, "", false},
      {{"play 3\nshow\nstop"}, {"play 3", "show"}, "stop", true},
      {{"sh", "ow", "\n"}, {"show"}, "", true},
      {{""}, {}, "", false},
  };
  for (const Case& c : cases) {
    std::string left;
    bool any = false;
    const Taken taken = Feed(c.pieces, &left, &any);
    const std::string first = c.pieces.front();
    EXPECT_EQ(taken.lines, c.lines) << first;
    EXPECT_EQ(left, c.left) << first;
    EXPECT_EQ(any, c.any) << first;
  }
}

// The rest moves to the front: the buffer's whole room is free for the
// next read however many lines came before.
TEST(SplitLines, TheRestStartsTheBuffer) {
  char text[16];
  const char sent[] = "a\nbb\ncccc";
  std::memcpy(text, sent, sizeof sent - 1);
  int used = static_cast<int>(sizeof sent - 1);
  Taken taken;
  SplitLines(text, &used, Take, &taken);
  ASSERT_EQ(used, 4);
  EXPECT_EQ(std::string(text, 4), "cccc");
  EXPECT_EQ(taken.lines, (std::vector<std::string>{"a", "bb"}));
}

}  // namespace
