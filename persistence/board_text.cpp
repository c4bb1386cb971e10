#include "persistence/board_text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "slots/list_name.h"

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// Where the text starts after a UTF-8 byte-order mark (Notepad writes one).
size_t TextStart(const std::string& text) {
  return text.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
}

// The next "%f" from text at *at, as the formatted input functions read it:
// white space first, line ends included. False when no number is there;
// a number that is no level (NaN) is passed over and level kept.
bool ReadLevel(const char* text, size_t* at, float* level) {
  float value = 0.0f;
  int used = 0;
  if (std::sscanf(text + *at, "%f%n", &value, &used) != 1) return false;
  *at += static_cast<size_t>(used);
  if (!std::isnan(value)) *level = value > 100.0f ? 100.0f : value < 0.0f ? 0.0f : value;
  return true;
}

// One line of the list (without its line end) as a name, or empty.
void TakeLine(const char* line, size_t length, char (&name)[kListNameLength]) {
  std::memset(name, 0, sizeof name);
  // Windows line ends, also doubled by a conversion that added one more.
  while (length > 0 && line[length - 1] == '\r') --length;
  if (length >= sizeof name || std::memchr(line, '\0', length) != nullptr) return;
  std::memcpy(name, line, length);
  if (!IsListableName(name)) name[0] = '\0';
}

}  // namespace

BoardSettings DefaultSettings() {
  return {50.0f, 50.0f, 1};
}

void ParseSettings(const std::string& text, BoardSettings* settings) {
  // Reading stops at a NUL byte, as it would in the file.
  const char* start = text.c_str() + TextStart(text);
  size_t at = 0;
  if (!ReadLevel(start, &at, &settings->mainVolume)) return;
  if (!ReadLevel(start, &at, &settings->page6Volume)) return;
  int mode = 0;
  if (std::sscanf(start + at, "%d", &mode) == 1) settings->playMode = mode >= 1 ? 1 : 0;
}

std::string FormatSettings(const BoardSettings& settings) {
  char text[128];
  const int length = std::snprintf(text, sizeof text, "%f\n%f\n%d\n", settings.mainVolume,
                                   settings.page6Volume, settings.playMode == 1 ? 1 : 0);
  return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

void ParseSlotList(const std::string& text, char (*names)[kListNameLength]) {
  size_t at = TextStart(text);
  for (int i = 0; i < kListedSlots; ++i) {
    if (at >= text.size()) {
      std::memset(names[i], 0, sizeof names[i]);
      continue;
    }
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    TakeLine(text.data() + at, end - at, names[i]);
    at = end + 1;
  }
}

std::string FormatSlotList(const char* const* names) {
  std::string list;
  for (int i = 0; i < kListedSlots; ++i) {
    const char* name = names[i];
    // A name with a line break would split its line and move every later
    // slot onto the wrong line: it cannot be kept in the list.
    if (name == nullptr || name[0] == '\0' || std::strpbrk(name, "\r\n") != nullptr) {
      name = kNoSoundName;
    }
    // A first name that itself begins like a byte-order mark would lose
    // those bytes at the next start, which skips one: the list then starts
    // with one.
    if (i == 0 && std::strncmp(name, kByteOrderMark, 3) == 0) list = kByteOrderMark;
    list += name;
    list += '\n';
  }
  return list;
}
