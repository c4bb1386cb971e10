// What a click on a slot of the current page does.
#pragma once

struct SoundBoard;
struct SoundSlot;

// The current page's slot under the mouse, or null.
SoundSlot* FindSlotUnderMouse(SoundBoard* board);
// A left click on the slot or its key (on the play mode's edge): starts or
// stops the slot's sound and uses up the one-shot repeat. With Shift held a
// playing sound fades out instead of stopping; a fading one stops at once.
void TriggerSlot(SoundBoard* board, SoundSlot* slot);
// TriggerSlot on the current page's slot under the mouse, if any.
void TriggerSlotUnderMouse(SoundBoard* board);
// TriggerSlot on each current-page slot whose key saw the play mode's edge
// this frame: the key going down in press mode, coming up in release mode.
void TriggerSlotsByKey(SoundBoard* board);
// Every frame: on a right press, stops every sound and, over a slot, asks
// for a new sound file for it.
void AssignSlotUnderMouse(SoundBoard* board);
// Every frame: files dropped on a slot of the current page go to that slot
// and the slots after it on the page, in order, while every sound plays
// on. A file that does not load leaves its slot as it was.
void PlaceDroppedFiles(SoundBoard* board);
