// click_driver PLAN_FILE NOTE_FILE: clicks the display's pointer through
// XTest as the plan says, one line a click: "x y hold_ms pause_ms tag".
// For each click it notes "press <tag> <ns>" (monotonic clock), taken just
// before the press is sent to the server.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>

namespace {

long long Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SleepMs(int ms) {
  timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&wait, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: click_driver PLAN_FILE NOTE_FILE\n");
    return 2;
  }
  std::FILE* plan = std::fopen(argv[1], "r");
  std::FILE* note = std::fopen(argv[2], "w");
  Display* display = XOpenDisplay(nullptr);
  if (plan == nullptr || note == nullptr || display == nullptr) return 2;
  int x = 0;
  int y = 0;
  int hold = 0;
  int pause = 0;
  char tag[32];
  while (std::fscanf(plan, "%d %d %d %d %31s", &x, &y, &hold, &pause, tag) == 5) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    SleepMs(15);
    const long long pressed = Now();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::fprintf(note, "press %s %lld\n", tag, pressed);
    SleepMs(hold);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    SleepMs(pause);
  }
  std::fclose(note);
  XCloseDisplay(display);
  return 0;
}
