// The program's start and end on the fake platform.
#include "app/app.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "app/board_folder.h"
#include "board/startup_directory.h"
#include "board_fixture.h"
#include "test_files.h"

namespace {

using Program = BoardTest;

TEST_F(Program, EscapeAndClosingBothEndWithCodeZeroAndSaveBothFiles) {
  for (bool byEscape : {true, false}) {
    SCOPED_TRACE(byEscape ? "escape" : "close button");
    ResetFake();
    std::remove("config.txt");
    std::remove("se_list.txt");
    if (byEscape) {
      fake.keysHeld.insert(kKeyEscape);
    } else {
      fake.pumpResult = -1;
    }
    EXPECT_EQ(RunZarbelle(), 0);
    EXPECT_EQ(fake.presents, 0) << "nothing of the last frame is drawn";
    EXPECT_EQ(ReadFile("config.txt"), "50.000000\n50.000000\n1\n");
    EXPECT_EQ(ReadFile("se_list.txt").size(), 120u * 9);
    EXPECT_EQ(fake.deleteAllSoundsCalls, 1);
    EXPECT_FALSE(fake.kitRunning);
  }
}

// Decoding starts before the window is made, for the files the list
// names; the slots then load them in their order.
TEST_F(Program, ListedSoundsAreAskedForBeforeTheKitStarts) {
  WriteFile("se_list.txt", "a.wav\nno_sound\n\nb.ogg\n");
  Loadable("a.wav");
  Loadable("b.ogg");
  fake.keysHeld.insert(kKeyEscape);
  EXPECT_EQ(RunZarbelle(), 0);
  ASSERT_GE(fake.prefetches.size(), 1u);
  EXPECT_EQ(fake.prefetchesBeforeKit, 1);
  EXPECT_EQ(fake.prefetches[0], (std::vector<std::string>{"se/a.wav", "se/no_sound", "se/b.ogg"}));
  EXPECT_EQ(ReadFile("se_list.txt").substr(0, 15), "a.wav\nno_sound\n");
}

// A second copy is refused the sound device before the list would be read
// for decoding, and then the kit: it ends without using the list.
TEST_F(Program, SecondCopyEndsWithoutUsingTheSlotList) {
  WriteFile("se_list.txt", "a.wav\n");
  Loadable("a.wav");
  fake.deviceOpenResult = -1;
  fake.initResult = -1;
  EXPECT_EQ(RunZarbelle(), -1);
  EXPECT_EQ(fake.deviceOpensAsked, 1);
  EXPECT_TRUE(fake.prefetches.empty()) << "no sound of the list asked for";
  EXPECT_EQ(ReadFile("se_list.txt"), "a.wav\n");
  EXPECT_FALSE(FileExists("config.txt"));
  EXPECT_TRUE(fake.sounds.empty());
}

TEST_F(Program, PlatformThatCannotStartTouchesNoFile) {
  fake.initResult = -1;
  EXPECT_EQ(RunZarbelle(), -1);
  EXPECT_FALSE(FileExists("config.txt"));
  EXPECT_FALSE(FileExists("se_list.txt"));
  EXPECT_TRUE(fake.fonts.empty());
  EXPECT_TRUE(fake.images.empty());
}

// Started with a folder, or from the desktop with the user's board, the
// program keeps its files there and leaves the folder it was started in
// alone, even when that holds another program's config.txt.
TEST_F(Program, TheBoardFolderFromTheCommandLineKeepsTheFiles) {
  // The data folder is there, as the user's own always is.
  ASSERT_TRUE(MakeFolder(folder_ + "/data"));
  PointUserDataAt((folder_ + "/data").c_str());
  MakeFolder(folder_ + "/show");
  const std::pair<const char*, std::string> cases[] = {
      {"show", folder_ + "/show"},
      {"--user-board", folder_ + "/data/zarbelle/board"},
  };
  for (const auto& [argument, board] : cases) {
    SCOPED_TRACE(argument);
    ResetFake();
    ASSERT_TRUE(EnterFolder(folder_));
    WriteFile("config.txt", "another program's settings\n");
    fake.keysHeld.insert(kKeyEscape);
    const char* argv[] = {"zarbelle", argument};
    ASSERT_EQ(EnterBoardFolder(2, argv), kStartBoard);
    EXPECT_EQ(RunZarbelle(), 0);
    EXPECT_EQ(std::string(startupDirectory), board);
    EXPECT_EQ(ReadFile("config.txt"), "another program's settings\n");
    EXPECT_FALSE(FileExists("se_list.txt"));
    EXPECT_EQ(ReadFile(board.substr(folder_.size() + 1) + "/config.txt"),
              "50.000000\n50.000000\n1\n");
    EXPECT_EQ(ReadFile(board.substr(folder_.size() + 1) + "/se_list.txt").size(), 120u * 9);
  }
  PointUserDataAt(nullptr);
}

}  // namespace
