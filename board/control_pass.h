// Once per frame, before the slots are drawn: samples the mouse, runs every
// control in a fixed order (each reacts and draws itself) and marks the
// slot under the mouse.
#pragma once

struct SoundBoard;

void UpdatePointerState(SoundBoard* board);
void RunControlPass(SoundBoard* board);

bool PressEdge(const SoundBoard* board);
bool ReleaseEdge(const SoundBoard* board);
bool RightPressEdge(const SoundBoard* board);
