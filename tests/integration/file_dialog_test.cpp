// The file-open dialog's parts that need no display: filters, the custom
// filter buffer, where the dialog starts, and how the chosen path is stored.
#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gtk/file_dialog_filters.h"
#include "platform/gtk/file_dialog_gtk_filter.h"
#include "platform/gtk/file_dialog_paths.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The filter list the board passes, with its NULs.
const char kBoardFilters[] =
    "SEファイル(*.wav;*.mp3;*.ogg)\0*.wav;*.mp3;*.ogg\0"
    "Waveファイル(*.wav)\0*.wav\0"
    "MP3ファイル(*.mp3)\0*.mp3\0"
    "Oggファイル(*.ogg)\0*.ogg\0";

const char kCustomStart[] = "Before files\0*.*";

// The record as the board fills it, over buffers of the board's sizes.
struct BoardRecord {
  char custom[256] = {};
  char file[260] = {};
  char title[260] = {};
  OPENFILENAMEA record = {};

  BoardRecord() {
    std::memcpy(custom, kCustomStart, sizeof kCustomStart);
    record.lStructSize = sizeof record;
    record.lpstrFilter = kBoardFilters;
    record.lpstrCustomFilter = custom;
    record.nMaxCustFilter = sizeof custom;
    record.lpstrFile = file;
    record.nMaxFile = sizeof file;
    record.lpstrFileTitle = title;
    record.nMaxFileTitle = sizeof title;
    record.lpstrInitialDir = "se";
    record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  }
};

// A fresh folder removed again at the end of the test.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    std::string name = (fs::temp_directory_path() / "zarbelle-dialog-XXXXXX");
    path = mkdtemp(name.data());
  }
  ~ScratchFolder() { fs::remove_all(path); }
  std::string Touch(const std::string& relative) const {
    fs::path file = path / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
    return file.string();
  }
};

bool FilterMatches(GtkFileFilter* filter, const char* name) {
  GtkFileFilterInfo info = {};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  return gtk_file_filter_filter(filter, &info);
}

}  // namespace

TEST(FileDialogFilters, ParsesTheBoardsPairsInOrder) {
  std::vector<DialogFilter> pairs = ParseFilterList(kBoardFilters);
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].label, "SEファイル(*.wav;*.mp3;*.ogg)");
  EXPECT_EQ(pairs[0].patterns, "*.wav;*.mp3;*.ogg");
  EXPECT_EQ(pairs[1].label, "Waveファイル(*.wav)");
  EXPECT_EQ(pairs[1].patterns, "*.wav");
  EXPECT_EQ(pairs[3].label, "Oggファイル(*.ogg)");
  EXPECT_EQ(pairs[3].patterns, "*.ogg");
  // A label with no pattern after it ends the list.
  EXPECT_EQ(ParseFilterList("All\0*\0Lonely\0\0").size(), 1u);
  EXPECT_TRUE(ParseFilterList(nullptr).empty());
}

TEST(FileDialogFilters, PatternsBecomeCaseInsensitiveGlobs) {
  EXPECT_EQ(SplitPatterns(" *.wav ;;*.mp3;\t*.ogg"),
            (std::vector<std::string>{"*.wav", "*.mp3", "*.ogg"}));
  EXPECT_EQ(CaseInsensitiveGlob("*.wav"), "*.[wW][aA][vV]");
  EXPECT_EQ(CaseInsensitiveGlob("*.Mp3"), "*.[mM][pP]3");
  EXPECT_EQ(CaseInsensitiveGlob("*.*"), "*");
  EXPECT_EQ(CaseInsensitiveGlob("[!a]?.ogg"), "[!a]?.[oO][gG][gG]");
  EXPECT_EQ(CaseInsensitiveGlob("se_*"), "[sS][eE]_*");
}

TEST(FileDialogFilters, GtkFilterMatchesEveryLetterCase) {
  GtkFileFilter* sounds = NewGtkFileFilter(ParseFilterList(kBoardFilters)[0]);
  g_object_ref_sink(sounds);
  EXPECT_STREQ(gtk_file_filter_get_name(sounds), "SEファイル(*.wav;*.mp3;*.ogg)");
  EXPECT_TRUE(FilterMatches(sounds, "kick.wav"));
  EXPECT_TRUE(FilterMatches(sounds, "KICK.WAV"));
  EXPECT_TRUE(FilterMatches(sounds, "Snare.Mp3"));
  EXPECT_TRUE(FilterMatches(sounds, "pad.OGG"));
  EXPECT_FALSE(FilterMatches(sounds, "notes.txt"));
  EXPECT_FALSE(FilterMatches(sounds, "wav"));
  EXPECT_FALSE(FilterMatches(sounds, "kick.wav.txt"));
  g_object_unref(sounds);

  GtkFileFilter* everything = NewGtkFileFilter({"Before files", "*.*"});
  g_object_ref_sink(everything);
  EXPECT_TRUE(FilterMatches(everything, "README"));
  EXPECT_TRUE(FilterMatches(everything, "kick.WAV"));
  g_object_unref(everything);
}

TEST(FileDialogFilters, CustomFilterComesFirstAndRemembersTheConfirmedOne) {
  BoardRecord board;
  DialogFilters filters = CollectFilters(board.record);
  ASSERT_EQ(filters.choices.size(), 5u);
  ASSERT_TRUE(filters.customFirst);
  EXPECT_EQ(filters.choices[0].label, "Before files");
  EXPECT_EQ(filters.choices[0].patterns, "*.*");
  EXPECT_EQ(InitialChoice(filters, 0), 0u);
  EXPECT_EQ(filters.choices[InitialChoice(filters, 2)].patterns, "*.wav");
  EXPECT_EQ(InitialChoice(filters, 5), 0u);  // names no filter

  // Confirmed with the MP3 pair: the next dialog starts on it, and the
  // custom filter keeps its label but now carries that pattern.
  RememberChoice(filters, 3, &board.record);
  EXPECT_EQ(board.record.nFilterIndex, 3u);
  EXPECT_EQ(std::memcmp(board.custom, "Before files\0*.mp3\0\0", 20), 0);
  DialogFilters next = CollectFilters(board.record);
  EXPECT_EQ(next.choices[0].patterns, "*.mp3");
  EXPECT_EQ(next.choices[InitialChoice(next, 3)].label, "MP3ファイル(*.mp3)");

  // Without a custom filter, index 0 and 1 both mean the first pair.
  board.record.lpstrCustomFilter = nullptr;
  DialogFilters pairsOnly = CollectFilters(board.record);
  ASSERT_EQ(pairsOnly.choices.size(), 4u);
  EXPECT_FALSE(pairsOnly.customFirst);
  EXPECT_EQ(InitialChoice(pairsOnly, 0), 0u);
  EXPECT_EQ(InitialChoice(pairsOnly, 4), 3u);
  RememberChoice(pairsOnly, 1, &board.record);
  EXPECT_EQ(board.record.nFilterIndex, 2u);
}

TEST(FileDialogFilters, CustomBufferWritesStayWithinItsSize) {
  // "ab\0*.wav\0" is 9 bytes: it fits 9 (no room for the second NUL) and
  // 10 (with it), not 8. Bytes past the size are never touched.
  char buffer[16];
  for (DWORD size : {8u, 9u, 10u}) {
    std::memset(buffer, '#', sizeof buffer);
    std::memcpy(buffer, "ab\0*.*", 7);
    bool written = WriteCustomFilterPattern(buffer, size, "*.wav");
    EXPECT_EQ(written, size >= 9) << size;
    if (written) {
      EXPECT_EQ(std::memcmp(buffer, "ab\0*.wav\0", 9), 0) << size;
      EXPECT_EQ(buffer[9], size == 10 ? '\0' : '#') << size;
    } else {
      EXPECT_EQ(std::memcmp(buffer, "ab\0*.*\0#", 8), 0) << size;
    }
    EXPECT_EQ(buffer[10], '#') << size;
  }
  // A label that runs past the size is left alone.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_FALSE(WriteCustomFilterPattern(buffer, 4, "*"));
  EXPECT_EQ(buffer[0], 'x');

  // Reading stops at the size too: a pattern cut off by it is no filter.
  DialogFilter filter;
  EXPECT_TRUE(ReadCustomFilter("ab\0*.wav", 9, &filter));
  EXPECT_EQ(filter.patterns, "*.wav");
  EXPECT_FALSE(ReadCustomFilter("ab\0*.wav", 8, &filter));
  EXPECT_FALSE(ReadCustomFilter("\0*.wav", 16, &filter));
  EXPECT_FALSE(ReadCustomFilter("ab\0", 16, &filter));
}

TEST(FileDialogPaths, ChosenPathIsCopiedOnlyWhenItFits) {
  const std::string path = "/home/me/board/se/Kick.WAV";  // 26 bytes
  BoardRecord board;
  board.record.nMaxFile = 27;
  ASSERT_TRUE(StoreChosenPath(path, &board.record));
  EXPECT_STREQ(board.file, path.c_str());
  EXPECT_STREQ(board.title, "Kick.WAV");
  EXPECT_EQ(board.record.nFileOffset, 18);
  EXPECT_EQ(board.record.nFileExtension, 23);

  // One byte short for the path, or for the name: nothing changes.
  BoardRecord tight;
  std::strcpy(tight.file, "/before");
  tight.record.nMaxFile = 26;
  EXPECT_FALSE(StoreChosenPath(path, &tight.record));
  EXPECT_STREQ(tight.file, "/before");
  tight.record.nMaxFile = 260;
  tight.record.nMaxFileTitle = 8;
  EXPECT_FALSE(StoreChosenPath(path, &tight.record));
  EXPECT_STREQ(tight.file, "/before");
  EXPECT_STREQ(tight.title, "");
  EXPECT_EQ(tight.record.nFileOffset, 0);

  // No extension: the index of the NUL. A trailing dot: 0.
  ASSERT_TRUE(StoreChosenPath("/se.d/README", &board.record));
  EXPECT_EQ(board.record.nFileOffset, 6);
  EXPECT_EQ(board.record.nFileExtension, 12);
  ASSERT_TRUE(StoreChosenPath("/se/name.", &board.record));
  EXPECT_EQ(board.record.nFileExtension, 0);
}

TEST(FileDialogPaths, StartsOnTheLastFileElseTheInitialFolder) {
  ScratchFolder scratch;
  const std::string cwd = scratch.path.string();
  const std::string kick = scratch.Touch("se/kick.wav");
  scratch.Touch("other/pad.ogg");
  BoardRecord board;

  DialogStart start = ChooseDialogStart(board.record, cwd);
  EXPECT_EQ(start.path, cwd + "/se");
  EXPECT_FALSE(start.isFile);

  std::strcpy(board.file, kick.c_str());
  start = ChooseDialogStart(board.record, cwd);
  EXPECT_EQ(start.path, kick);
  EXPECT_TRUE(start.isFile);

  // A name alone lives in the initial folder; a gone file leaves its folder.
  std::strcpy(board.file, "kick.wav");
  EXPECT_EQ(ChooseDialogStart(board.record, cwd).path, kick);
  std::strcpy(board.file, (cwd + "/other/gone.wav").c_str());
  start = ChooseDialogStart(board.record, cwd);
  EXPECT_EQ(start.path, cwd + "/other");
  EXPECT_FALSE(start.isFile);

  board.file[0] = '\0';
  board.record.lpstrInitialDir = "missing";
  EXPECT_EQ(ChooseDialogStart(board.record, cwd).path, cwd);
}

TEST(FileDialogPaths, OnlyExistingRegularFilesAreAccepted) {
  ScratchFolder scratch;
  const DWORD flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  const std::string kick = scratch.Touch("se/kick.wav");
  EXPECT_TRUE(PathAcceptable(kick, flags));
  EXPECT_FALSE(PathAcceptable(scratch.path.string() + "/se/gone.wav", flags));
  EXPECT_FALSE(PathAcceptable(scratch.path.string() + "/se", flags));
  EXPECT_FALSE(PathAcceptable(scratch.path.string() + "/no/gone.wav", OFN_PATHMUSTEXIST));
  EXPECT_TRUE(PathAcceptable(scratch.path.string() + "/se/gone.wav", OFN_PATHMUSTEXIST));
}

TEST(FileDialog, WithoutDisplayCancelsAndKeepsTheNumericLocale) {
  // A locale the environment can switch to; comma decimal point preferred.
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
    locale_t probe = newlocale(LC_ALL_MASK, name, nullptr);
    if (probe != nullptr) {
      freelocale(probe);
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) GTEST_SKIP() << "no locale besides C is installed";
  setenv("LC_ALL", chosen, 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("GDK_BACKEND", "x11", 1);
  const std::string numericBefore = setlocale(LC_NUMERIC, nullptr);

  BoardRecord board;
  std::strcpy(board.file, "/before/kick.wav");
  EXPECT_EQ(GetOpenFileNameA(&board.record), 0);
  EXPECT_STREQ(board.file, "/before/kick.wav");
  EXPECT_EQ(std::memcmp(board.custom, kCustomStart, sizeof kCustomStart), 0);
  EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), numericBefore) << chosen;
}
