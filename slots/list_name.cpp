/*
 * Checks names from the slot list and turns them into paths to try and text to show. A name that
 * is well-formed UTF-8 is used as it stands; any other is taken for code page 932 and converted,
 * with its own bytes kept as the fallback.
 */
#include "slots/list_name.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// The length of the UTF-8 sequence at text, or 0 when it is not one.
int SequenceLength(const unsigned char* text) {
  const unsigned char lead = text[0];
  int length = 0;
  unsigned minimum = 0;
  unsigned value = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) {
    length = 2, minimum = 0x80, value = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, minimum = 0x800, value = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, minimum = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    // The closing zero fails this test too, so a sequence cut short is turned down before anything
    // past the text is read.
    if ((text[i] & 0xc0) != 0x80) return 0;
    value = (value << 6) | (text[i] & 0x3f);
  }
  const bool surrogate = value >= 0xd800 && value <= 0xdfff;
  // A value under the minimum was written with more bytes than it needs: 0xC0 0xAF gives 0x2F,
  // below 0x80.
  return value < minimum || value > 0x10ffff || surrogate ? 0 : length;
}

bool PrefixedPath(const char* name, char (&path)[kPathLength]) {
  // snprintf returns the length it wanted, so a path that was cut is refused.
  const int written = std::snprintf(path, sizeof path, "%s%s", kSoundFolderPrefix, name);
  return written > 0 && static_cast<size_t>(written) < sizeof path;
}

}  // namespace

bool IsValidUtf8(const char* text) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
  while (*at != 0) {
    const int length = SequenceLength(at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Checks one part between slashes at a time: "a/" fails for its empty last part, while "..a"
// passes.
bool IsListableName(const char* name) {
  if (name[0] == '\0' || name[0] == '/') return false;
  const char* part = name;
  for (;;) {
    const char* end = std::strchr(part, '/');
    const size_t length = end != nullptr ? static_cast<size_t>(end - part) : std::strlen(part);
    if (length == 0) return false;
    if (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.'))) return false;
    if (end == nullptr) return true;
    part = end + 1;
  }
}

int SoundPathsOfListName(const char* name, char (*paths)[kPathLength]) {
  if (!IsListableName(name)) return 0;
  int count = 0;
  if (!IsValidUtf8(name)) {
    char converted[kPathLength];
    if (ConvertCp932ToUtf8(name, converted, sizeof converted) > 0 && IsListableName(converted) &&
        PrefixedPath(converted, paths[count])) {
      ++count;
    }
  }
  if (PrefixedPath(name, paths[count])) ++count;
  return count;
}

void ShownTextOf(const char* name, char (&shown)[kPathLength]) {
  if (IsValidUtf8(name) || ConvertCp932ToUtf8(name, shown, sizeof shown) < 0) {
    std::snprintf(shown, sizeof shown, "%s", name);
  }
}
