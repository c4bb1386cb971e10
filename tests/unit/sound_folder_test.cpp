// Sounds chosen or dropped from anywhere: kept in the sound folder so that
// the board comes back whole; slot lists written by other programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/board_files.h"
#include "board_fixture.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"
#include "test_files.h"

namespace {

// Puts real files in a temporary board folder, assigns them to slots by ReplaceSlotSound or by a
// drop, and checks three things: the path the slot keeps, the files now in se, and the line saved
// in se_list.txt. Loading is faked by a set of loadable paths, while copying works on real
// contents. A file therefore has to exist on disk and be registered under each path it is to load
// from. Restart joins the two halves by saving, destroying and starting again from the list.
class SoundFolder : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    ASSERT_TRUE(MakeFolder(folder_ + "/music"));
  }
  // A real file outside the sound folder that loads.
  std::string Outside(const std::string& name, const std::string& content) {
    WriteFile("music/" + name, content);
    const std::string path = folder_ + "/music/" + name;
    // Registers just the outside path. A copy in se needs its own Loadable call before a later
    // start can load it.
    fake.loadablePaths.insert(path);
    return path;
  }
  void Restart() {
    SaveBoardFiles(board_);
    DestroyBoard(board_);
    board_ = nullptr;
    // Forgets the loadable paths too, so after Restart a slot can load its file only once the test
    // has registered it again and started the board anew.
    ResetFake();
    StartBoard();
  }
  // Lines count from 1, and the list must have that many. With "a\nb\n" and number 2, the first
  // break is at 1, so start becomes 2 and the result is "b".
  std::string ListLine(int number) {
    std::string list = ReadFile("se_list.txt");
    size_t start = 0;
    for (int n = 1; n < number; ++n) start = list.find('\n', start) + 1;
    return list.substr(start, list.find('\n', start) - start);
  }
};

TEST_F(SoundFolder, AFileFromElsewhereIsCopiedInAndComesBackAfterARestart) {
  StartBoard();  // no se folder yet: it is made
  const std::string chosen = Outside("gong.ogg", "OggS gong");
  ReplaceSlotSound(board_->slots[4], chosen.c_str(), SlotLookOf(board_), board_->mainVolume);
  ASSERT_NE(HandleOf(5), -1);
  EXPECT_STREQ(board_->slots[4]->filePath, "se/gong.ogg");
  EXPECT_STREQ(board_->slots[4]->displayName, "gong");
  EXPECT_EQ(ReadFile("se/gong.ogg"), "OggS gong");
  EXPECT_FALSE(FileExists("se/gong.ogg.part")) << "nothing left beside the copy";

  Restart();
  EXPECT_EQ(ListLine(5), "gong.ogg");
  // The next start looks for it in the sound folder, where it now is.
  Loadable("gong.ogg");
  // Nothing is saved in between, so this start reads the list that Restart wrote.
  DestroyBoard(board_);
  StartBoard();
  EXPECT_NE(HandleOf(5), -1);
  EXPECT_STREQ(board_->slots[4]->filePath, "se/gong.ogg");
}

// Contents decide, not names alone: the chosen file holds "RIFF hit", so an equal file in se is
// used as it is, and a different one pushes the copy to the next free number, starting at 2. The
// number goes before the last dot, as in "drum.roll (2).wav".
TEST_F(SoundFolder, ANameTakenByAnotherFileGetsAFreeOneAndTheSameFileIsNotCopiedTwice) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> folder;  // name, content
    const char* chosenName;
    const char* expected;
    size_t copies;
  } cases[] = {
      {"free name", {}, "hit.wav", "hit.wav", 1},
      {"same file already there", {{"hit.wav", "RIFF hit"}}, "hit.wav", "hit.wav", 0},
      {"other file of that name", {{"hit.wav", "RIFF other"}}, "hit.wav", "hit (2).wav", 1},
      {"numbered copy already there",
       {{"hit.wav", "RIFF other"}, {"hit (2).wav", "RIFF hit"}},
       "hit.wav",
       "hit (2).wav",
       0},
      {"several taken",
       {{"hit.wav", "a"}, {"hit (2).wav", "b"}, {"hit (3).wav", "c"}},
       "hit.wav",
       "hit (4).wav",
       1},
      {"no extension", {{"hit", "a"}}, "hit", "hit (2)", 1},
      {"two dots", {{"drum.roll.wav", "a"}}, "drum.roll.wav", "drum.roll (2).wav", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each row a new folder and fake, so files and the copy count of the row before do not
    // carry over.
    TearDown();
    SetUp();
    ASSERT_TRUE(MakeFolder(folder_ + "/se"));
    for (const auto& file : c.folder) WriteFile("se/" + file.first, file.second);
    StartBoard();
    const std::string chosen = Outside(c.chosenName, "RIFF hit");
    ReplaceSlotSound(board_->slots[0], chosen.c_str(), SlotLookOf(board_), board_->mainVolume);
    EXPECT_EQ(board_->slots[0]->filePath, "se/" + std::string(c.expected));
    EXPECT_EQ(ReadFile("se/" + std::string(c.expected)), "RIFF hit");
    EXPECT_EQ(fake.copies.size(), c.copies);
    // Every file that was there is untouched.
    for (const auto& file : c.folder) EXPECT_EQ(ReadFile("se/" + file.first), file.second);
    SaveBoardFiles(board_);
    EXPECT_EQ(ListLine(1), c.expected);
  }
}

// A file already under se is used in place and listed by its path from there, subfolder included,
// while the shown name drops folder and extension.
TEST_F(SoundFolder, AFileInsideTheSoundFolderIsListedByItsPathThere) {
  ASSERT_TRUE(MakeFolder(folder_ + "/se"));
  ASSERT_TRUE(MakeFolder(folder_ + "/se/jingles"));
  WriteFile("se/jingles/horn.wav", "RIFF horn");
  WriteFile("se/top.wav", "RIFF top");
  StartBoard();
  struct Case {
    std::string chosen;
    const char* listed;
    const char* shown;
  } cases[] = {
      {folder_ + "/se/jingles/horn.wav", "jingles/horn.wav", "horn"},
      {folder_ + "/se/top.wav", "top.wav", "top"},
      // However the dialog spells it.
      {folder_ + "/music/../se/./jingles/horn.wav", "jingles/horn.wav", "horn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    fake.loadablePaths.insert(c.chosen);
    ReplaceSlotSound(board_->slots[0], c.chosen.c_str(), SlotLookOf(board_), board_->mainVolume);
    EXPECT_EQ(board_->slots[0]->filePath, "se/" + std::string(c.listed));
    EXPECT_STREQ(board_->slots[0]->displayName, c.shown);
    SaveBoardFiles(board_);
    EXPECT_EQ(ListLine(1), c.listed);
  }
  EXPECT_TRUE(fake.copies.empty());
  Restart();
  Loadable("top.wav");
  fake.loadablePaths.insert("se/jingles/horn.wav");
  // Written after Restart, whose own save would have replaced it.
  WriteFile("se_list.txt", "jingles/horn.wav\n");
  DestroyBoard(board_);
  StartBoard();
  EXPECT_STREQ(board_->slots[0]->filePath, "se/jingles/horn.wav");
  EXPECT_STREQ(board_->slots[0]->displayName, "horn");
}

// A failed copy must not cost the user the sound: the slot loads from the outside path and a
// single line on stderr names the file.
TEST_F(SoundFolder, WhenTheCopyCannotBeMadeTheSlotStillPlaysAndSaysSo) {
  StartBoard();
  const std::string chosen = Outside("bed.mp3", "ID3 bed");
  fake.copyFails = true;
  testing::internal::CaptureStderr();
  ReplaceSlotSound(board_->slots[2], chosen.c_str(), SlotLookOf(board_), board_->mainVolume);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(HandleOf(3), -1);
  EXPECT_EQ(board_->slots[2]->filePath, chosen) << "plays from where it is";
  EXPECT_STREQ(board_->slots[2]->displayName, "bed");
  EXPECT_NE(said.find(chosen), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "one line: " << said;
  EXPECT_FALSE(FileExists("se/bed.mp3"));
  SaveBoardFiles(board_);
  // The list gets the bare file name, although the slot's own path is the full one.
  EXPECT_EQ(ListLine(3), "bed.mp3");
}

TEST_F(SoundFolder, DroppedFilesFillTheSlotAndTheNextOnesOfThePageWhileSoundsPlay) {
  WriteFile("se_list.txt", "a.wav\n");
  Loadable("a.wav");
  StartBoard();
  Click(SlotCentreX(1), SlotCentreY(1));
  ASSERT_EQ(FakePlayingCount(), 1);
  std::vector<std::string> files;
  for (const char* name : {"one.wav", "two.ogg", "broken.mp3", "four.wav"}) {
    files.push_back(Outside(name, name));
  }
  // The file stays on disk but no longer loads.
  fake.loadablePaths.erase(files[2]);
  // Dropped on slot 18: 18, 19 and 20 are the page's last; four.wav has no
  // slot on this page and is not placed.
  FakeDrop(SlotCentreX(18), SlotCentreY(18), files);
  Frame(SlotCentreX(18), SlotCentreY(18), 0);
  EXPECT_STREQ(board_->slots[17]->filePath, "se/one.wav");
  EXPECT_STREQ(board_->slots[18]->filePath, "se/two.ogg");
  EXPECT_EQ(HandleOf(20), -1) << "a file that does not load leaves its slot as it was";
  EXPECT_EQ(HandleOf(21), -1) << "never past the page";
  // A file that does not load is not copied either.
  EXPECT_FALSE(FileExists("se/broken.mp3"));
  EXPECT_FALSE(FileExists("se/four.wav"));
  EXPECT_EQ(FakePlayingCount(), 1) << "the sound playing plays on";
  // Zero stops rules out a sound that was stopped and started again during the drop.
  EXPECT_EQ(fake.sounds[HandleOf(1)].stops, 0);
}

TEST_F(SoundFolder, DropsOnNoSlotOrOfBrokenFilesChangeNothing) {
  WriteFile("se_list.txt", "a.wav\nb.wav\n");
  Loadable("a.wav");
  Loadable("b.wav");
  StartBoard();
  const int before = HandleOf(2);
  const std::string broken = Outside("broken.wav", "not a sound");
  fake.loadablePaths.erase(broken);
  const std::string good = Outside("good.wav", "RIFF good");
  FakeDrop(SlotCentreX(2), SlotCentreY(2), {broken});
  FakeDrop(1100, 300, {good});                                             // the button column
  // Slot 1 ends at x 200 and slot 2 begins at 230; this point falls between them.
  FakeDrop(SlotCentreX(1) + kSlotWidth / 2 + 15, SlotCentreY(1), {good});  // the gap
  Frame(0, 0, 0);
  EXPECT_EQ(HandleOf(2), before);
  EXPECT_STREQ(board_->slots[1]->filePath, "se/b.wav");
  EXPECT_FALSE(FileExists("se/good.wav"));
  EXPECT_TRUE(fake.copies.empty());
  // A drop on page 2 goes to page 2's slot.
  Click(1100, 140);  // 次ページ
  ASSERT_EQ(board_->pageIndex, 1);
  FakeDrop(SlotCentreX(1), SlotCentreY(1), {good});
  // The pointer is at (0, 0) in this frame, so the slot is found from the drop's own position.
  // That spot is slot 1 on page 1 and slot 21 on page 2.
  Frame(0, 0, 0);
  EXPECT_STREQ(board_->slots[20]->filePath, "se/good.wav");
  EXPECT_STREQ(board_->slots[0]->filePath, "se/a.wav");
}

// A listed name is tried in UTF-8 first and then by its own bytes, while the list keeps the
// original bytes, so a program that wrote it in CP932 can still read it.
TEST_F(SoundFolder, Cp932ListsLoadByTheirUtf8NamesAndAreWrittenBackAsTheyWere) {
  // "ジングル.wav" and "効果音/ドラ.mp3" as Japanese Windows writes them,
  // a name that is not CP932 either, and a plain one.
  const std::string jingle = "\x83\x57\x83\x93\x83\x4f\x83\x8b.wav";
  const std::string gong = "\x8c\xf8\x89\xca\x89\xb9/\x83\x68\x83\x89.mp3";
  const std::string raw = "\x83\x57\x83\x93\xff.wav";
  const std::string list =
      jingle + "\r\n" + gong + "\r\n" + raw + "\r\nplain.wav\r\n" + jingle + "\r\n";
  WriteFile("se_list.txt", list);
  Loadable("ジングル.wav");
  Loadable("効果音/ドラ.mp3");
  Loadable(raw);  // only its own bytes name a file
  Loadable("plain.wav");
  Loadable(jingle);  // both spellings exist: the UTF-8 one wins
  StartBoard();
  EXPECT_STREQ(board_->slots[0]->filePath, "se/ジングル.wav");
  EXPECT_STREQ(board_->slots[0]->displayName, "ジングル");
  EXPECT_STREQ(board_->slots[1]->filePath, "se/効果音/ドラ.mp3");
  EXPECT_STREQ(board_->slots[1]->displayName, "ドラ");
  EXPECT_EQ(board_->slots[2]->filePath, "se/" + raw);
  EXPECT_STREQ(board_->slots[3]->filePath, "se/plain.wav");
  EXPECT_STREQ(board_->slots[4]->filePath, "se/ジングル.wav");
  SaveBoardFiles(board_);
  const std::string written = ReadFile("se_list.txt");
  // The five "\r\n" endings come back as "\n", one byte shorter each, hence size() - 5. The lines
  // of the remaining slots follow and are cut off.
  EXPECT_EQ(written.substr(0, list.size() - 5),
            jingle + "\n" + gong + "\n" + raw + "\nplain.wav\n" + jingle + "\n")
      << "names not changed are written back byte for byte";

  // Only the raw spelling exists: it is tried too, and the name shows in UTF-8.
  ResetFake();
  DestroyBoard(board_);
  Loadable(jingle);
  StartBoard();
  // The path keeps the bytes that loaded; only the shown name is converted.
  EXPECT_EQ(board_->slots[0]->filePath, "se/" + jingle);
  EXPECT_STREQ(board_->slots[0]->displayName, "ジングル");
}

}  // namespace
