/*
 * Runs a board on the fake platform, inside a temporary folder made for the test. SetUp resets the
 * fake and enters the folder, StartBoard loads what the test wrote there, and Frame passes mouse
 * state through the shared fake to RunFrame.
 */
#include "board_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "app/board_files.h"
#include "board/startup_directory.h"
#include "slots/board_notice.h"
#include "slots/slot.h"
#include "test_files.h"

void BoardTest::SetUp() {
  ResetFake();
  ClearBoardNotices();
  folder_ = MakeTestFolder("zarbelle-unit");
  ASSERT_FALSE(folder_.empty());
  ASSERT_TRUE(EnterFolder(folder_));
  // strncpy fills the rest with zeros, so a shorter path keeps no tail of an earlier one.
  std::strncpy(startupDirectory, folder_.c_str(), kStartupDirectoryLength - 1);
}

void BoardTest::TearDown() {
  // Still null when the test never called StartBoard.
  if (board_ != nullptr) DestroyBoard(board_);
  board_ = nullptr;
  PointUserDataAt(nullptr);
  RemoveTestFolder(folder_);
}

void BoardTest::WriteFile(const std::string& name, const std::string& content) {
  std::ofstream out(std::filesystem::u8path(folder_ + "/" + name), std::ios::binary);
  out << content;
}

// A missing file reads as an empty string, the same as an empty one.
std::string BoardTest::ReadFile(const std::string& name) const {
  std::ifstream in(std::filesystem::u8path(folder_ + "/" + name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool BoardTest::FileExists(const std::string& name) const {
  return ExistsAt(folder_ + "/" + name);
}

// Files the board should load must be written before this call.
SoundBoard* BoardTest::StartBoard() {
  board_ = CreateBoard();
  LoadBoardFiles(board_);
  InitBoard(board_);
  return board_;
}

void BoardTest::Frame(int x, int y, int buttons) {
  fake.mouseX = x;
  fake.mouseY = y;
  fake.buttons = buttons;
  // Afterwards the list holds this frame's draws alone.
  fake.draws.clear();
  RunFrame(board_);
}

void BoardTest::Click(int x, int y) {
  Frame(x, y, kMouseLeft);
  Frame(x, y, 0);
}

void BoardTest::RightClick(int x, int y) {
  Frame(x, y, kMouseRight);
  Frame(x, y, 0);
}

int BoardTest::SlotCentreX(int number) {
  return SlotGridX(number - 1) + kSlotWidth / 2;
}
int BoardTest::SlotCentreY(int number) {
  return SlotGridY(number - 1) + kSlotHeight / 2;
}

// Slot 1 is index 0; needs a started board.
int BoardTest::HandleOf(int number) const {
  return board_->slots[number - 1]->soundHandle;
}
