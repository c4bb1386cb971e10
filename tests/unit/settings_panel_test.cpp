// The settings panel on the fake platform: opening and closing it, the
// mouse kept from the board beneath, the focus, the rows and their scrolling.
#include "board/settings_panel.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "board/panel_rows.h"
#include "board/window_keys.h"
#include "board_fixture.h"
#include "slots/slot.h"

namespace {

class Panel : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    WriteFile("se_list.txt", "s.wav\n");
    Loadable("s.wav");
    StartBoard();
    Frame(600, 700, 0);
  }
  // A frame with these keys held (and the mouse where it was).
  void KeyFrame(std::initializer_list<int> keys) {
    fake.keysHeld = keys;
    Frame(fake.mouseX, fake.mouseY, 0);
  }
  // A key tapped: held for a frame, then let go for one.
  void Tap(std::initializer_list<int> keys) {
    KeyFrame(keys);
    KeyFrame({});
  }
  // Escape as the frame loop reads it before a frame, then the frame.
  bool EscapeFrame(bool held) {
    fake.keysHeld.clear();
    if (held) fake.keysHeld.insert(kKeyEscape);
    const bool ends = EscapeEndsBoard(board_);
    Frame(fake.mouseX, fake.mouseY, 0);
    return ends;
  }
  const DrawCall* FindText(const std::string& text) const {
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Text && d.text == text) return &d;
    }
    return nullptr;
  }
  bool PanelDrawn() const { return FindText("ラウドネスを揃える") != nullptr; }
  // The label inside the focus mark (outlines in the hover colour), or "".
  std::string FocusedLabel() const {
    for (const DrawCall& mark : fake.draws) {
      if (mark.kind != DrawKind::Rect || mark.filled != 0 || mark.colour != board_->colourHover) {
        continue;
      }
      for (const DrawCall& d : fake.draws) {
        if (d.kind == DrawKind::Text && d.x1 == mark.x1 + 12 && d.y1 > mark.y1 && d.y1 < mark.y2) {
          return d.text;
        }
      }
    }
    return "";
  }
  // Clicks the row whose label reads text.
  void ClickRow(const std::string& text) {
    const DrawCall* label = FindText(text);
    ASSERT_NE(label, nullptr) << text;
    Click(label->x1 + 5, label->y1 + 5);
  }
  static constexpr int kControlX = (kSettingsControlRect.x1 + kSettingsControlRect.x2) / 2;
  static constexpr int kControlY = (kSettingsControlRect.y1 + kSettingsControlRect.y2) / 2;
};

TEST_F(Panel, TheControlIsDrawnWhereNothingElseIsAndOpensThePanel) {
  const DrawCall* label = FindText("設定");
  ASSERT_NE(label, nullptr);
  // Between the previous-page button's halo and the repeat caption.
  EXPECT_GT(kSettingsControlRect.y1 - 10, board_->previousPageRect.y2 + 10);
  EXPECT_LT(kSettingsControlRect.y2 + 10, board_->repeatRect.y1 - board_->labelFontSize - 10);
  EXPECT_FALSE(SettingsPanelOpen());
  Click(kControlX, kControlY);
  EXPECT_TRUE(SettingsPanelOpen());
  EXPECT_TRUE(PanelDrawn());
  EXPECT_EQ(FocusedLabel(), "ラウドネスを揃える") << "the first row has the focus";
  // The close control.
  Click((kSettingsCloseRect.x1 + kSettingsCloseRect.x2) / 2,
        (kSettingsCloseRect.y1 + kSettingsCloseRect.y2) / 2);
  EXPECT_FALSE(SettingsPanelOpen());
  Frame(600, 700, 0);
  EXPECT_FALSE(PanelDrawn());
}

TEST_F(Panel, F2OpensAndClosesItAndEscapeClosesItWithoutEndingTheBoard) {
  Tap({kKeyF2});
  EXPECT_TRUE(SettingsPanelOpen());
  Tap({kKeyF2});
  EXPECT_FALSE(SettingsPanelOpen());
  KeyFrame({kKeyF2});
  for (int i = 0; i < 5; ++i) KeyFrame({kKeyF2});
  EXPECT_TRUE(SettingsPanelOpen()) << "held, F2 acts once";
  KeyFrame({});

  EXPECT_FALSE(EscapeFrame(true));
  EXPECT_FALSE(SettingsPanelOpen());
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(EscapeFrame(true)) << "the same press, still held";
  EXPECT_FALSE(EscapeFrame(false));
  EXPECT_TRUE(EscapeFrame(true)) << "a new press with the panel closed ends the board";
}

TEST_F(Panel, WhileOpenNothingBeneathAnswersTheMouseAndTheBoardPlaysOn) {
  Click(SlotCentreX(1), SlotCentreY(1));
  ASSERT_EQ(FakePlayingCount(), 1);
  Tap({kKeyF2});
  ASSERT_TRUE(SettingsPanelOpen());
  const float level = board_->mainVolume;
  Click(SlotCentreX(1), SlotCentreY(1));  // outside the panel, on the dimmed board
  // Beside the panel's rows (they end 20 px inside its edge), over the
  // controls beneath.
  Click(1130, 130);  // the next-page button
  Click(1130, 400);  // repeat
  RightClick(SlotCentreX(1), SlotCentreY(1));
  RightClick(600, 700);
  for (int y : {100, 300, 500}) Frame(1250, y, kMouseLeft);  // the strip
  Frame(1250, 500, 0);
  EXPECT_EQ(FakePlayingCount(), 1) << "no click stopped the sound";
  EXPECT_EQ(board_->pageIndex, 0);
  EXPECT_EQ(board_->repeatArmed, 0u);
  EXPECT_FLOAT_EQ(board_->mainVolume, level);
  EXPECT_TRUE(fake.dialogs.empty());
  for (SoundSlot* slot : board_->slots) EXPECT_EQ(slot->hovered, 0);
  // The board's keys still work: Ctrl+Backspace stops every sound.
  Tap({kKeyLeftCtrl, kKeyBackspace});
  EXPECT_EQ(FakePlayingCount(), 0);
  EXPECT_TRUE(SettingsPanelOpen());
}

TEST_F(Panel, AButtonHeldWhenThePanelClosesDoesNotClickTheBoard) {
  // Opened by a click, closed by F2 while the button is still held over a
  // slot, let go there: in release mode that would be a trigger.
  board_->playMode = 0;
  Frame(kControlX, kControlY, kMouseLeft);
  ASSERT_TRUE(SettingsPanelOpen());
  Frame(SlotCentreX(1), SlotCentreY(1), kMouseLeft);
  fake.keysHeld = {kKeyF2};
  Frame(SlotCentreX(1), SlotCentreY(1), kMouseLeft);
  ASSERT_FALSE(SettingsPanelOpen());
  fake.keysHeld.clear();
  Frame(SlotCentreX(1), SlotCentreY(1), kMouseLeft);
  Frame(SlotCentreX(1), SlotCentreY(1), 0);
  EXPECT_EQ(FakePlayingCount(), 0) << "the release ends a press made on the panel";
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_EQ(FakePlayingCount(), 1) << "the next click is the board's again";
}

TEST_F(Panel, FocusMovesWithTabShiftTabAndTheArrowsRoundTheRows) {
  Tap({kKeyF2});
  const std::string first = "ラウドネスを揃える";
  const std::string second = "ロック (Ctrl+L)";
  // The outputs' rows follow the show's.
  const std::string third = "本番の出力";
  EXPECT_EQ(FocusedLabel(), first);
  // The last row: back round from the first.
  KeyFrame({kKeyUp});
  const std::string last = FocusedLabel();
  KeyFrame({});
  EXPECT_NE(last, second);
  EXPECT_NE(last, first);
  KeyFrame({kKeyDown});
  EXPECT_EQ(FocusedLabel(), first) << "round from the last row to the first";
  KeyFrame({});
  const struct {
    std::initializer_list<int> keys;
    const std::string& focused;
  } steps[] = {
      {{kKeyTab}, second},
      {{kKeyLeftShift, kKeyTab}, first},
      {{kKeyRightShift, kKeyTab}, last},  // round from the first row to the last
      {{kKeyTab}, first},                 // and from the last to the first
      {{kKeyRightShift, kKeyTab}, last},
      {{kKeyTab}, first},
      {{kKeyDown}, second},
      {{kKeyDown}, third},
      {{kKeyUp}, second},
      {{kKeyUp}, first},
      {{kKeyUp}, last},
  };
  for (const auto& step : steps) {
    KeyFrame(step.keys);
    EXPECT_EQ(FocusedLabel(), step.focused);
    KeyFrame({});
    EXPECT_EQ(FocusedLabel(), step.focused) << "the mark stays";
  }
  // A click on a row takes the focus there.
  ClickRow(first);
  EXPECT_EQ(FocusedLabel(), first);
}

TEST_F(Panel, SwitchesToggleByMouseAndByKeys) {
  Tap({kKeyF2});
  ClickRow("ラウドネスを揃える");
  EXPECT_TRUE(board_->matchLoudness);
  EXPECT_NE(FindText("オン"), nullptr);
  ClickRow("ラウドネスを揃える");
  EXPECT_FALSE(board_->matchLoudness);

  Tap({kKeyTab});  // the lock's row
  const struct {
    std::initializer_list<int> keys;
    bool locked;
  } steps[] = {
      {{kKeySpace}, true},  {{kKeySpace}, false},      {{kKeyEnter}, true},
      {{kKeyEnter}, false}, {{kKeyKeypadEnter}, true}, {{kKeyLeft}, false},
      {{kKeyLeft}, false},  {{kKeyRight}, true},       {{kKeyRight}, true},
  };
  for (const auto& step : steps) {
    Tap(step.keys);
    EXPECT_EQ(board_->showLock, step.locked);
  }
  EXPECT_FALSE(board_->matchLoudness) << "only the focused row changes";
  // A held Space toggles once.
  for (int i = 0; i < 20; ++i) {
    fake.now += 100;
    KeyFrame({kKeySpace});
  }
  EXPECT_FALSE(board_->showLock);
}

TEST_F(Panel, ThePressThatOpensThePanelDoesNothingInIt) {
  // F2 with the mouse held down over where the first row lies.
  Tap({kKeyF2});
  const DrawCall* label = FindText("ラウドネスを揃える");
  ASSERT_NE(label, nullptr);
  const int x = label->x1 + 5;
  const int y = label->y1 + 5;
  Tap({kKeyF2});
  ASSERT_FALSE(SettingsPanelOpen());
  fake.keysHeld = {kKeyF2};
  Frame(x, y, kMouseLeft);
  ASSERT_TRUE(SettingsPanelOpen());
  EXPECT_FALSE(board_->matchLoudness);
}

// The rows alone, in a layout of their own.
class Rows : public Panel {
 protected:
  PanelLayout Layout(PanelInput input, int focus) const {
    PanelLayout layout{};
    layout.board = board_;
    layout.left = 100;
    layout.columnWidth = 400;
    layout.columnGap = 20;
    layout.columns = 2;
    layout.top = 100;
    layout.bottom = 100 + 3 * kPanelRowHeight;
    layout.y = layout.top;
    layout.focus = focus;
    layout.clicked = -1;
    layout.input = input;
    return layout;
  }
  static PanelInput Keys(bool activate, bool decrease, bool increase, bool large = false) {
    PanelInput input{};
    input.mouseX = input.mouseY = -1;
    input.activate = activate;
    input.decrease = decrease;
    input.increase = increase;
    input.largeSteps = large;
    return input;
  }
  // A click at (x, y) in the first row (which lies at y 100..142).
  static PanelInput ClickAt(int x) {
    PanelInput input{};
    input.mouseX = x;
    input.mouseY = 120;
    input.press = true;
    return input;
  }
};

TEST_F(Rows, NumbersStepByKeysAndArrowsWithinTheirRange) {
  // The box spans x 254..494 of the row 100..500; arrows 40 px at each end.
  const struct {
    PanelInput input;
    int focus;
    int before;
    int after;
  } cases[] = {
      {Keys(false, false, true), 0, 5, 6},
      {Keys(false, true, false), 0, 5, 4},
      {Keys(false, false, true, true), 0, 5, 15},
      {Keys(false, false, true, true), 0, 95, 100},
      {Keys(false, true, false), 0, 0, 0},
      {Keys(false, false, true), 1, 5, 5},
      {Keys(true, false, false), 0, 5, 5},
      {ClickAt(260), -1, 5, 4},
      {ClickAt(490), -1, 5, 6},
      {ClickAt(370), -1, 5, 5},
      {ClickAt(150), -1, 5, 5},
  };
  for (const auto& c : cases) {
    PanelLayout layout = Layout(c.input, c.focus);
    int value = c.before;
    const bool changed = PanelNumber(&layout, "数", &value, 0, 100);
    EXPECT_EQ(value, c.after) << c.before << " focus " << c.focus;
    EXPECT_EQ(changed, c.after != c.before);
  }
}

TEST_F(Rows, ChoicesStepRoundTheirItems) {
  const char* const items[] = {"一", "二", "三"};
  const struct {
    PanelInput input;
    int before;
    int after;
  } cases[] = {
      {Keys(false, false, true), 2, 0},
      {Keys(false, true, false), 0, 2},
      {Keys(true, false, false), 1, 2},
      {ClickAt(260), 1, 0},
      {ClickAt(490), 1, 2},
      {ClickAt(150), 1, 2},
  };
  for (const auto& c : cases) {
    PanelLayout layout = Layout(c.input, 0);
    int chosen = c.before;
    EXPECT_EQ(PanelChoice(&layout, "選択", items, 3, &chosen), c.after != c.before);
    EXPECT_EQ(chosen, c.after);
  }
}

TEST_F(Rows, ButtonsPressOnClickOrKeyAndRowsFlowIntoTheNextColumn) {
  PanelLayout layout = Layout(Keys(true, false, false), 1);
  EXPECT_FALSE(PanelButton(&layout, "A"));
  EXPECT_TRUE(PanelButton(&layout, "B")) << "the focused one";
  PanelLayout clicked = Layout(ClickAt(150), -1);
  EXPECT_TRUE(PanelButton(&clicked, "A"));
  EXPECT_EQ(clicked.clicked, 0);

  PanelLayout flow = Layout(Keys(false, false, false), -1);
  ButtonRect rect{};
  for (int row = 0; row < 6; ++row) {
    ASSERT_TRUE(NextPanelRow(&flow, kPanelRowHeight, &rect)) << row;
    EXPECT_EQ(rect.x1, row < 3 ? 100 : 520);
    EXPECT_EQ(rect.y1, 100 + (row % 3) * kPanelRowHeight);
  }
  EXPECT_FALSE(NextPanelRow(&flow, kPanelRowHeight, &rect)) << "no column is left";
  bool on = false;
  EXPECT_FALSE(PanelSwitch(&flow, "隠れた行", &on)) << "a row that does not fit is not clicked";
  EXPECT_EQ(flow.rows, 1) << "but it still counts for the focus";
}

// Thirty rows in a view of three rows and two columns: they go on below the
// view, scrolled into it by the wheel and by the focus.
class ScrolledRows : public Rows {
 protected:
  static constexpr int kRowCount = 30;
  static constexpr int kBarX = 900;
  PanelScroll scroll_{};
  bool on_[kRowCount] = {};
  int focus_ = 0;
  // The label of each row drawn: row number to the y it was drawn at.
  std::map<int, int> drawn_;
  bool barDrawn_ = false;

  void RunFrame(PanelInput input, int notches, bool focusMoved) {
    fake.draws.clear();
    PanelLayout layout = Layout(input, focus_);
    ScrollPanelRows(&scroll_, &layout, notches, focusMoved);
    for (int i = 0; i < kRowCount; ++i) {
      PanelSwitch(&layout, ("行" + std::to_string(i)).c_str(), &on_[i]);
    }
    FinishPanelRows(&scroll_, layout, kBarX, 8);
    drawn_.clear();
    barDrawn_ = false;
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Text && d.text.rfind("行", 0) == 0) {
        drawn_[std::stoi(d.text.substr(std::string("行").size()))] = d.y1;
      }
      if (d.kind == DrawKind::Rect && d.x1 == kBarX) barDrawn_ = true;
    }
  }
  void Still() { RunFrame(Keys(false, false, false), 0, false); }
  std::vector<int> Shown() const {
    std::vector<int> rows;
    for (const auto& [row, y] : drawn_) rows.push_back(row);
    return rows;
  }
};

TEST_F(ScrolledRows, FocusOnARowOutOfViewScrollsItIn) {
  Still();
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(barDrawn_) << "more rows than the view holds";
  // To the last row (Shift+Tab from the first wraps round to it).
  focus_ = kRowCount - 1;
  RunFrame(Keys(false, false, false), 0, true);
  ASSERT_EQ(drawn_.count(kRowCount - 1), 1u) << "the focused row is drawn";
  EXPECT_GE(drawn_[kRowCount - 1], 100);
  EXPECT_LE(drawn_[kRowCount - 1], 100 + 3 * kPanelRowHeight - 20);
  EXPECT_EQ(Shown(), (std::vector<int>{24, 25, 26, 27, 28, 29}));
  EXPECT_EQ(scroll_.offset, 4 * 3 * kPanelRowHeight);
  // Space now flips the row in view, the focused one.
  RunFrame(Keys(true, false, false), 0, false);
  EXPECT_TRUE(on_[kRowCount - 1]);
  // Back to the first: scrolled up again.
  focus_ = 0;
  RunFrame(Keys(false, false, false), 0, true);
  EXPECT_EQ(scroll_.offset, 0);
  EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  // A focus already in view moves nothing.
  focus_ = 4;
  RunFrame(Keys(false, false, false), 0, true);
  EXPECT_EQ(scroll_.offset, 0);
}

TEST_F(ScrolledRows, TheWheelScrollsByRowsWithinTheRows) {
  Still();
  const int most = 4 * 3 * kPanelRowHeight;  // the last view's top
  const struct {
    int notches;
    int offset;
  } turns[] = {
      {-1, kPanelRowHeight},  // towards the user: further down
      {1, 0},
      {1, 0},  // not above the first row
      {-3, 3 * kPanelRowHeight},
      {-1000, most},  // not past the last row
      {-1, most},
      {1000, 0},
  };
  for (const auto& t : turns) {
    RunFrame(Keys(false, false, false), t.notches, false);
    EXPECT_EQ(scroll_.offset, t.offset) << t.notches;
  }
  // One row down: the first row of each column is out, the next band's
  // first rows come in below.
  RunFrame(Keys(false, false, false), -1, false);
  EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 4, 5, 6, 9}));
  // The wheel is not undone by a focus left out of view.
  Still();
  EXPECT_EQ(scroll_.offset, kPanelRowHeight);
  EXPECT_EQ(drawn_.count(0), 0u);
}

TEST_F(ScrolledRows, AClickLandsOnTheRowDrawnUnderThePointer) {
  Still();
  RunFrame(Keys(false, false, false), -1, false);
  ASSERT_EQ(drawn_.count(6), 1u);
  // Where row 6 is drawn now, and where row 0 was before the scroll.
  for (const int y : {drawn_[6] + 4, 120}) {
    PanelInput click{};
    click.mouseX = 150;
    click.mouseY = y;
    click.press = true;
    bool before[kRowCount];
    std::copy(std::begin(on_), std::end(on_), before);
    RunFrame(click, 0, false);
    int flipped = -1;
    for (int i = 0; i < kRowCount; ++i) {
      if (on_[i] != before[i]) {
        EXPECT_EQ(flipped, -1) << "one row only";
        flipped = i;
      }
    }
    EXPECT_EQ(flipped, y == 120 ? 1 : 6) << "click at y " << y;
  }
  EXPECT_FALSE(on_[0]) << "the row scrolled out takes no click";
}

TEST_F(ScrolledRows, RowsThatFitShowNoBarAndDoNotScroll) {
  PanelLayout layout = Layout(Keys(false, false, false), 0);
  for (const int notches : {0, -5}) {
    fake.draws.clear();
    ScrollPanelRows(&scroll_, &layout, notches, false);
    for (int i = 0; i < 6; ++i) PanelSwitch(&layout, "行", &on_[i]);
    FinishPanelRows(&scroll_, layout, kBarX, 8);
    EXPECT_EQ(scroll_.offset, 0);
    for (const DrawCall& d : fake.draws) EXPECT_NE(d.x1, kBarX) << "no bar";
    layout = Layout(Keys(false, false, false), 0);
  }
}

}  // namespace

TEST_F(Panel, EveryMidiPortTheSystemOffersHasARowToTurnItOn) {
  // More ports than inputs listened to at once: a rig with a few
  // controllers of several ports each, the system's own and software ones.
  for (int i = 1; i <= kMidiInputsMost + 4; ++i) {
    fake.midiOffered.push_back("Pad " + std::to_string(i));
  }
  const std::string last = "Pad " + std::to_string(kMidiInputsMost + 4);
  Tap({kKeyF2});
  bool reached = false;
  for (int step = 0; step < 120 && !reached; ++step) {
    KeyFrame({kKeyDown});
    KeyFrame({});
    reached = FocusedLabel() == last;
  }
  ASSERT_TRUE(reached) << "the last port offered has its row";
  KeyFrame({kKeySpace});
  KeyFrame({});
  ASSERT_EQ(board_->midi.inputCount, 1);
  EXPECT_STREQ(board_->midi.inputs[0], last.c_str());
}
