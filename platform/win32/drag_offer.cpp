// Windows says nothing of where files are over the window before they are
// let go: the drop lands where the pointer is.
#include "platform/desktop/drag_offer.h"

bool ReadDragOffer(const SDL_SysWMmsg*, int*, int*) {
  return false;
}
