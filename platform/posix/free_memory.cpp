// The C library's heap gives its free top and whole free pages back.
#include "platform/desktop/free_memory.h"

#include <malloc.h>

void GiveBackFreeMemory() {
  malloc_trim(0);
}
