// Tries to take the pointer the way any other program would, to show
// whether some client still holds it: prints "GrabSuccess" or the refusal
// ("AlreadyGrabbed", "GrabFrozen", ...) and lets it go again at once.
//   grab_pointer     exit 0 when the grab succeeded, 1 when refused
#include <X11/Xlib.h>

#include <cstdio>

namespace {

const char* GrabResultName(int result) {
  switch (result) {
    case GrabSuccess:
      return "GrabSuccess";
    case AlreadyGrabbed:
      return "AlreadyGrabbed";
    case GrabInvalidTime:
      return "GrabInvalidTime";
    case GrabNotViewable:
      return "GrabNotViewable";
    case GrabFrozen:
      return "GrabFrozen";
    default:
      return "unknown";
  }
}

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "grab_pointer: no display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  const int result = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  std::printf("%s\n", GrabResultName(result));
  XCloseDisplay(display);
  return result == GrabSuccess ? 0 : 1;
}
