// Where X11's drag protocol says dragged files are: each XdndPosition
// message carries the pointer's place on the screen.
#include "platform/desktop/drag_offer.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

Atom positionAtom = None;

}  // namespace

bool ReadDragOffer(const SDL_SysWMmsg* message, int* x, int* y) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  if (event.type != ClientMessage) return false;
  if (positionAtom == None)
    positionAtom = XInternAtom(event.xclient.display, "XdndPosition", False);
  if (event.xclient.message_type != positionAtom) return false;
  const unsigned long place = static_cast<unsigned long>(event.xclient.data.l[2]);
  *x = static_cast<int>((place >> 16) & 0xffff);
  *y = static_cast<int>(place & 0xffff);
  return true;
}

#else

bool ReadDragOffer(const SDL_SysWMmsg*, int*, int*) {
  return false;
}

#endif
