/*
 * Turns the filters of a file-open record into an ordered list of choices and writes the confirmed
 * one back. CollectFilters puts the custom buffer's pair ahead of the parsed pairs and notes that
 * it did, because this shifts how nFilterIndex maps to a position. InitialChoice applies that
 * mapping and RememberChoice reverses it, so both need the same DialogFilters. The strings are
 * copies, so the record's custom buffer can be rewritten while the choices are in use.
 */
#include "platform/gtk/file_dialog_filters.h"

#include <cstring>

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}
char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The index just past the ']' closing the bracket expression opened at
// open, or 0 when it is not closed.
std::size_t BracketEnd(const std::string& pattern, std::size_t open) {
  // A closed expression ends at open + 2 or later, so 0 is free to mean unclosed. For "[]a]"
  // opened at 0, the first ']' is skipped and the result is 4.
  std::size_t i = open + 1;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) ++i;
  if (i < pattern.size() && pattern[i] == ']') ++i;  // a leading ']' is literal
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == ']') return i + 1;
  }
  return 0;
}

}  // namespace

std::vector<DialogFilter> ParseFilterList(const char* list) {
  std::vector<DialogFilter> filters;
  if (list == nullptr) return filters;
  const char* p = list;
  while (*p != '\0') {
    DialogFilter filter;
    filter.label = p;
    p += filter.label.size() + 1;
    // An empty pattern string ends the list too, dropping its label, since its NUL looks the same
    // as the list's end.
    if (*p == '\0') break;
    filter.patterns = p;
    p += filter.patterns.size() + 1;
    filters.push_back(filter);
  }
  return filters;
}

std::vector<std::string> SplitPatterns(const std::string& patterns) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= patterns.size()) {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::size_t first = start;
    std::size_t last = end;
    while (first < last && IsBlank(patterns[first])) ++first;
    while (last > first && IsBlank(patterns[last - 1])) --last;
    if (last > first) parts.push_back(patterns.substr(first, last - first));
    // After the last part end equals the size, so start moves past it and the loop stops.
    start = end + 1;
  }
  return parts;
}

std::string CaseInsensitiveGlob(const std::string& pattern) {
  // Taken literally as a glob, "*.*" would demand a dot and hide names such as "README".
  if (pattern == "*.*") return "*";
  std::string glob;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    // An escaped character is copied with its backslash, so an escaped letter matches in its own
    // case only.
    if (c == '\\' && i + 1 < pattern.size()) {
      glob += pattern.substr(i, 2);
      ++i;
    } else if (c == '[') {
      std::size_t end = BracketEnd(pattern, i);
      if (end == 0) {
        glob += pattern.substr(i);
        break;
      }
      glob += pattern.substr(i, end - i);
      i = end - 1;
    } else if (IsAsciiLetter(c)) {
      glob += '[';
      glob += LowerAscii(c);
      glob += UpperAscii(c);
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

bool ReadCustomFilter(const char* buffer, DWORD maxChars, DialogFilter* filter) {
  if (buffer == nullptr) return false;
  std::size_t labelLength = strnlen(buffer, maxChars);
  // At least one byte must remain after the label's NUL; this also keeps room below from wrapping
  // around.
  if (labelLength == 0 || labelLength + 1 >= maxChars) return false;
  const char* pattern = buffer + labelLength + 1;
  std::size_t room = maxChars - labelLength - 1;
  std::size_t patternLength = strnlen(pattern, room);
  if (patternLength == 0 || patternLength == room) return false;
  filter->label.assign(buffer, labelLength);
  filter->patterns.assign(pattern, patternLength);
  return true;
}

bool WriteCustomFilterPattern(char* buffer, DWORD maxChars, const std::string& pattern) {
  if (buffer == nullptr) return false;
  std::size_t labelLength = strnlen(buffer, maxChars);
  if (labelLength == maxChars) return false;
  // Both NULs count: "WAV" with "*.wav" needs 3 + 1 + 5 + 1 = 10 bytes, so a 10-byte buffer just
  // holds the pair, without the second closing NUL.
  std::size_t pairLength = labelLength + 1 + pattern.size() + 1;
  if (pairLength > maxChars) return false;
  char* out = buffer + labelLength + 1;
  std::memcpy(out, pattern.data(), pattern.size());
  out[pattern.size()] = '\0';
  if (pairLength < maxChars) buffer[pairLength] = '\0';
  return true;
}

DialogFilters CollectFilters(const OPENFILENAMEA& record) {
  DialogFilters filters;
  DialogFilter custom;
  if (ReadCustomFilter(record.lpstrCustomFilter, record.nMaxCustFilter, &custom)) {
    filters.choices.push_back(custom);
    filters.customFirst = true;
  }
  for (const DialogFilter& pair : ParseFilterList(record.lpstrFilter)) {
    filters.choices.push_back(pair);
  }
  return filters;
}

std::size_t InitialChoice(const DialogFilters& filters, DWORD filterIndex) {
  std::size_t position = filterIndex;
  // With a custom filter index 2 means choices[2], the second pair; without one it means
  // choices[1].
  if (!filters.customFirst) {
    if (filterIndex == 0) return 0;
    position = filterIndex - 1;
  }
  return position < filters.choices.size() ? position : 0;
}

void RememberChoice(const DialogFilters& filters, std::size_t choice, OPENFILENAMEA* record) {
  if (choice >= filters.choices.size()) return;
  record->nFilterIndex = static_cast<DWORD>(filters.customFirst ? choice : choice + 1);
  WriteCustomFilterPattern(record->lpstrCustomFilter, record->nMaxCustFilter,
                           filters.choices[choice].patterns);
}
