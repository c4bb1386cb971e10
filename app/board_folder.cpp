/*
 * Settles which directory the board runs in. EnterBoardFolder reads the arguments first and acts
 * on a folder only afterwards, so a misused option is refused before any folder is made or
 * entered. Its result is either kStartBoard or an exit code; the lasting effect is the process's
 * current directory. RunZarbelle stores that directory as its startup directory, so this has to
 * run first.
 */
#include "app/board_folder.h"

#include <cstdio>
#include <cstring>

#include "board/startup_directory.h"
#include "platform/platform.h"

namespace {

constexpr char kUsage[] =
    "usage: zarbelle [FOLDER]\n"
    "       zarbelle --user-board\n"
    "       zarbelle --play N | --stop N | --toggle N | --stop-all | --fade-all |\n"
    "                --page P | --level PERCENT\n"
    "Runs the sound board in FOLDER, or in the current directory without one.\n"
    "  --user-board  the user's own board folder, $XDG_DATA_HOME/zarbelle/board\n"
    "                (~/.local/share/zarbelle/board), made on first start\n"
    "  --help        this text\n"
    "\n"
    "Plays the board this user already runs, as its window would, and ends:\n"
    "  --play N      starts button N (1-120, on any page) unless it plays\n"
    "  --stop N      stops button N if it plays\n"
    "  --toggle N    as a click on button N: starts it, or stops it\n"
    "  --stop-all    stops every sound, as the stop-all button\n"
    "  --fade-all    fades every sound out, as stop-all with Shift\n"
    "  --page P      shows page P (1-6)\n"
    "  --level PERCENT  sets the level strip of the page shown (0-100)\n"
    "Exit 0 when the board took the command, 1 when no board runs (nothing is\n"
    "started) or it did not take it, 2 for a bad argument.\n";
constexpr char kShortUsage[] =
    "usage: zarbelle [FOLDER | --user-board | --help]\n"
    "       zarbelle --play N | --stop N | --toggle N | --stop-all | --fade-all |\n"
    "                --page P | --level PERCENT\n";

int Refuse(const char* what, const char* why) {
  std::fprintf(stderr, "zarbelle: %s: %s\n", what, why);
  return kBadCommandLine;
}

bool IsFolder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Looks at the attributes before entering, so a missing folder, a plain file and a folder that
// refuses entry each get their own message.
int EnterFolder(const char* folder) {
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Refuse(folder, "no such folder");
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Refuse(folder, "not a folder");
  if (SetCurrentDirectoryA(folder) == 0) return Refuse(folder, "the folder cannot be entered");
  return kStartBoard;
}

// Makes the absolute folder path and each missing folder above it.
bool MakeFolders(const char* path) {
  char prefix[kStartupDirectoryLength];
  const std::size_t length = std::strlen(path);
  if (length == 0 || length >= sizeof prefix) return false;
  // Makes one level at a time, as CreateDirectoryA makes only the last part of a path: /home/u/se
  // gives /home, /home/u, then /home/u/se. Starting at 1 passes over the root's own slash.
  for (std::size_t end = 1; end <= length; ++end) {
    if (path[end] != '/' && path[end] != '\0') continue;
    std::memcpy(prefix, path, end);
    prefix[end] = '\0';
    // Made by another copy between the look and the making counts too.
    if (!IsFolder(prefix) && CreateDirectoryA(prefix, nullptr) == 0 && !IsFolder(prefix)) {
      return false;
    }
  }
  return true;
}

int EnterUserBoard() {
  char folder[kStartupDirectoryLength];
  if (!UserBoardFolder(folder, sizeof folder)) {
    return Refuse("--user-board", "no folder for the user's data (XDG_DATA_HOME or HOME)");
  }
  // Making the se folder makes the board folder on the way, so one MakeFolders call covers both.
  // When they already exist nothing is made.
  char sounds[kStartupDirectoryLength];
  const int length = std::snprintf(sounds, sizeof sounds, "%s/se", folder);
  if (length < 0 || static_cast<unsigned>(length) >= sizeof sounds || !MakeFolders(sounds)) {
    return Refuse(folder, "the board folder cannot be made");
  }
  return EnterFolder(folder);
}

}  // namespace

bool UserBoardFolder(char* folder, unsigned length) {
  char data[MAX_PATH];
  if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, data) != 0) return false;
  // snprintf returns the length it wanted to write, so a result of length or more means the path
  // was cut short, and is refused.
  const int written = std::snprintf(folder, length, "%s/zarbelle/board", data);
  return written > 0 && static_cast<unsigned>(written) < length;
}

int EnterBoardFolder(int argc, const char* const* argv) {
  const char* folder = nullptr;
  int folders = 0;
  bool userBoard = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // A lone '-' is taken as a folder name, and so is everything after "--", which lets a folder
    // whose name begins with '-' be given.
    if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
      folder = argument;
      ++folders;
    } else if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(argument, "--user-board") == 0) {
      userBoard = true;
    } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "zarbelle: unknown option '%s'\n%s", argument, kShortUsage);
      return kBadCommandLine;
    }
  }
  // --user-board counts once however often it is given; together with a named folder the sum is 1
  // + 1 = 2, which is refused.
  if (folders + (userBoard ? 1 : 0) > 1) {
    std::fprintf(stderr, "zarbelle: one board folder at most\n%s", kShortUsage);
    return kBadCommandLine;
  }
  if (userBoard) return EnterUserBoard();
  if (folder != nullptr) return EnterFolder(folder);
  return kStartBoard;
}
