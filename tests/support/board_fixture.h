// A board on the fake platform in a fresh temporary board folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "fake/fake_platform.h"

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file in the board folder.
  void WriteFile(const std::string& name, const std::string& content);
  std::string ReadFile(const std::string& name) const;
  bool FileExists(const std::string& name) const;
  // Marks se/<name> as a file that loads.
  void Loadable(const std::string& name) { fake.loadablePaths.insert("se/" + name); }
  // CreateBoard + InitBoard, as at start-up.
  SoundBoard* StartBoard();
  // Mouse at (x, y) with these buttons held, then one whole frame.
  void Frame(int x, int y, int buttons);
  // A left click: pressed for a frame, released for a frame.
  void Click(int x, int y);
  void RightClick(int x, int y);
  // Centre of slot number n (1-based) on its page.
  static int SlotCentreX(int number);
  static int SlotCentreY(int number);
  int HandleOf(int number) const;

  std::string folder_;
  SoundBoard* board_ = nullptr;
};
