// Drops files on a window as a file manager does, over the XDND protocol:
// the pointer moves to the spot, the files are offered as text/uri-list,
// let go, and handed over when the window asks for them.
//   drop_files WINDOW X Y FILE...   (X, Y in the window's pixels)
// Exits 0 once the window has said it is finished with the drop, 1 when it
// refused the drop, 2 on a time-out or a bad argument.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct Atoms {
  Atom aware, enter, position, status, drop, finished, leave, selection, copy, uriList;
};

Atoms Intern(Display* display) {
  auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
  return {atom("XdndAware"),      atom("XdndEnter"),    atom("XdndPosition"), atom("XdndStatus"),
          atom("XdndDrop"),       atom("XdndFinished"), atom("XdndLeave"),    atom("XdndSelection"),
          atom("XdndActionCopy"), atom("text/uri-list")};
}

std::string FileUri(const char* path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char* at = reinterpret_cast<const unsigned char*>(path); *at != 0; ++at) {
    const unsigned char c = *at;
    if (std::isalnum(c) != 0 || std::strchr("-._~/", c) != nullptr) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

void Send(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// The next event, waiting at most until deadline; false on a time-out.
bool NextEvent(Display* display, std::time_t deadline, XEvent* event) {
  while (XPending(display) == 0) {
    if (std::time(nullptr) > deadline) return false;
    pollfd input = {ConnectionNumber(display), POLLIN, 0};
    poll(&input, 1, 100);
  }
  XNextEvent(display, event);
  return true;
}

// Hands the list to the window that asked for it.
void Answer(Display* display, const XSelectionRequestEvent& request, const Atoms& atoms,
            const std::string& list) {
  XEvent reply = {};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  if (request.target == atoms.uriList && request.property != None) {
    XChangeProperty(display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(list.data()),
                    static_cast<int>(list.size()));
    reply.xselection.property = request.property;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: drop_files WINDOW X Y FILE...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const Window root = DefaultRootWindow(display);
  const Atoms atoms = Intern(display);

  std::string list;
  for (int i = 4; i < argc; ++i) list += FileUri(argv[i]) + "\r\n";

  // The dragging program's own window owns the selection the files travel in.
  const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atoms.selection, source, CurrentTime);

  int rootX = 0;
  int rootY = 0;
  Window child = 0;
  XTranslateCoordinates(display, target, root, std::atoi(argv[2]), std::atoi(argv[3]), &rootX,
                        &rootY, &child);
  // The pointer is where the files are let go, as in a real drag.
  XWarpPointer(display, None, root, 0, 0, 0, 0, rootX, rootY);
  XSync(display, False);

  const long version = 5;
  Send(display, target, atoms.enter, static_cast<long>(source), version << 24,
       static_cast<long>(atoms.uriList), 0, 0);
  Send(display, target, atoms.position, static_cast<long>(source), 0, (rootX << 16) | rootY,
       CurrentTime, static_cast<long>(atoms.copy));

  const std::time_t deadline = std::time(nullptr) + 10;
  bool dropped = false;
  XEvent event;
  while (NextEvent(display, deadline, &event)) {
    if (event.type == SelectionRequest) {
      Answer(display, event.xselectionrequest, atoms, list);
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.status) {
      if (dropped) continue;
      if ((event.xclient.data.l[1] & 1) == 0) {
        Send(display, target, atoms.leave, static_cast<long>(source), 0, 0, 0, 0);
        std::fprintf(stderr, "drop_files: the window refused the files\n");
        return 1;
      }
      Send(display, target, atoms.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
      XCloseDisplay(display);
      return 0;
    }
  }
  std::fprintf(stderr, "drop_files: no answer from the window\n");
  return 2;
}
