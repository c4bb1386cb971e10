// MinGW's <malloc.h>, with glibc's malloc_trim as the C runtime's own
// call that gives the heap's free memory back to the system.
#pragma once
#pragma GCC system_header

#include_next <malloc.h>

#include <cstddef>

inline int malloc_trim(std::size_t /*pad*/) {
  return _heapmin() == 0 ? 1 : 0;
}
