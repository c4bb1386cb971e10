// What a click on a slot of the current page does.
#pragma once

struct SoundBoard;
struct SoundSlot;

// The current page's slot under the mouse, or null.
SoundSlot* FindSlotUnderMouse(SoundBoard* board);
// Left click (on the play mode's edge): starts or stops the slot's sound and
// uses up the one-shot repeat.
void TriggerSlotUnderMouse(SoundBoard* board);
// Every frame: on a right press, stops every sound and, over a slot, asks
// for a new sound file for it.
void AssignSlotUnderMouse(SoundBoard* board);
// Every frame: files dropped on a slot of the current page go to that slot
// and the slots after it on the page, in order, while every sound plays
// on. A file that does not load leaves its slot as it was.
void PlaceDroppedFiles(SoundBoard* board);
