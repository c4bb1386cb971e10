// printf-style formatting of on-screen text, with one difference from the C
// library: a value exactly halfway between two shown values rounds toward
// zero ("%0.0f" of 21.5 gives "21"; of 21.6, "22").
#pragma once

#include <cstdarg>
#include <cstddef>

constexpr size_t kFormattedTextLimit = 2048;

// Formats into out (NUL-terminated, at most outSize - 1 bytes); returns the
// length written.
size_t FormatText(char* out, size_t outSize, const char* format, va_list args);
