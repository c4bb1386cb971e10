// The C runtime's heap gives back what it holds free.
#include "platform/desktop/free_memory.h"

#include <malloc.h>

void GiveBackFreeMemory() {
  _heapmin();
}
