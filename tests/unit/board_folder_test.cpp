// Choosing the board folder from the command line.
#include "app/board_folder.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "test_files.h"

namespace {

std::string CurrentDirectory() {
  return CurrentFolder();
}

// Every path below folder, sorted: what a command line may have touched.
void ListTree(const std::string& folder, const std::string& prefix,
              std::vector<std::string>* names) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::u8path(folder), error)) {
    const std::string name = entry.path().filename().u8string();
    names->push_back(prefix + name);
    ListTree(folder + "/" + name, prefix + name + "/", names);
  }
  std::sort(names->begin(), names->end());
}

// A launcher's folder (the temporary folder of BoardTest) with a file, a
// folder and a home of its own; HOME and XDG_DATA_HOME point into it.
class BoardFolder : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    WriteFile("config.txt", "another program's settings\n");
    MakeFolder(folder_ + "/songs");
    MakeFolder(folder_ + "/home");
    SetEnvironment("HOME", (folder_ + "/home").c_str());
    SetEnvironment("XDG_DATA_HOME", nullptr);
  }
  void TearDown() override {
    const char* names[] = {"HOME", "XDG_DATA_HOME"};
    for (int i = 0; i < 2; ++i) {
      SetEnvironment(names[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    BoardTest::TearDown();
  }

  std::vector<std::string> Tree() const {
    std::vector<std::string> names;
    ListTree(folder_, "", &names);
    return names;
  }

  // Runs EnterBoardFolder on "zarbelle" followed by arguments; keeps what
  // it wrote to stderr in message_.
  int Enter(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "zarbelle");
    testing::internal::CaptureStderr();
    const int code = EnterBoardFolder(static_cast<int>(arguments.size()), arguments.data());
    message_ = testing::internal::GetCapturedStderr();
    return code;
  }

  std::vector<std::optional<std::string>> saved_;
  std::string message_;
};

TEST_F(BoardFolder, WithoutArgumentsTheCurrentDirectoryStaysAndNothingIsMade) {
  const std::vector<std::string> before = Tree();
  EXPECT_EQ(Enter({}), kStartBoard);
  EXPECT_EQ(CurrentDirectory(), folder_);
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(message_, "");
}

TEST_F(BoardFolder, AFolderArgumentBecomesTheCurrentDirectory) {
  const std::string songs = folder_ + "/songs";
  const std::pair<std::string, std::string> cases[] = {
      {"songs", songs},
      {"songs/", songs},
      {"./home/../songs", songs},
      {folder_ + "/home", folder_ + "/home"},
  };
  for (const auto& [argument, expected] : cases) {
    SCOPED_TRACE(argument);
    ASSERT_TRUE(EnterFolder(folder_));
    const std::vector<std::string> before = Tree();
    EXPECT_EQ(Enter({argument.c_str()}), kStartBoard);
    EXPECT_EQ(CurrentDirectory(), expected);
    EXPECT_EQ(message_, "");
    EXPECT_EQ(Tree(), before) << "entering a folder makes nothing in it";
  }
}

TEST_F(BoardFolder, AFolderNamedLikeAnOptionIsReachedAfterDoubleDash) {
  MakeFolder(folder_ + "/-board");
  EXPECT_EQ(Enter({"--", "-board"}), kStartBoard);
  EXPECT_EQ(CurrentDirectory(), folder_ + "/-board");
}

// Missing, not a folder, under a file, unknown options, too many folders:
// a message naming the problem, exit code 2, the current directory as it
// was and nothing made or changed.
TEST_F(BoardFolder, RefusedCommandLinesTouchNothing) {
  MakeFolder(folder_ + "/songs/se");
  struct Case {
    std::vector<const char*> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"nowhere"}, "zarbelle: nowhere: no such folder\n"},
      {{"config.txt"}, "zarbelle: config.txt: not a folder\n"},
      {{"config.txt/se"}, "zarbelle: config.txt/se: no such folder\n"},
      {{"--frobnicate"}, "zarbelle: unknown option '--frobnicate'\n"},
      {{"-x", "songs"}, "zarbelle: unknown option '-x'\n"},
      {{"--user-board=yes"}, "zarbelle: unknown option '--user-board=yes'\n"},
      {{"songs", "home"}, "zarbelle: one board folder at most\n"},
      {{"--user-board", "songs"}, "zarbelle: one board folder at most\n"},
  };
  const std::vector<std::string> before = Tree();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    EXPECT_EQ(Enter(c.arguments), kBadCommandLine);
    EXPECT_EQ(message_.substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(CurrentDirectory(), folder_);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(ReadFile("config.txt"), "another program's settings\n");
  }
}

TEST_F(BoardFolder, HelpPrintsTheUsageAndStartsNothing) {
  const std::vector<std::string> before = Tree();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Enter({"--help"}), 0);
  const std::string usage = testing::internal::GetCapturedStdout();
  EXPECT_NE(usage.find("usage: zarbelle [FOLDER]"), std::string::npos) << usage;
  EXPECT_NE(usage.find("--user-board"), std::string::npos) << usage;
  EXPECT_EQ(CurrentDirectory(), folder_);
  EXPECT_EQ(Tree(), before);
}

// The data folder of these is the one the XDG rules name (Windows asks the
// system for the user's local application data folder instead).
#ifndef _WIN32
// The user's board folder is made with its sound folder where the data
// folder says, and found again as it was at the next start.
TEST_F(BoardFolder, UserBoardIsMadeInTheDataFolderAndKept) {
  struct Case {
    const char* dataHome;  // null: unset
    std::string board;
  };
  const Case cases[] = {
      {nullptr, folder_ + "/home/.local/share/zarbelle/board"},
      {"", folder_ + "/home/.local/share/zarbelle/board"},
      {"relative/data", folder_ + "/home/.local/share/zarbelle/board"},
      {"DATA", folder_ + "/data/zarbelle/board"},
  };
  for (const Case& c : cases) {
    std::string dataHome = c.dataHome != nullptr ? c.dataHome : "";
    if (dataHome == "DATA") dataHome = folder_ + "/data";
    SCOPED_TRACE(c.dataHome != nullptr ? dataHome : "unset");
    ASSERT_TRUE(EnterFolder(folder_));
    std::filesystem::remove_all(std::filesystem::u8path(folder_ + "/home/.local"));
    std::filesystem::remove_all(std::filesystem::u8path(folder_ + "/data"));
    SetEnvironment("XDG_DATA_HOME", c.dataHome != nullptr ? dataHome.c_str() : nullptr);
    char named[1024];
    ASSERT_TRUE(UserBoardFolder(named, sizeof named));
    EXPECT_EQ(std::string(named), c.board);

    EXPECT_EQ(Enter({"--user-board"}), kStartBoard);
    EXPECT_EQ(message_, "");
    EXPECT_EQ(CurrentDirectory(), c.board);
    EXPECT_TRUE(IsFolderAt(c.board + "/se"));
    EXPECT_EQ(ReadFile("config.txt"), "another program's settings\n");
    EXPECT_FALSE(FileExists("relative")) << "a relative XDG_DATA_HOME is not used";

    // A second start finds the board as the first left it.
    std::FILE* list = std::fopen((c.board + "/se/gong.wav").c_str(), "w");
    ASSERT_NE(list, nullptr);
    std::fclose(list);
    ASSERT_TRUE(EnterFolder(folder_));
    EXPECT_EQ(Enter({"--user-board"}), kStartBoard);
    EXPECT_EQ(CurrentDirectory(), c.board);
    EXPECT_TRUE(ExistsAt("se/gong.wav"));
  }
}

TEST_F(BoardFolder, UserBoardBlockedByAFileIsRefused) {
  MakeFolder(folder_ + "/data");
  WriteFile("data/zarbelle", "not a folder");
  SetEnvironment("XDG_DATA_HOME", (folder_ + "/data").c_str());
  const std::vector<std::string> before = Tree();
  EXPECT_EQ(Enter({"--user-board"}), kBadCommandLine);
  EXPECT_EQ(message_,
            "zarbelle: " + folder_ + "/data/zarbelle/board: the board folder cannot be made\n");
  EXPECT_EQ(CurrentDirectory(), folder_);
  EXPECT_EQ(Tree(), before);
}

// Without HOME the account's own home folder stands in for it.
TEST_F(BoardFolder, UserBoardWithoutHomeIsInTheAccountsHome) {
  SetEnvironment("HOME", nullptr);
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  char named[1024];
  ASSERT_TRUE(UserBoardFolder(named, sizeof named));
  EXPECT_EQ(std::string(named), std::string(user->pw_dir) + "/.local/share/zarbelle/board");
  EXPECT_FALSE(UserBoardFolder(named, 16)) << "a folder that does not fit is not named";
}
#endif

}  // namespace
