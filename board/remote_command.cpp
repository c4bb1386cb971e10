/*
 * Turns a command-line option into a RemoteCommand, a command into a line of text, and such a line
 * back into an action on the board. ReadRemoteArguments and ParseRemoteLine both look their word
 * up in kWords and check its value through ReadValue, so the same ranges hold on the command line
 * and on the socket. RunRemoteCommands is the entry for each frame: it takes the waiting lines,
 * hands those that parse to RunRemoteCommand and counts the rest in ignoredLines.
 */
#include "board/remote_command.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/control_pass.h"
#include "platform/platform.h"
#include "slots/slot.h"
#include "slots/slot_actions.h"

namespace {

// The longest line a command makes, and more than any the board takes.
constexpr int kRemoteLineLength = 64;
// Lines taken in one frame at most: the rest wait for the next frames.
constexpr int kLinesPerFrame = 32;

struct RemoteWord {
  const char* option;  // on the command line
  const char* word;    // on the socket
  RemoteAction action;
  bool takesNumber;
};

// The one table behind reading, formatting and parsing. A new action that takes a value needs a
// case in ReadValue as well as a row here, since the default there refuses any value.
constexpr RemoteWord kWords[] = {
    {"--play", "play", RemoteAction::kPlay, true},
    {"--stop", "stop", RemoteAction::kStop, true},
    {"--toggle", "toggle", RemoteAction::kToggle, true},
    {"--stop-all", "stop_all", RemoteAction::kStopAll, false},
    {"--fade-all", "fade_all", RemoteAction::kFadeAll, false},
    {"--page", "page", RemoteAction::kPage, true},
    {"--level", "level", RemoteAction::kLevel, true},
};

int ignoredLines = 0;

const RemoteWord* WordOfOption(const char* option) {
  for (const RemoteWord& word : kWords) {
    if (std::strcmp(word.option, option) == 0) return &word;
  }
  return nullptr;
}

const RemoteWord* WordOfAction(RemoteAction action) {
  for (const RemoteWord& word : kWords) {
    if (word.action == action) return &word;
  }
  return nullptr;
}

// A whole decimal integer in lowest..highest: no sign, no spaces, no
// trailing text.
bool ReadWhole(const char* text, int lowest, int highest, int* value) {
  // strtol would skip leading spaces and accept a sign, so the first character has to be a digit;
  // that refuses an empty string too.
  if (text == nullptr || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long read = std::strtol(text, &end, 10);
  // errno shows a number too large for long, and end a tail: "7x" stops at the x. The range is
  // checked before the cast, so the value fits an int.
  if (errno != 0 || *end != '\0' || read < lowest || read > highest) return false;
  *value = static_cast<int>(read);
  return true;
}

// A percent 0..100 written as digits with at most one decimal point.
bool ReadPercent(const char* text, float* value) {
  if (text == nullptr || ((text[0] < '0' || text[0] > '9') && text[0] != '.')) return false;
  int points = 0;
  int digits = 0;
  // strtod also reads exponents, hex and "inf", so only digits and points get as far as it: "62.5"
  // and ".5" pass, "1e2" does not.
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '.') {
      ++points;
    } else if (*c >= '0' && *c <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  // A lone "." has no digit and is refused. Zeros count towards the 12 digits as well, before and
  // after the point.
  if (points > 1 || digits == 0 || digits > 12) return false;
  const double read = std::strtod(text, nullptr);
  if (!std::isfinite(read) || read < 0.0 || read > 100.0) return false;
  *value = static_cast<float>(read);
  return true;
}

// The value of the word's command, from text.
bool ReadValue(const RemoteWord& word, const char* text, RemoteCommand* command) {
  // Written even when the value is then refused. Both callers therefore read into a command of
  // their own and copy it out on success, which leaves the caller's command untouched on failure.
  command->action = word.action;
  switch (word.action) {
    case RemoteAction::kPlay:
    case RemoteAction::kStop:
    case RemoteAction::kToggle:
      return ReadWhole(text, 1, kSlotCount, &command->number);
    case RemoteAction::kPage:
      return ReadWhole(text, 1, kPageCount, &command->number);
    case RemoteAction::kLevel:
      return ReadPercent(text, &command->level);
    default:
      return text == nullptr;
  }
}

bool IsRemoteOption(const char* argument) {
  return WordOfOption(argument) != nullptr;
}

// Buttons count from 1 and slots from 0: button 7 is slots[6]. The 0 of a command without a number
// gives null.
SoundSlot* SlotOf(SoundBoard* board, int number) {
  return number >= 1 && number <= kSlotCount ? board->slots[number - 1] : nullptr;
}

}  // namespace

RemoteArguments ReadRemoteArguments(int argc, const char* const* argv, RemoteCommand* command,
                                    const char** problem) {
  int found = -1;
  for (int i = 1; i < argc; ++i) {
    // What follows a bare "--" is not searched: "-- --play 7" gives kNone.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (!IsRemoteOption(argv[i])) continue;
    if (found != -1) {
      *problem = "one remote command at a time";
      return RemoteArguments::kBad;
    }
    found = i;
  }
  if (found == -1) return RemoteArguments::kNone;
  const RemoteWord& word = *WordOfOption(argv[found]);
  const int wanted = word.takesNumber ? 3 : 2;
  // Tested before the count of arguments, so that a lone "--play" is told about its missing value.
  if (word.takesNumber && found + 1 >= argc) {
    *problem = "the option needs a value";
    return RemoteArguments::kBad;
  }
  // "--play 7" has argc 3 and "--stop-all" argc 2, each with the option at 1; an extra word before
  // or after it breaks one of the two tests.
  if (argc != wanted || found != 1) {
    *problem = "a remote command takes nothing else on the command line";
    return RemoteArguments::kBad;
  }
  RemoteCommand read;
  if (!ReadValue(word, word.takesNumber ? argv[2] : nullptr, &read)) {
    // The limits are spelled out in these texts while ReadValue checks against kPageCount and
    // kSlotCount, so they have to change together.
    switch (word.action) {
      case RemoteAction::kPage:
        *problem = "the page is a number from 1 to 6";
        break;
      case RemoteAction::kLevel:
        *problem = "the level is a percent from 0 to 100";
        break;
      default:
        *problem = "the button is a number from 1 to 120";
        break;
    }
    return RemoteArguments::kBad;
  }
  *command = read;
  return RemoteArguments::kCommand;
}

bool FormatRemoteLine(const RemoteCommand& command, char* line, int length) {
  const RemoteWord* word = WordOfAction(command.action);
  if (word == nullptr || length <= 0) return false;
  int written = 0;
  switch (command.action) {
    // Three decimals keep the text within ReadPercent's digits: 62.5 becomes "level 62.500".
    case RemoteAction::kLevel:
      written = std::snprintf(line, static_cast<std::size_t>(length), "%s %.3f", word->word,
                              static_cast<double>(command.level));
      break;
    case RemoteAction::kStopAll:
    case RemoteAction::kFadeAll:
      written = std::snprintf(line, static_cast<std::size_t>(length), "%s", word->word);
      break;
    default:
      written = std::snprintf(line, static_cast<std::size_t>(length), "%s %d", word->word,
                              command.number);
      break;
  }
  // snprintf returns the length the whole text needs, so a result of length or more means the line
  // was cut short.
  return written > 0 && written < length;
}

bool ParseRemoteLine(const char* line, RemoteCommand* command) {
  char copy[kRemoteLineLength];
  const std::size_t length = std::strlen(line);
  if (length == 0 || length >= sizeof copy) return false;
  // Copied because the split writes a terminator over the first space: "play 7" becomes "play" and
  // "7". A second space stays in the value and makes ReadWhole refuse it.
  std::memcpy(copy, line, length + 1);
  char* space = std::strchr(copy, ' ');
  const char* value = nullptr;
  if (space != nullptr) {
    *space = '\0';
    value = space + 1;
  }
  for (const RemoteWord& word : kWords) {
    if (std::strcmp(word.word, copy) != 0) continue;
    // "play" without a value and "stop_all 3" with one both fail here.
    if (word.takesNumber != (value != nullptr)) return false;
    RemoteCommand read;
    if (!ReadValue(word, value, &read)) return false;
    *command = read;
    return true;
  }
  return false;
}

void RunRemoteCommand(SoundBoard* board, const RemoteCommand& command) {
  // As a click without Shift: the page shown, the pointer and the play
  // mode play no part; the one-shot repeat is used up as by a click.
  SlotInput click{};
  SoundSlot* slot = SlotOf(board, command.number);
  const bool playing = slot != nullptr && GetSoundState(slot->soundHandle) == 1;
  switch (command.action) {
    // TriggerSlot acts as a click would, so play and stop look at the sound's state first; a
    // repeated play leaves a running sound alone.
    case RemoteAction::kPlay:
      if (slot != nullptr && !playing) TriggerSlot(SlotPageOf(board), click, slot);
      break;
    case RemoteAction::kStop:
      if (slot != nullptr && playing) TriggerSlot(SlotPageOf(board), click, slot);
      break;
    case RemoteAction::kToggle:
      if (slot != nullptr) TriggerSlot(SlotPageOf(board), click, slot);
      break;
    case RemoteAction::kStopAll:
      StopOrFadeAllSounds(board, false);
      break;
    case RemoteAction::kFadeAll:
      StopOrFadeAllSounds(board, true);
      break;
    case RemoteAction::kPage:
      if (command.number >= 1 && command.number <= kPageCount)
        board->pageIndex = command.number - 1;
      break;
    case RemoteAction::kLevel:
      // The strip of the page shown applies it this frame.
      if (board->pageIndex == kPageCount - 1) {
        board->page6Volume = command.level;
      } else {
        board->mainVolume = command.level;
      }
      break;
    case RemoteAction::kNone:
      break;
  }
}

void RunRemoteCommands(SoundBoard* board) {
  char line[kRemoteLineLength];
  // Dropped lines count towards the limit too: of 40 waiting lines, 32 are taken now and 8 are
  // left for the next frame.
  for (int taken = 0; taken < kLinesPerFrame; ++taken) {
    if (TakeRemoteLine(line, sizeof line) < 0) return;
    RemoteCommand command;
    if (ParseRemoteLine(line, &command)) {
      RunRemoteCommand(board, command);
    } else {
      ++ignoredLines;
    }
  }
}

int IgnoredRemoteLines() {
  return ignoredLines;
}
