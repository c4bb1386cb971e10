/*
 * Polls keys into bit masks and compares this frame's mask with the last one; ReadKeyEdges belongs
 * once in a frame, as each call moves the current mask into the previous one.
 */
#include "board/key_edges.h"

#include "platform/platform.h"

namespace {

unsigned long long Bit(int bit) {
  return 1ull << bit;
}

}  // namespace

void ReadKeyEdges(KeyEdges* keys, const int* codes, int count) {
  const long long now = GetNowMilliseconds();
  unsigned long long down = 0;
  unsigned long long repeats = 0;
  for (int i = 0; i < count && i < 64; ++i) {
    if (IsKeyHeld(codes[i]) != 1) continue;
    down |= Bit(i);
    if ((keys->down & Bit(i)) == 0) {
      keys->heldSince[i] = now;
      // Counts as a repeat at the press itself: a key down at 0 ms repeats first at 400, then at
      // 450, at most once a call.
      keys->lastRepeat[i] = now;
    } else if (now - keys->heldSince[i] >= kKeyRepeatDelay &&
               now - keys->lastRepeat[i] >= kKeyRepeatPeriod) {
      keys->lastRepeat[i] = now;
      repeats |= Bit(i);
    }
  }
  keys->before = keys->down;
  keys->down = down;
  keys->repeats = repeats;
}

bool KeyIsDown(const KeyEdges& keys, int bit) {
  return (keys.down & Bit(bit)) != 0;
}

bool KeyWentDown(const KeyEdges& keys, int bit) {
  return KeyIsDown(keys, bit) && (keys.before & Bit(bit)) == 0;
}

bool KeyPressedOrRepeated(const KeyEdges& keys, int bit) {
  return KeyWentDown(keys, bit) || (keys.repeats & Bit(bit)) != 0;
}
