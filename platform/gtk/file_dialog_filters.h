// The filters of the file-open dialog: the record's double-NUL ended list of
// label / pattern pairs, its custom filter buffer, and patterns that match
// names in any letter case.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/platform.h"

struct DialogFilter {
  std::string label;
  std::string patterns;  // as given, ';'-separated: "*.wav;*.mp3"
};

// The pairs of a list "label\0pattern\0...\0\0"; a label without a pattern
// ends it. Null gives none.
std::vector<DialogFilter> ParseFilterList(const char* list);

// The patterns of a ';'-separated list, blanks around each one trimmed and
// empty ones dropped.
std::vector<std::string> SplitPatterns(const std::string& patterns);

// A glob that matches the same names as pattern in any ASCII letter case:
// "*.wav" gives "*.[wW][aA][vV]". "*.*" (every file) gives "*". Bracket
// expressions are kept as they are.
std::string CaseInsensitiveGlob(const std::string& pattern);

// The pair in a custom filter buffer of maxChars bytes. False when the buffer
// is null, the label or the pattern is empty, or either runs past the end.
bool ReadCustomFilter(const char* buffer, DWORD maxChars, DialogFilter* filter);

// Keeps the buffer's first string and puts pattern after it as the second,
// NUL-terminated (and a second NUL when there is room). False, with the
// buffer untouched, when the label is unterminated or the pair does not fit.
bool WriteCustomFilterPattern(char* buffer, DWORD maxChars, const std::string& pattern);

// The filters in the order the dialog lists them.
struct DialogFilters {
  std::vector<DialogFilter> choices;
  bool customFirst = false;  // choices[0] is the record's custom filter
};

// The custom filter first (when the record has a usable one), then the pairs.
DialogFilters CollectFilters(const OPENFILENAMEA& record);

// The position in choices that nFilterIndex selects (0: the custom filter,
// 1..n: the pairs); 0 when the index names no listed filter.
std::size_t InitialChoice(const DialogFilters& filters, DWORD filterIndex);

// The user confirmed with choices[choice]: nFilterIndex becomes its index and
// its pattern is written into the custom buffer, so that the next dialog
// starts on the same filter.
void RememberChoice(const DialogFilters& filters, std::size_t choice, OPENFILENAMEA* record);
