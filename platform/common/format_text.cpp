/*
 * Formats printf-style text one piece at a time: literal runs are copied, and ParseSpec rebuilds
 * each conversion as a small format string that FormatText hands to snprintf with its argument.
 * Arguments must leave args in the order and with the types the specs name, or the later ones are
 * misread. Values for f and F first pass through BreakTieTowardZero; e and g keep the C library's
 * rounding. Output that does not fit is cut.
 */
#include "platform/common/format_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Moves a value that sits exactly on a rounding tie at this precision one
// step toward zero, so the C library's rounding takes it down.
double BreakTieTowardZero(double value, int precision) {
  if (!std::isfinite(value) || precision < 0 || precision > 15) return value;
  const double scale = std::pow(10.0, precision);
  const double scaled = std::fabs(value) * scale;
  // The tie is judged on the product: 0.75 at precision 1 gives 7.5, moves to the double just
  // below and prints as 0.7. Above 9e15 a double can hold no half.
  if (scaled > 9e15 || scaled - std::floor(scaled) != 0.5) return value;
  return std::nextafter(value, 0.0);
}

struct Spec {
  // the conversion as snprintf gets it, from '%' to its letter
  char text[32];
  size_t length;
  int precision;  // -1 when not given
  bool precisionFromArg;
  bool widthFromArg;
  int longs;  // number of 'l'
  bool size;  // 'z'
  char conversion;
};

// Reads one conversion spec starting after '%'; false when malformed.
bool ParseSpec(const char*& p, Spec* spec) {
  *spec = Spec{};
  spec->precision = -1;
  spec->text[spec->length++] = '%';
  auto take = [&](char c) {
    if (spec->length + 1 < sizeof spec->text) spec->text[spec->length++] = c;
  };
  while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) take(*p++);
  if (*p == '*') {
    spec->widthFromArg = true;
    take(*p++);
  } else {
    while (*p >= '0' && *p <= '9') take(*p++);
  }
  if (*p == '.') {
    take(*p++);
    // A '.' with no digits after it means precision 0, as in C.
    spec->precision = 0;
    if (*p == '*') {
      spec->precisionFromArg = true;
      take(*p++);
    } else {
      while (*p >= '0' && *p <= '9') {
        spec->precision = spec->precision * 10 + (*p - '0');
        // The cap keeps a long run of digits from overflowing the int; snprintf still reads the
        // digits from text.
        if (spec->precision > 100) spec->precision = 100;
        take(*p++);
      }
    }
  }
  // 'h' is copied but not noted: a short or char argument arrives promoted to int and is taken as
  // one.
  while (*p == 'l' || *p == 'h' || *p == 'z') {
    if (*p == 'l') ++spec->longs;
    if (*p == 'z') spec->size = true;
    take(*p++);
  }
  // strchr also finds the '\0' that ends its list, so the end of the format has to be ruled out
  // first.
  if (*p == '\0' || std::strchr("diouxXcsfFeEgGp%", *p) == nullptr) return false;
  spec->conversion = *p++;
  take(spec->conversion);
  spec->text[spec->length] = '\0';
  return true;
}

}  // namespace

size_t FormatText(char* out, size_t outSize, const char* format, va_list args) {
  if (outSize == 0) return 0;
  size_t used = 0;
  auto append = [&](const char* text, size_t length) {
    // used never passes outSize - 1, so this cannot wrap below 0 and a byte stays free for the
    // '\0'.
    const size_t room = outSize - 1 - used;
    if (length > room) length = room;
    std::memcpy(out + used, text, length);
    used += length;
  };
  char piece[4096];
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      const size_t length = next != nullptr ? static_cast<size_t>(next - p) : std::strlen(p);
      append(p, length);
      p += length;
      continue;
    }
    ++p;
    Spec spec;
    // A malformed spec ends the text here, keeping what came before: its argument's type is
    // unknown, so later ones could not be found.
    if (!ParseSpec(p, &spec)) break;
    int width = 0;
    int precision = 0;
    // "%*.*f" passes width, precision, then value, so both are taken here before the switch takes
    // the value.
    if (spec.widthFromArg) width = va_arg(args, int);
    if (spec.precisionFromArg) precision = va_arg(args, int);
    int n = 0;
    auto print = [&](auto value) {
      if (spec.widthFromArg && spec.precisionFromArg) {
        n = std::snprintf(piece, sizeof piece, spec.text, width, precision, value);
      } else if (spec.widthFromArg) {
        n = std::snprintf(piece, sizeof piece, spec.text, width, value);
      } else if (spec.precisionFromArg) {
        n = std::snprintf(piece, sizeof piece, spec.text, precision, value);
      } else {
        n = std::snprintf(piece, sizeof piece, spec.text, value);
      }
    };
    switch (spec.conversion) {
      case '%':
        piece[0] = '%';
        n = 1;
        break;
      case 'd':
      case 'i':
      case 'c':
        if (spec.longs >= 2) {
          print(va_arg(args, long long));
        } else if (spec.longs == 1) {
          print(va_arg(args, long));
        } else if (spec.size) {
          print(va_arg(args, std::intptr_t));
        } else {
          print(va_arg(args, int));
        }
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        if (spec.longs >= 2) {
          print(va_arg(args, unsigned long long));
        } else if (spec.longs == 1) {
          print(va_arg(args, unsigned long));
        } else if (spec.size) {
          print(va_arg(args, size_t));
        } else {
          print(va_arg(args, unsigned));
        }
        break;
      case 's': {
        const char* text = va_arg(args, const char*);
        print(text != nullptr ? text : "(null)");
        break;
      }
      case 'p':
        print(va_arg(args, void*));
        break;
      default: {  // f F e E g G
        double value = va_arg(args, double);
        if (spec.conversion == 'f' || spec.conversion == 'F') {
          const int digits = spec.precisionFromArg ? precision
                             : spec.precision >= 0 ? spec.precision
                                                   : 6;
          value = BreakTieTowardZero(value, digits);
        }
        print(value);
        break;
      }
    }
    // snprintf returns the length the full text needs, so a longer piece is appended only up to
    // the 4095 bytes really written; an error, below 0, adds nothing.
    if (n > 0) append(piece, static_cast<size_t>(n) < sizeof piece ? n : sizeof piece - 1);
  }
  out[used] = '\0';
  return used;
}
