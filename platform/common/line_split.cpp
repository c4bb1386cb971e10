/*
 * Ends each whole line in place and hands take a pointer into the buffer, whose text may be
 * overwritten once the rest moves down.
 */
#include "platform/common/line_split.h"

#include <cstring>

bool SplitLines(char* text, int* used, bool (*take)(void* context, const char* line),
                void* context) {
  bool any = false;
  int start = 0;
  for (int i = 0; i < *used; ++i) {
    if (text[i] != '\n') continue;
    text[i] = '\0';
    if (take(context, text + start)) any = true;
    start = i + 1;
  }
  std::memmove(text, text + start, static_cast<std::size_t>(*used - start));
  *used -= start;
  return any;
}
