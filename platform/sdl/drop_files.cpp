#include "platform/sdl/drop_files.h"

#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/platform.h"

namespace {

// Drops kept at once: a frame takes them all, so more would only come from
// a flood of drops while the dialog held the frame loop.
constexpr std::size_t kMaxWaitingDrops = 8;

std::deque<DragFiles> waiting;
DragFiles current;
bool inDrop = false;
bool taken = true;  // the window takes drops

// Window pixels of the pointer now: during a drag the dragging program holds
// the pointer, so the window has seen no motion, but the pointer is where
// the files are let go.
void PointerInWindow(SDL_Window* window, int* x, int* y) {
  int wx = 0;
  int wy = 0;
  SDL_GetGlobalMouseState(x, y);
  if (window != nullptr) SDL_GetWindowPosition(window, &wx, &wy);
  *x -= wx;
  *y -= wy;
}

void Begin(SDL_Window* window) {
  current = DragFiles{};
  PointerInWindow(window, &current.x, &current.y);
  inDrop = true;
}

void Finish() {
  if (inDrop && current.count > 0 && waiting.size() < kMaxWaitingDrops) waiting.push_back(current);
  inDrop = false;
}

}  // namespace

void HandleDropEvent(const SDL_Event& event, SDL_Window* window) {
  const bool dropEvent = event.type == SDL_DROPBEGIN || event.type == SDL_DROPFILE ||
                         event.type == SDL_DROPTEXT || event.type == SDL_DROPCOMPLETE;
  if (!dropEvent) return;
  if (!taken) {
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
    return;
  }
  switch (event.type) {
    case SDL_DROPBEGIN:
      Begin(window);
      break;
    case SDL_DROPFILE:
      if (!inDrop) Begin(window);
      if (current.count < kMaxDragFiles) {
        char* path = current.paths[current.count];
        // A path that does not fit stays empty: its slot is left alone.
        if (event.drop.file != nullptr && std::strlen(event.drop.file) < sizeof current.paths[0]) {
          std::snprintf(path, sizeof current.paths[0], "%s", event.drop.file);
        }
        ++current.count;
      }
      break;
    case SDL_DROPCOMPLETE:
      Finish();
      break;
    default:  // text: nothing the board takes
      break;
  }
  if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) SDL_free(event.drop.file);
}

void ForgetDrops() {
  waiting.clear();
  inDrop = false;
}

int SetDragFileValidFlag(int enabled) {
  taken = enabled != 0;
  if (!taken) ForgetDrops();
  return 0;
}

int GetDragFiles(DragFiles* drop) {
  if (drop == nullptr || waiting.empty()) return 0;
  *drop = waiting.front();
  waiting.pop_front();
  return 1;
}
