// Once per frame, before the slots are drawn: samples the mouse, runs every
// control in a fixed order (each reacts and draws itself) and marks the
// slot under the mouse.
#pragma once

#include "slots/slot_actions.h"

struct SoundBoard;

void UpdatePointerState(SoundBoard* board);
void RunControlPass(SoundBoard* board);

// The board as the slot actions see it (the page as it is now), and the
// frame's pointer and key edges for them, as UpdatePointerState and
// UpdateKeyState last read them.
SlotPage SlotPageOf(SoundBoard* board);
SlotInput SlotInputOf(const SoundBoard* board);

bool PressEdge(const SoundBoard* board);
bool ReleaseEdge(const SoundBoard* board);
bool RightPressEdge(const SoundBoard* board);
