// Windows says nothing of where files are over the window before they are
// let go: the drop lands where the pointer is.
#include "platform/desktop/drop_files.h"

bool ReadDragOffer(const SDL_SysWMmsg*, int*, int*) {
  return false;
}
