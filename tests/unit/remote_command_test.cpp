// Commands from other programs: the command line that sends them, the line
// on the socket, and what the board does with them in its next frame.
#include "board/remote_command.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/board_folder.h"
#include "app/remote_client.h"
#include "board/settings_panel.h"
#include "board_fixture.h"
#include "slots/slot.h"

namespace {

// Puts a program name ahead of the words, as a real argv has, so {"--play", "1"} arrives with a
// count of 3. The pointers borrow from words, and no null pointer ends the array, so the count
// alone marks its end.
RemoteArguments Read(const std::vector<std::string>& words, RemoteCommand* command,
                     const char** problem) {
  std::vector<const char*> argv = {"zarbelle"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ReadRemoteArguments(static_cast<int>(argv.size()), argv.data(), command, problem);
}

// One accepted command line with the command it must give and the exact line that command must be
// written as. For a level command the number is not checked against the table, and for the others
// the level must be 0.
struct GoodCase {
  std::vector<std::string> words;
  RemoteAction action;
  int number;
  float level;
  const char* line;
};

// Takes each case through three steps: words to command, command to line, line back to command.
// The line is written in one plain form whatever was typed, so "007" goes out as "play 7" and ".5"
// as "level 0.500".
TEST(RemoteArguments, EachCommandIsReadAndBecomesItsLine) {
  const GoodCase cases[] = {
      {{"--play", "1"}, RemoteAction::kPlay, 1, 0, "play 1"},
      {{"--play", "120"}, RemoteAction::kPlay, 120, 0, "play 120"},
      {{"--play", "007"}, RemoteAction::kPlay, 7, 0, "play 7"},
      {{"--stop", "45"}, RemoteAction::kStop, 45, 0, "stop 45"},
      {{"--toggle", "101"}, RemoteAction::kToggle, 101, 0, "toggle 101"},
      {{"--stop-all"}, RemoteAction::kStopAll, 0, 0, "stop_all"},
      {{"--fade-all"}, RemoteAction::kFadeAll, 0, 0, "fade_all"},
      {{"--page", "1"}, RemoteAction::kPage, 1, 0, "page 1"},
      {{"--page", "6"}, RemoteAction::kPage, 6, 0, "page 6"},
      {{"--level", "0"}, RemoteAction::kLevel, 0, 0.0f, "level 0.000"},
      {{"--level", "100"}, RemoteAction::kLevel, 0, 100.0f, "level 100.000"},
      {{"--level", "62.5"}, RemoteAction::kLevel, 0, 62.5f, "level 62.500"},
      {{"--level", ".5"}, RemoteAction::kLevel, 0, 0.5f, "level 0.500"},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    RemoteCommand command;
    const char* problem = nullptr;
    ASSERT_EQ(Read(c.words, &command, &problem), RemoteArguments::kCommand);
    EXPECT_EQ(command.action, c.action);
    if (c.action != RemoteAction::kLevel) {
      EXPECT_EQ(command.number, c.number);
    }
    EXPECT_FLOAT_EQ(command.level, c.level);
    char line[64];
    ASSERT_TRUE(FormatRemoteLine(command, line, sizeof line));
    EXPECT_STREQ(line, c.line);
    // The running board reads the line back as the same command.
    RemoteCommand back;
    ASSERT_TRUE(ParseRemoteLine(line, &back));
    EXPECT_EQ(back.action, command.action);
    EXPECT_EQ(back.number, command.number);
    // The line carries three decimals, so a level may come back rounded and is compared within
    // 0.001, not for equality.
    EXPECT_NEAR(back.level, command.level, 0.001f);
  }
}

// Covers a missing value, numbers outside 1 to 120 or pages outside 1 to 6, signs, stray
// characters, a number too long for an integer, exponents, and a command mixed with a second
// command or other words. All must give kBad, not kNone, which is the answer that starts the
// board.
TEST(RemoteArguments, MisusedOptionsAreRefusedWithAReason) {
  const std::vector<std::vector<std::string>> cases = {
      {"--play"},
      {"--play", "0"},
      {"--play", "121"},
      {"--play", "-3"},
      {"--play", "+3"},
      {"--play", "3x"},
      {"--play", " 3"},
      {"--play", ""},
      {"--play", "99999999999999999999999"},
      {"--play", "2.5"},
      {"--stop", "abc"},
      {"--toggle", "0x10"},
      {"--page", "0"},
      {"--page", "7"},
      {"--level", "100.01"},
      {"--level", "-1"},
      {"--level", "nan"},
      {"--level", "inf"},
      {"--level", "1e2"},
      {"--level", "1.2.3"},
      {"--level", "."},
      {"--play", "3", "--stop", "4"},
      {"--play", "3", "4"},
      {"--stop-all", "3"},
      {"--stop-all", "--fade-all"},
      {"board", "--play", "3"},
      {"--play", "3", "board"},
      {"--user-board", "--page", "2"},
  };
  for (const std::vector<std::string>& words : cases) {
    std::string shown;
    // Brackets make empty words and spaces visible in a failure: {"--play", " 3"} shows as
    // [--play][ 3].
    for (const std::string& word : words) shown += "[" + word + "]";
    SCOPED_TRACE(shown);
    RemoteCommand command;
    const char* problem = nullptr;
    EXPECT_EQ(Read(words, &command, &problem), RemoteArguments::kBad);
    // Stops here on null, because building a std::string from a null pointer on the next line
    // would be undefined.
    ASSERT_NE(problem, nullptr);
    EXPECT_GT(std::string(problem).size(), 5u);
    EXPECT_EQ(command.action, RemoteAction::kNone) << "nothing half-read is handed on";
  }
}

TEST(RemoteArguments, ACommandLineWithoutThemStartsTheBoard) {
  // The near misses matter most: "--playlist" only begins like an option, and a "--play" after
  // "--" is no longer read as one.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"board"}, {"--user-board"}, {"--help"}, {"--", "--play"}, {"--playlist"}};
  for (const std::vector<std::string>& words : cases) {
    RemoteCommand command;
    const char* problem = nullptr;
    EXPECT_EQ(Read(words, &command, &problem), RemoteArguments::kNone);
  }
}

// The parser takes just the spelling the formatter writes. One extra space, a capital, a trailing
// \r or \n, a sign or an exponent refuses the whole line, and the command stays kNone.
TEST(RemoteLine, WhatNoCommandLineMakesIsRefused) {
  const char* const lines[] = {"",           "play",        "play ",    "play 0",    "play 121",
                               "play 1 ",    "play  1",     " play 1",  "PLAY 1",    "play 1\r",
                               "stop_all 1", "fade_all ",   "page 7",   "level 101", "level -0",
                               "level 5e1",  "show",        "volume 3", "play 1\n",  "toggle one",
                               "level nan",  "page 1 play", "\x01\xff", "stop -1"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    RemoteCommand command;
    EXPECT_FALSE(ParseRemoteLine(line, &command));
    EXPECT_EQ(command.action, RemoteAction::kNone);
  }
  // 206 characters in all: a valid beginning does not save a line that is far too long.
  const std::string longLine = "play 1" + std::string(200, '0');
  RemoteCommand command;
  EXPECT_FALSE(ParseRemoteLine(longLine.c_str(), &command));
}

// The command line as the program's entry sees it: sent, or refused.
TEST(RemoteClient, TheExitCodesSayWhatBecameOfTheCommand) {
  // A plain TEST has no fixture to do this, and the counts of sent lines below start from an empty
  // list.
  ResetFake();
  const char* play[] = {"zarbelle", "--play", "12"};
  fake.sendResult = kRemoteTaken;
  EXPECT_EQ(SendRemoteArguments(3, play), 0);
  ASSERT_EQ(fake.sentLines.size(), 1u);
  EXPECT_EQ(fake.sentLines[0], "play 12");

  fake.sendResult = kRemoteNoBoard;
  testing::internal::CaptureStderr();
  // Both failures exit with 1, so the text on stderr is what tells a missing board from one that
  // gave no answer.
  EXPECT_EQ(SendRemoteArguments(3, play), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no board is running"), std::string::npos);

  fake.sendResult = kRemoteNoAnswer;
  testing::internal::CaptureStderr();
  EXPECT_EQ(SendRemoteArguments(3, play), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("did not take"), std::string::npos);

  const char* bad[] = {"zarbelle", "--page", "9"};
  testing::internal::CaptureStderr();
  EXPECT_EQ(SendRemoteArguments(3, bad), kBadCommandLine);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("1 to 6"), std::string::npos);
  // The three sends so far were the taken one, the one without a board and the unanswered one. The
  // refused page 9 must not become a fourth.
  EXPECT_EQ(fake.sentLines.size(), 3u) << "a bad argument sends nothing";

  const char* folder[] = {"zarbelle", "board"};
  EXPECT_EQ(SendRemoteArguments(2, folder), kStartBoard);
  EXPECT_EQ(fake.sentLines.size(), 3u);
}

// The board in its frames, with lines arriving as from the socket.
class RemoteBoard : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    // Line i of the list belongs to button i, and an empty line leaves its button empty. Only 1,
    // 45 and 101 get the sound, which puts one on the first page, one on the third and one on the
    // sixth.
    for (int i = 1; i <= 120; ++i) list += i == 1 || i == 45 || i == 101 ? "s.wav\n" : "\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
  }
  // Only queues the line; nothing happens until the next Frame.
  void Send(const std::string& line) { fake.remoteLines.push_back(line); }
  // Holds the mouse still with no button down, so what changes in a frame comes from the queued
  // lines and not from a click.
  void Frame() { BoardTest::Frame(5, 5, 0); }
  // Ask this only of buttons that hold a sound. An empty one has no sound handle, so the test of
  // empty buttons counts the playing sounds instead.
  bool Playing(int number) const { return fake.sounds[HandleOf(number)].playing; }
};

TEST_F(RemoteBoard, ButtonsPlayOnAnyPageAsAClickWould) {
  ASSERT_EQ(board_->pageIndex, 0);
  Send("play 45");  // on page 3
  Frame();
  EXPECT_TRUE(Playing(45)) << "acted on in the next frame, on a page not shown";
  EXPECT_EQ(board_->pageIndex, 0) << "the page shown stays";
  Send("play 45");
  Frame();
  EXPECT_TRUE(Playing(45)) << "play leaves a playing sound playing";
  // Playing alone could not tell a sound left running from one started again; the count of starts
  // can.
  EXPECT_EQ(fake.sounds[HandleOf(45)].starts, 1);
  Send("toggle 45");
  Frame();
  EXPECT_FALSE(Playing(45)) << "toggle stops it, as a second click";
  Send("toggle 45");
  Send("stop 1");  // not playing: nothing to do
  Frame();
  EXPECT_TRUE(Playing(45));
  EXPECT_EQ(fake.sounds[HandleOf(1)].starts, 0);
  Send("stop 45");
  Frame();
  EXPECT_FALSE(Playing(45));
  Send("play 2");  // an empty button: nothing
  Send("toggle 120");
  Frame();
  EXPECT_EQ(FakePlayingCount(), 0);
}

TEST_F(RemoteBoard, TheOneShotRepeatIsUsedUpAsByAClick) {
  // Armed by hand while page 1 is shown, then used by a button on page 6: the sound loops and the
  // flag falls back to 0.
  board_->repeatArmed = 1;
  Send("play 101");
  Frame();
  EXPECT_TRUE(fake.sounds[HandleOf(101)].looped);
  EXPECT_EQ(board_->repeatArmed, 0u);
}

TEST_F(RemoteBoard, StopAllFadeAllPagesAndLevels) {
  Send("play 1");
  Send("play 101");
  Frame();
  ASSERT_EQ(FakePlayingCount(), 2);
  Send("fade_all");
  Frame();
  EXPECT_EQ(fake.sounds[HandleOf(1)].fades, 1);
  EXPECT_EQ(fake.sounds[HandleOf(101)].fades, 1);
  Send("stop_all");
  Frame();
  EXPECT_EQ(FakePlayingCount(), 0);

  // A level command names no strip: it sets the one belonging to the page shown at that moment.
  Send("level 20");
  Frame();
  EXPECT_FLOAT_EQ(board_->mainVolume, 20.0f) << "page 1 shows the main strip";
  EXPECT_EQ(fake.sounds[HandleOf(1)].level, PlatformLevel(20.0f)) << "applied in that frame";
  // Both lines are taken in one frame, and their order counts. The page turns first, so 75.5 goes
  // to page 6's strip and the main one keeps its 20; the other way round, the main strip would get
  // it.
  Send("page 6");
  Send("level 75.5");
  Frame();
  EXPECT_EQ(board_->pageIndex, 5);
  EXPECT_FLOAT_EQ(board_->page6Volume, 75.5f) << "page 6 shows its own strip";
  EXPECT_FLOAT_EQ(board_->mainVolume, 20.0f);
  EXPECT_EQ(fake.sounds[HandleOf(101)].level, PlatformLevel(75.5f));
}

TEST_F(RemoteBoard, GarbageIsCountedAndTheRestStillActs) {
  // The counter is not reached through the board, so the test measures its growth and does not
  // assume it starts at 0.
  const int before = IgnoredRemoteLines();
  Send("hello");
  Send(std::string(500, 'x'));
  // Begins like a valid command but must be refused whole. The count of 3 shows that, since the
  // good line after it starts button 1 in either case.
  Send("play 1; rm -rf /");
  Send("play 1");
  Frame();
  EXPECT_EQ(IgnoredRemoteLines() - before, 3);
  EXPECT_TRUE(Playing(1));
}

TEST_F(RemoteBoard, AFloodIsTakenOverSeveralFramesWithoutLoss) {
  // An odd number of toggles: the 1st, 3rd and so on to the 99th start the sound, which makes 50
  // starts and 49 stops and leaves it playing. A single lost line would change the result.
  for (int i = 0; i < 99; ++i) Send("toggle 1");
  int frames = 0;
  // The limit of 100 frames ends the loop even if the board stops taking lines.
  while (!fake.remoteLines.empty() && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_GT(frames, 1) << "a frame takes a bounded number of lines";
  EXPECT_EQ(fake.sounds[HandleOf(1)].starts, 50) << "every toggle acted on, in order";
  EXPECT_TRUE(Playing(1));
}

// Under the open settings panel the board still takes commands, and the
// panel's remote section counts what it ignored.
TEST_F(RemoteBoard, CommandsActUnderTheOpenPanelWhichCountsTheIgnored) {
  OpenSettingsPanel(board_);
  Send("play 1");
  Send("no such command");
  Frame();
  ASSERT_TRUE(SettingsPanelOpen());
  EXPECT_TRUE(Playing(1));
  // Built from the running total, not from 1, as earlier tests may have added to it. The match
  // also needs the bad line to be counted before the panel is drawn in the same frame.
  const std::string count = "無視した命令: " + std::to_string(IgnoredRemoteLines());
  bool shown = false;
  for (const DrawCall& d : fake.draws) {
    if (d.kind == DrawKind::Text && d.text == count) shown = true;
  }
  EXPECT_TRUE(shown) << count;
  CloseSettingsPanel(board_);
}

}  // namespace
