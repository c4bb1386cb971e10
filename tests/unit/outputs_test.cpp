// The outputs as the board uses them: previews on the cue output by Ctrl or
// the middle button, which never touch what plays on air; stop-all; the
// marks for a missing output; the choices kept in zarbelle.txt.
#include "board/outputs.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/board_files.h"
#include "app/show_file.h"
#include "board_fixture.h"
#include "drawn_marks.h"
#include "slots/board_notice.h"

namespace {

// Gestures are played on the board through the fake platform, and the tests check that the preview
// and the air of each sound start and stop apart, that the screen shows which is which, and that
// the chosen outputs are saved. SetUp only writes the files; the board starts in StartWithCue, so
// a test that needs another list or settings file must write it before that. Each gesture helper
// runs whole frames down to the release, so that the next one counts as a new press. The results
// are read from the FakeSound of a slot and from fake.draws.
class Outputs : public BoardTest {
 public:
  void SetUp() override {
    BoardTest::SetUp();
    WriteFile("se_list.txt", "one.wav\ntwo.ogg\nno_sound\n");
    Loadable("one.wav");
    Loadable("two.ogg");
  }
  void StartWithCue(bool cue) {
    StartBoard();
    // The name is put into the board's field and takes effect through ApplyBoardOutputs. Without a
    // cue the call is made too, with the field left as StartBoard set it.
    if (cue) std::strcpy(board_->outputCue, "headphones");
    ApplyBoardOutputs(board_);
  }
  FakeSound& SoundOf(int number) { return fake.sounds[HandleOf(number)]; }
  // A click with Ctrl held through it.
  void CtrlClick(int number) {
    // Ctrl goes down a frame before the click and comes up after it, so the board sees it held at
    // the press and at the release.
    fake.keysHeld = {kKeyLeftCtrl};
    Frame(SlotCentreX(number), SlotCentreY(number), 0);
    Click(SlotCentreX(number), SlotCentreY(number));
    fake.keysHeld.clear();
    Frame(SlotCentreX(number), SlotCentreY(number), 0);
  }
  void MiddleClick(int number) {
    Frame(SlotCentreX(number), SlotCentreY(number), kMouseMiddle);
    Frame(SlotCentreX(number), SlotCentreY(number), 0);
  }
  // The key of slot 1 (top-left) pressed, with Ctrl held or not.
  void SlotOneKey(bool ctrl) {
    fake.keysHeld = ctrl ? std::set<int>{kKeyLeftCtrl} : std::set<int>{};
    // This frame sees Ctrl alone, so that in the next one the slot's key is what was newly
    // pressed. The last frame, with no key held, lets a second call count as another press.
    Frame(0, 0, 0);
    fake.keysHeld.insert(kKey1);
    Frame(0, 0, 0);
    fake.keysHeld.clear();
    Frame(0, 0, 0);
  }
  bool Drawn(DrawKind kind, const std::string& text) const {
    for (const DrawCall& d : fake.draws) {
      // Only text drawn to the back buffer counts, not what is drawn to some other target. Part of
      // the text is enough for a match.
      if (d.kind == kind && d.target == kBackBuffer && d.text.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  bool FilledRect(int x1, int y1, int x2, int y2, Colour colour) const {
    for (const DrawCall& d : fake.draws) {
      // Outlines are passed over, and the corners and colour must match exactly, so a band one
      // pixel off is not found.
      if (d.kind == DrawKind::Rect && d.filled == 1 && d.x1 == x1 && d.y1 == y1 && d.x2 == x2 &&
          d.y2 == y2 && d.colour == colour) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(Outputs, EveryWayOfPreviewingPlaysOnTheCueOnlyAndASecondStopsIt) {
  StartWithCue(true);
  struct Case {
    const char* what;
    // Null for the key, because SlotOneKey takes the state of Ctrl and not a slot number; the
    // lambda below chooses between the two forms of call.
    void (Outputs::*act)(int);
  } cases[] = {
      {"Ctrl+click", &Outputs::CtrlClick},
      {"middle click", &Outputs::MiddleClick},
      {"Ctrl with the slot's key", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Armed anew for each way of previewing; a start on air would use it up, and a preview has to
    // leave it at 1.
    board_->repeatArmed = 1;
    auto act = [&] {
      if (c.act != nullptr) {
        (this->*c.act)(1);
      } else {
        SlotOneKey(true);
      }
    };
    act();
    EXPECT_TRUE(SoundOf(1).previewing);
    EXPECT_FALSE(SoundOf(1).playing) << "nothing on air";
    EXPECT_EQ(board_->repeatArmed, 1u) << "the repeat is for the air";
    act();
    EXPECT_FALSE(SoundOf(1).previewing) << "a second one stops it";
    EXPECT_EQ(SoundOf(1).starts, 0);
  }
  // Three ways, each with one start and one stop. More would mean that a single gesture was acted
  // on twice.
  EXPECT_EQ(SoundOf(1).previewStarts, 3);
  EXPECT_EQ(SoundOf(1).previewStops, 3);
}

TEST_F(Outputs, APreviewAndTheAirLeaveEachOtherAlone) {
  StartWithCue(true);
  Click(SlotCentreX(1), SlotCentreY(1));
  ASSERT_TRUE(SoundOf(1).playing);
  CtrlClick(1);
  EXPECT_TRUE(SoundOf(1).previewing) << "its preview starts from the start, beside the air";
  EXPECT_TRUE(SoundOf(1).playing);
  EXPECT_EQ(SoundOf(1).stops, 0);
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_FALSE(SoundOf(1).playing) << "a click stops the air";
  EXPECT_TRUE(SoundOf(1).previewing) << "and leaves the preview";
  // An empty slot has nothing to preview.
  CtrlClick(3);
  // The comparison gives 1 for the sound of slot 1 and 0 for the others, so the one check covers
  // both the single preview and the silence of the rest.
  for (const FakeSound& sound : fake.sounds) EXPECT_EQ(sound.previewStarts, &sound == &SoundOf(1));
}

TEST_F(Outputs, StopAllAndARightClickStopPreviewsToo) {
  StartWithCue(true);
  CtrlClick(1);
  CtrlClick(2);
  Click(SlotCentreX(1), SlotCentreY(1));
  ASSERT_TRUE(SoundOf(1).previewing && SoundOf(2).previewing && SoundOf(1).playing);
  Click(board_->stopAllRect.x1 + 5, board_->stopAllRect.y1 + 5);
  EXPECT_FALSE(SoundOf(1).previewing);
  EXPECT_FALSE(SoundOf(2).previewing);
  EXPECT_FALSE(SoundOf(1).playing);

  CtrlClick(2);
  ASSERT_TRUE(SoundOf(2).previewing);
  // No answer is left waiting, so a dialog opened by mistake would have no file to give to a slot.
  fake.dialogAnswer.reset();
  RightClick(215, 100);  // on a gap: no dialog
  EXPECT_FALSE(SoundOf(2).previewing);
}

TEST_F(Outputs, WithoutACueOutputCtrlAndTheMiddleButtonActAsAClick) {
  StartWithCue(false);
  CtrlClick(1);
  EXPECT_TRUE(SoundOf(1).playing) << "Ctrl+click plays on air";
  MiddleClick(2);
  EXPECT_TRUE(SoundOf(2).playing) << "so does a middle click";
  // Slot 1 is on air from the Ctrl+click above. With no cue output Ctrl changes nothing, so its
  // key stops it.
  SlotOneKey(true);
  EXPECT_FALSE(SoundOf(1).playing) << "Ctrl with the key stops it, as the key does";
  for (const FakeSound& sound : fake.sounds) EXPECT_EQ(sound.previewStarts, 0);
}

TEST_F(Outputs, APreviewedSlotShowsItsBandAndTheAirItsRed) {
  StartWithCue(true);
  CtrlClick(1);
  Frame(0, 0, 0);
  const ButtonRect& r = board_->slots[0]->rect;
  const Colour preview = MakeColour(255, 170, 0);
  EXPECT_TRUE(Drawn(DrawKind::Text, "試聴"));
  // The band is the name's font size plus 8 pixels high and sits on the slot's lower edge: for a
  // size of 16 it would be 24 pixels.
  EXPECT_TRUE(FilledRect(r.x1, r.y2 - board_->nameFontSize - 8, r.x2, r.y2, preview));
  EXPECT_TRUE(FilledRect(r.x1, r.y1, r.x2, r.y2, board_->colourIdle)) << "not red: not on air";
  CtrlClick(1);
  Frame(0, 0, 0);
  EXPECT_FALSE(Drawn(DrawKind::Text, "試聴"));
}

// What a previewed slot shows of its sound (its name, its length, its own
// level, the countdown and bar while it also plays on air) stays clear of
// the preview's frame and band: no orange drawn after a mark covers any of
// its pixels.
TEST_F(Outputs, APreviewedSlotsBandAndFrameCoverNoneOfItsMarks) {
  // What a slot must show in each state. Texts are a lower limit, while the number of bars must
  // match exactly, so an idle slot may not have one.
  struct Case {
    const char* what;
    int number;  // the slot
    bool onAir;
    int levelNotches;
    int texts;  // the texts drawn at the least: the name, the length or countdown, the level
    int bars;   // the bar's track and the bar
  } cases[] = {
      {"idle: its name and length", 1, false, 0, 2, 0},
      {"idle: its name, length and level", 2, false, 3, 3, 0},
      {"on air too: name, countdown, bar and level", 3, true, -2, 3, 2},
  };
  // Replaces the list from SetUp before the board reads it, so that slots 1 to 3 all have a sound
  // that loads.
  WriteFile("se_list.txt", "one.wav\none.wav\none.wav\n");
  StartWithCue(true);
  const Colour preview = MakeColour(255, 170, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.levelNotches != 0) {
      // The wheel over a slot changes its own level, which adds the level's text to the marks. It
      // is set back to 0 at once, or the following frames would turn it further.
      fake.wheel = c.levelNotches;
      Frame(SlotCentreX(c.number), SlotCentreY(c.number), 0);
      fake.wheel = 0;
    }
    if (c.onAir) Click(SlotCentreX(c.number), SlotCentreY(c.number));
    CtrlClick(c.number);
    ASSERT_TRUE(SoundOf(c.number).previewing);
    ASSERT_EQ(SoundOf(c.number).playing, c.onAir);
    SoundOf(c.number).positionMs = 15000;
    Frame(0, 0, 0);
    const ButtonRect& r = board_->slots[c.number - 1]->rect;
    const std::vector<DrawnMark> marks = MarksDrawnIn(r);
    int bars = 0;
    for (const DrawnMark& mark : marks) bars += mark.bar ? 1 : 0;
    // Were the marks missing, the check for covered ones would pass with nothing to look at; the
    // count of orange rectangles below guards the other side in the same way.
    ASSERT_GE(static_cast<int>(marks.size()) - bars, c.texts) << "the texts are drawn";
    ASSERT_EQ(bars, c.bars);
    for (const std::string& covered : MarksCoveredBy(r, preview)) ADD_FAILURE() << covered;
    int orange = 0;
    for (const DrawCall& d : fake.draws) orange += d.kind == DrawKind::Rect && d.colour == preview;
    EXPECT_GT(orange, 1) << "the frame and band are drawn";
  }
}

TEST_F(Outputs, MarksForAMissingOutput) {
  StartWithCue(true);
  std::strcpy(board_->outputMain, "desk");
  const Colour red = MakeColour(220, 0, 0);
  struct Case {
    const char* what;
    int main;
    int fallback;
    int cue;
    bool band;
    const char* notice;  // part of the output notice, null: none
  } cases[] = {
      {"all there", kOutputPlaying, 0, kOutputPlaying, false, nullptr},
      {"no main output", kOutputSilent, 0, kOutputPlaying, true, nullptr},
      {"the default stands in", kOutputPlaying, 1, kOutputPlaying, false,
       "「desk」が見つかりません"},
      {"the cue is missing", kOutputPlaying, 0, kOutputSilent, false, "試聴の出力「headphones」"},
      {"back again", kOutputPlaying, 0, kOutputOff, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.outputState[kSoundOutputMain] = c.main;
    fake.outputFallback = c.fallback;
    fake.outputInUse[kSoundOutputMain] = "Built-in Audio";
    fake.outputState[kSoundOutputCue] = c.cue;
    Frame(0, 0, 0);
    EXPECT_EQ(FilledRect(0, 0, kScreenWidth, 28, red), c.band);
    EXPECT_EQ(Drawn(DrawKind::Text, "出力なし"), c.band);
    const char* notice = BoardNoticeText(NoticeTopic::kOutput);
    if (c.notice == nullptr) {
      EXPECT_EQ(notice, nullptr);
    } else {
      // An ASSERT, because the next line builds a string from the pointer, which must not be null.
      ASSERT_NE(notice, nullptr);
      EXPECT_NE(std::string(notice).find(c.notice), std::string::npos) << notice;
    }
  }
  // The board's buttons work on without an output.
  fake.outputState[kSoundOutputMain] = kOutputSilent;
  Click(SlotCentreX(1), SlotCentreY(1));
  EXPECT_TRUE(SoundOf(1).playing);
}

TEST_F(Outputs, TheChoicesAreKeptInTheBoardsOwnFileByName) {
  WriteFile("zarbelle.txt",
            "# mine\noutput.main = USB Audio CODEC Analog Stereo\noutput.cue = 耳\n");
  // Called before StartBoard, so the names have to come from the file itself and reach the
  // platform with no board there yet.
  ChooseOutputsOfShowFile();
  EXPECT_EQ(fake.outputChosen[kSoundOutputMain], "USB Audio CODEC Analog Stereo")
      << "chosen before the device opens";
  EXPECT_EQ(fake.outputChosen[kSoundOutputCue], "耳");
  StartBoard();
  EXPECT_STREQ(board_->outputMain, "USB Audio CODEC Analog Stereo");
  EXPECT_STREQ(board_->outputCue, "耳");
  // The text is made from the board's fields, but the user's own comment line has to survive in
  // it.
  std::string text = ShowFileTextOf(board_);
  EXPECT_NE(text.find("output.main = USB Audio CODEC Analog Stereo\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# mine\n"), std::string::npos);
  // Back to the default and no cue: no lines for them.
  board_->outputMain[0] = '\0';
  board_->outputCue[0] = '\0';
  text = ShowFileTextOf(board_);
  EXPECT_EQ(text.find("output."), std::string::npos) << text;
}

}  // namespace
