// Under the page indicator: how many sounds play out of sight, and where.
#include "board/other_pages.h"

#include "board_fixture.h"
#include "slots/slot.h"

namespace {

class OtherPages : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    for (int i = 1; i <= 120; ++i) list += "s.wav\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
  }
  void Play(int number) { StartSound(HandleOf(number), kPlayOnce, 1); }
  // The two lines under the indicator, "" where not drawn.
  std::string LineAt(int y) const {
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Text && d.y1 == y && d.x1 > 1000 && d.x1 < 1180) return d.text;
    }
    return "";
  }
  void ShowPage(int page) {
    board_->pageIndex = page;
    Frame(600, 700, 0);
  }
};

TEST_F(OtherPages, TheCountAndThePagesOfWhatPlaysOutOfSight) {
  ShowPage(0);
  EXPECT_EQ(LineAt(57), "");
  const struct {
    std::vector<int> playing;  // slot numbers
    int page;                  // shown, 0-based
    const char* count;
    const char* pages;
  } cases[] = {
      {{1, 2}, 0, "", ""},  // only on the page shown
      {{1, 41, 61, 62}, 0, "他で再生 3", "3 4 ページ"},
      {{1, 41, 61, 62}, 2, "他で再生 3", "1 4 ページ"},
      {{21, 120}, 0, "他で再生 2", "2 6 ページ"},
      {{21, 120}, 5, "他で再生 1", "2 ページ"},
      {{21, 41, 61, 81, 101}, 0, "他で再生 5", "2 3 4 5 6 ページ"},
  };
  for (const auto& c : cases) {
    StopAllSounds(board_);
    for (int number : c.playing) Play(number);
    ShowPage(c.page);
    EXPECT_EQ(LineAt(57), c.count) << "page " << c.page + 1;
    EXPECT_EQ(LineAt(74), c.pages) << "page " << c.page + 1;
    const OtherPagesPlaying found = FindOtherPagesPlaying(board_);
    EXPECT_EQ((found.pageBits >> c.page) & 1u, 0u) << "never the page shown";
  }
  // A sound that ends by itself leaves the count.
  StopAllSounds(board_);
  Play(41);
  ShowPage(0);
  EXPECT_EQ(LineAt(57), "他で再生 1");
  fake.sounds[HandleOf(41)].playing = false;
  Frame(600, 700, 0);
  EXPECT_EQ(LineAt(57), "");
}

}  // namespace
