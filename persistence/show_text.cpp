/*
 * Reads text into a list of lines and writes it back without losing what it cannot parse.
 * ParseShowText stores a line's raw text beside its key and value; lookups use key and value,
 * while FormatShowText joins only the raw text, so a change to a value must renew both. The typed
 * getters and setters go through ShowValue and SetShowValue, which hold the rules for repeated
 * keys and trimming. While a key is repeated its last line counts; setting it folds the repeats
 * into the first.
 */
#include "persistence/show_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string Trimmed(const std::string& text, size_t from, size_t to) {
  while (from < to && IsSpace(text[from])) ++from;
  while (to > from && IsSpace(text[to - 1])) --to;
  return text.substr(from, to - from);
}

// A key is one word of printable ASCII with no "=" and no "#" at its start.
bool IsKey(const std::string& key) {
  if (key.empty() || key[0] == '#') return false;
  for (char c : key) {
    // Bytes of 128 and up fail either way: negative where char is signed, above '~' where it is
    // not.
    if (c <= ' ' || c > '~' || c == '=') return false;
  }
  return true;
}

ShowLine LineOf(const std::string& line) {
  ShowLine parsed;
  parsed.text = line;
  // Only the first "=" splits the line, so "a = b=c" gives key "a" and value "b=c".
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return parsed;
  std::string key = Trimmed(line, 0, equals);
  // A refused key leaves parsed.key empty with the whole line in text, so "# x = 1" is written
  // back untouched.
  if (!IsKey(key)) return parsed;
  parsed.key = key;
  parsed.value = Trimmed(line, equals + 1, line.size());
  return parsed;
}

std::string LineText(const std::string& key, const std::string& value) {
  return value.empty() ? key + " =" : key + " = " + value;
}

// The board looks up every key it keeps each frame, to see whether the
// file changed: the length first, so most lines are passed over at once.
bool KeyIs(const ShowLine& line, const char* key, size_t length) {
  return line.key.size() == length && std::memcmp(line.key.data(), key, length) == 0;
}

}  // namespace

void ParseShowText(const std::string& text, ShowText* show) {
  show->lines.clear();
  // The mark is skipped and not stored, so FormatShowText writes the text without it.
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t cut = end;
    while (cut > at && text[cut - 1] == '\r') --cut;
    show->lines.push_back(LineOf(text.substr(at, cut - at)));
    // After a final '\n' this equals text.size() and ends the loop, so "a\n" gives one line, not a
    // second empty one.
    at = end + 1;
  }
}

std::string FormatShowText(const ShowText& show) {
  std::string text;
  for (const ShowLine& line : show.lines) {
    text += line.text;
    text += '\n';
  }
  return text;
}

// The pointer leads into show.lines; adding or erasing lines afterwards can leave it dangling.
const std::string* ShowValue(const ShowText& show, const char* key) {
  if (key[0] == '\0') return nullptr;  // the lines that hold no key
  const size_t length = std::strlen(key);
  // i is tested before it is lowered, so the unsigned count stops at 0 and an empty list skips the
  // body.
  for (size_t i = show.lines.size(); i-- > 0;) {
    if (KeyIs(show.lines[i], key, length)) return &show.lines[i].value;
  }
  return nullptr;
}

void SetShowValue(ShowText* show, const char* key, const std::string& value) {
  std::string kept = value.substr(0, value.find_first_of("\r\n"));
  kept = Trimmed(kept, 0, kept.size());
  bool set = false;
  const size_t length = std::strlen(key);
  for (size_t i = 0; i < show->lines.size();) {
    ShowLine& line = show->lines[i];
    if (!KeyIs(line, key, length)) {
      ++i;
      continue;
    }
    if (set) {
      // i stays where it is, since the next line has moved into this place.
      show->lines.erase(show->lines.begin() + static_cast<long>(i));
      continue;
    }
    // A line that already says this keeps its own spacing.
    if (line.value != kept) {
      line.value = kept;
      line.text = LineText(line.key, kept);
    }
    set = true;
    ++i;
  }
  if (!set) {
    ShowLine line;
    line.key = key;
    line.value = kept;
    line.text = LineText(line.key, kept);
    show->lines.push_back(line);
  }
}

void RemoveShowValue(ShowText* show, const char* key) {
  const size_t length = std::strlen(key);
  for (size_t i = 0; i < show->lines.size();) {
    if (KeyIs(show->lines[i], key, length)) {
      show->lines.erase(show->lines.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

bool ShowFlag(const ShowText& show, const char* key, bool otherwise) {
  const std::string* value = ShowValue(show, key);
  if (value == nullptr) return otherwise;
  // The match is exact: "On" is not among the spellings and gives otherwise.
  if (*value == "on" || *value == "yes" || *value == "true" || *value == "1") return true;
  if (*value == "off" || *value == "no" || *value == "false" || *value == "0") return false;
  return otherwise;
}

// ShowFlag is asked with both fallbacks because an unknown spelling returns the fallback. With on
// true, "yes" gives true twice and stays, while "maybe" gives false the first time and is replaced
// by "on".
void SetShowFlag(ShowText* show, const char* key, bool on) {
  // A flag the file already holds in another spelling of the same value
  // stays as the person wrote it.
  if (ShowValue(*show, key) != nullptr && ShowFlag(*show, key, !on) == on &&
      ShowFlag(*show, key, on) == on) {
    return;
  }
  SetShowValue(show, key, on ? "on" : "off");
}

int ShowInteger(const ShowText& show, const char* key, int otherwise, int lowest, int highest) {
  const std::string* value = ShowValue(show, key);
  if (value == nullptr || value->empty()) return otherwise;
  // strtol sets errno on overflow but never clears it, so an older ERANGE would be taken for this
  // call's.
  errno = 0;
  char* end = nullptr;
  const long number = std::strtol(value->c_str(), &end, 10);
  // The first test catches text with no digits, the second anything left after them, so "12px"
  // gives otherwise and not 12.
  if (end == value->c_str() || *end != '\0') return otherwise;
  if (errno == ERANGE) return number < 0 ? lowest : highest;
  return number < lowest ? lowest : number > highest ? highest : static_cast<int>(number);
}

void SetShowInteger(ShowText* show, const char* key, int value) {
  SetShowValue(show, key, std::to_string(value));
}

double ShowNumber(const ShowText& show, const char* key, double otherwise, double lowest,
                  double highest) {
  const std::string* value = ShowValue(show, key);
  if (value == nullptr || value->empty()) return otherwise;
  char* end = nullptr;
  const double number = std::strtod(value->c_str(), &end);
  // A NaN compares false with both bounds and would slip through the clamp below; an infinity is
  // held to a bound.
  if (end == value->c_str() || *end != '\0' || std::isnan(number)) return otherwise;
  return number < lowest ? lowest : number > highest ? highest : number;
}

void SetShowNumber(ShowText* show, const char* key, double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  SetShowValue(show, key, text);
}
