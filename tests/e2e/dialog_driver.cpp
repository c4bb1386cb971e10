// Opens the real file-open dialog with the record filled as the board fills
// it, once per line read from stdin, and prints what came back; driven by
// dialog_check.sh under Xvfb.
//
//   open [index] [fresh]  sets nFilterIndex to index (when given), empties
//                         lpstrFile first with "fresh", shows the dialog
//   quit
//
// Prints "decimal=<c>" first: the decimal point of the locale the
// environment asks for, which the dialog must not switch the process to.
// Then per dialog one "key=value" line each for rc, file, title, offset,
// extension, index (nFilterIndex), custom ("label|pattern"), numeric
// (LC_NUMERIC) and half (0.5 as printf writes it), and "done".
#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace {

const char kBoardFilters[] =
    "SEファイル(*.wav;*.mp3;*.ogg)\0*.wav;*.mp3;*.ogg\0"
    "Waveファイル(*.wav)\0*.wav\0"
    "MP3ファイル(*.mp3)\0*.mp3\0"
    "Oggファイル(*.ogg)\0*.ogg\0";

const char kCustomStart[] = "Before files\0*.*";

char gCustom[256];
char gFile[260];
char gFileTitle[260];

void PrintEnvironmentDecimalPoint() {
  locale_t wanted = newlocale(LC_ALL_MASK, "", nullptr);
  std::printf("decimal=%s\n", wanted != nullptr ? nl_langinfo_l(RADIXCHAR, wanted) : "?");
  if (wanted != nullptr) freelocale(wanted);
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::memcpy(gCustom, kCustomStart, sizeof kCustomStart);
  OPENFILENAMEA record = {};
  record.lStructSize = sizeof record;
  record.lpstrFilter = kBoardFilters;
  record.lpstrCustomFilter = gCustom;
  record.nMaxCustFilter = sizeof gCustom;
  record.lpstrFile = gFile;
  record.nMaxFile = sizeof gFile;
  record.lpstrFileTitle = gFileTitle;
  record.nMaxFileTitle = sizeof gFileTitle;
  record.lpstrInitialDir = "se";
  record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

  PrintEnvironmentDecimalPoint();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "quit") break;
    if (command != "open") continue;
    std::string word;
    while (words >> word) {
      if (word == "fresh") {
        gFile[0] = '\0';
      } else {
        record.nFilterIndex = static_cast<DWORD>(std::stoul(word));
      }
    }
    int rc = GetOpenFileNameA(&record);
    char half[16];
    std::snprintf(half, sizeof half, "%.1f", 0.5);
    std::printf("rc=%d\nfile=%s\ntitle=%s\noffset=%u\nextension=%u\n", rc, gFile, gFileTitle,
                unsigned{record.nFileOffset}, unsigned{record.nFileExtension});
    std::printf("index=%u\ncustom=%s|%s\nnumeric=%s\nhalf=%s\ndone\n",
                unsigned{record.nFilterIndex}, gCustom, gCustom + std::strlen(gCustom) + 1,
                std::setlocale(LC_NUMERIC, nullptr), half);
  }
  return 0;
}
