// Files dropped on the window from a file manager: SDL's own drop events,
// placed where the dragging program said they were let go.
#include "platform/sdl/drop_files.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/desktop/drag_offer.h"
#include "platform/platform.h"
#include "platform/sdl/window_view.h"

namespace {

// Drops kept at once: a frame takes them all, so more would only come from
// a flood of drops while the dialog held the frame loop.
constexpr std::size_t kMaxWaitingDrops = 8;

std::deque<DragFiles> waiting;
DragFiles current;
bool inDrop = false;
bool taken = true;  // the window takes drops

// Where the dragging program last said the files are over the window, in
// screen pixels (where the window system says so: X11's drag protocol does
// with each move).
bool offered = false;
int offeredX = 0;
int offeredY = 0;

// Window pixels where the files were let go: where the dragging program
// said they were, else where the pointer is (the dragging program holds the
// pointer, so the window itself has seen no motion).
void DropPlace(SDL_Window* window, int* x, int* y) {
  int wx = 0;
  int wy = 0;
  if (offered) {
    *x = offeredX;
    *y = offeredY;
  } else {
    SDL_GetGlobalMouseState(x, y);
  }
  if (window != nullptr) SDL_GetWindowPosition(window, &wx, &wy);
  *x -= wx;
  *y -= wy;
  WindowPointToCanvas(x, y);
}

void Begin(SDL_Window* window) {
  current = DragFiles{};
  DropPlace(window, &current.x, &current.y);
  inDrop = true;
}

void Finish() {
  offered = false;
  if (inDrop && current.count > 0 && waiting.size() < kMaxWaitingDrops) waiting.push_back(current);
  inDrop = false;
}

void Take(const SDL_Event& event, SDL_Window* window) {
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
}

// Called by SDL for every event it is about to queue. A drop is taken here;
// its files are kept out of the queue (their names are then ours to free).
// The begin and the end go on to the queue: SDL sends a drop's files only
// once its begin is queued, and starts the next drop once its end is.
int SDLCALL FilterDrops(void* window, SDL_Event* event) {
  if (event->type == SDL_SYSWMEVENT) {
    if (ReadDragOffer(event->syswm.msg, &offeredX, &offeredY)) offered = true;
    return 0;  // the board reads no window-system events itself
  }
  const bool drop = event->type == SDL_DROPBEGIN || event->type == SDL_DROPFILE ||
                    event->type == SDL_DROPTEXT || event->type == SDL_DROPCOMPLETE;
  if (!drop) return 1;
  if (taken) Take(*event, static_cast<SDL_Window*>(window));
  if (event->type == SDL_DROPBEGIN || event->type == SDL_DROPCOMPLETE) return 1;
  SDL_free(event->drop.file);
  return 0;
}

void ForgetDrops() {
  waiting.clear();
  inDrop = false;
  offered = false;
}

}  // namespace

void StartTakingDrops(SDL_Window* window) {
  ForgetDrops();
  SDL_SetEventFilter(FilterDrops, window);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void StopTakingDrops() {
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  SDL_SetEventFilter(nullptr, nullptr);
  ForgetDrops();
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
