// countdown_cost SOUND: what the time-left marks of 20 playing buttons cost
// a frame, through the real drawing layer (SDL's software canvas on the
// dummy video driver) and the real mixer (the disk audio driver into
// /dev/null). 20 slots play SOUND looped, so their countdowns show tenths
// and change every 100 ms; frames come at about 60 a second. Prints the
// time per frame of the marks alone and of the 20 slots drawn whole
// (median, 99th percentile, largest), in microseconds, then of the same 20
// slots idle, and how many mark texts were drawn again.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "platform/platform.h"
#include "slots/slot.h"
#include "slots/slot_marks.h"

namespace {

double NowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

void Report(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const double median = times[times.size() / 2];
  const double p99 = times[times.size() * 99 / 100];
  std::printf("%s: median %.1f us, p99 %.1f us, max %.1f us a frame\n", what, median, p99,
              times.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: countdown_cost SOUND\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "disk", 0);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
  SetScreenMode(kScreenWidth, kScreenHeight, 32, 60);
  if (InitKit() != 0) return 1;
  SoundBoard* board = CreateBoard();
  InitBoard(board);
  const SlotLook look = SlotLookOf(board);
  for (int i = 0; i < kSlotCount; ++i) {
    board->slots[i] = CreateSlot(i, SlotGridX(i), SlotGridY(i), "", look);
  }
  for (int i = 0; i < kSlotsPerPage; ++i) {
    SoundSlot* slot = board->slots[i];
    slot->soundHandle = LoadSound(argv[1], 3);
    if (slot->soundHandle == -1) return 1;
    std::snprintf(slot->filePath, sizeof slot->filePath, "%s", argv[1]);
    RenderSlotName(slot, look);
    slot->levelDb = i % 3 == 0 ? -6 : 0;
    StartSound(slot->soundHandle, kPlayLoop, 1);
    SDL_Delay(37);  // the countdowns apart from one another
  }
  constexpr int kFrames = 600;
  std::vector<double> marks;
  std::vector<double> whole;
  std::vector<double> wholeShown;  // drawn and shown: the canvas draws the frame as it is shown
  int rendersBefore = 0;
  for (int i = 0; i < kSlotsPerPage; ++i) rendersBefore += board->slots[i]->marks.renders;
  // Frames of the marks alone, then frames of the slots drawn whole.
  for (int frame = 0; frame < 2 * kFrames; ++frame) {
    PumpMessages();
    ClearDrawTarget();
    const double begun = NowUs();
    for (int i = 0; i < kSlotsPerPage; ++i) {
      if (frame < kFrames) {
        DrawSlotMarks(board->slots[i], look);
      } else {
        DrawSlot(board->slots[i], look);
      }
    }
    (frame < kFrames ? marks : whole).push_back(NowUs() - begun);
    PresentFrame();
    if (frame >= kFrames) wholeShown.push_back(NowUs() - begun);
    SDL_Delay(16);
  }
  int renders = -rendersBefore;
  for (int i = 0; i < kSlotsPerPage; ++i) renders += board->slots[i]->marks.renders;
  // The same 20 slots idle, drawn whole: the frame the marks are held
  // against.
  std::vector<double> idle;
  std::vector<double> idleShown;
  for (int i = 0; i < kSlotsPerPage; ++i) StopSound(board->slots[i]->soundHandle);
  for (int frame = 0; frame < kFrames; ++frame) {
    PumpMessages();
    ClearDrawTarget();
    const double begun = NowUs();
    for (int i = 0; i < kSlotsPerPage; ++i) DrawSlot(board->slots[i], look);
    idle.push_back(NowUs() - begun);
    // One pixel that changes, so that each idle frame is drawn when shown,
    // as each frame of playing slots is (their bars move).
    DrawRect(0, 0, 1, 1, MakeColour(frame % 2 * 255, 255, 255), 1);
    PresentFrame();
    idleShown.push_back(NowUs() - begun);
    SDL_Delay(16);
  }
  Report("marks of 20 playing slots", marks);
  Report("20 playing slots drawn whole (with their marks)", whole);
  Report("20 idle slots drawn whole (their lengths shown)", idle);
  Report("20 playing slots drawn whole and shown", wholeShown);
  Report("20 idle slots drawn whole and shown", idleShown);
  std::printf("mark texts drawn again: %d in %d frames (%.2f a frame)\n", renders, 2 * kFrames,
              static_cast<double>(renders) / (2 * kFrames));
  DestroyBoard(board);
  EndKit();
  return 0;
}
