// What a click, a key or a drop on a slot of the current page does.
#pragma once

#include "slots/slot.h"

// The frame's pointer and keys as the slots see them, worked out once by
// the board's control pass before any control reacts.
struct SlotInput {
  int mouseX;
  int mouseY;
  bool triggerEdge;          // the left button's edge of the play mode this frame
  bool rightPressEdge;       // the right button went down this frame
  unsigned keyTriggerEdges;  // bit i: the key of the page's slot i saw the play mode's edge
  bool shiftHeld;            // a stop fades out instead
  bool middlePressEdge;      // the middle button went down this frame
  bool ctrlHeld;
  bool cueSet;  // a cue output is chosen: Ctrl and the middle button preview
};

// The board as the slot actions use it.
struct SlotPage {
  SoundSlot* const* slots;  // all kSlotCount slots
  int pageIndex;            // the current page, 0..kPageCount-1
  unsigned* repeatArmed;    // the one-shot repeat, used up by any trigger
  SlotLook look;
  float mainVolume;         // percent: the level a newly assigned sound starts at
  const char* boardFolder;  // the current directory while the dialog is not open
  bool assignLocked;        // the show lock is on: no file is given to a slot
};

// The current page's slot at (x, y), or null.
SoundSlot* FindSlotAt(const SlotPage& page, int x, int y);
// A left click on the slot or its key (on the play mode's edge): starts or
// stops the slot's sound and uses up the one-shot repeat. With Shift held a
// playing sound fades out instead of stopping; a fading one stops at once.
void TriggerSlot(const SlotPage& page, const SlotInput& input, SoundSlot* slot);
// Starts the slot's preview on the cue output from the start, or stops it
// when it plays. Nothing on the main output changes, the repeat included.
void PreviewSlot(SoundSlot* slot);
// TriggerSlot on the current page's slot under the mouse, if any, when the
// left button saw the play mode's edge; PreviewSlot instead with Ctrl held
// or, on its press, the middle button, while a cue output is chosen (without
// one they act as a click).
void TriggerSlotUnderMouse(const SlotPage& page, const SlotInput& input);
// TriggerSlot on each current-page slot whose key saw the play mode's edge
// this frame: the key going down in press mode, coming up in release mode;
// PreviewSlot with Ctrl held while a cue output is chosen.
void TriggerSlotsByKey(const SlotPage& page, const SlotInput& input);
// Every sound of the board stops (a fade-out too), and every preview.
void StopSlotSounds(const SlotPage& page);
// Every frame: on a right press, stops every sound and, over a slot, asks
// for a new sound file for it.
void AssignSlotUnderMouse(const SlotPage& page, const SlotInput& input);
// Every frame: files dropped on a slot of the current page go to that slot
// and the slots after it on the page, in order, while every sound plays
// on. A file that does not load leaves its slot as it was. While assigning
// is locked, a drop places nothing and the board says why.
void PlaceDroppedFiles(const SlotPage& page);
