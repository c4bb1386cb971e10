// The show lock: while it is on, the slips that can ruin a show do
// nothing. A right click stops nothing and opens no dialog (assigning
// waits until the lock is off), a second click on the same button within
// kDoubleClickGuard of the first is ignored, and ending the board by Escape
// or the window's close needs a second press within kEndConfirmTime, which
// the board asks for on screen. With the lock off the board is as always.
#pragma once

#include "slots/slot_actions.h"

struct SoundBoard;

constexpr long long kDoubleClickGuard = 250;  // milliseconds
constexpr long long kEndConfirmTime = 2000;   // milliseconds

enum class EndAsk { kEscape, kClose };

void SetShowLock(SoundBoard* board, bool on);
// The frame's slot input as the lock lets it through: without the right
// press, and without a click on the button clicked last, too soon after it.
void GuardSlotInput(SoundBoard* board, SlotInput* input);
// An end asked for by Escape or the close: true when it goes ahead (the
// lock is off, or this is the second ask of its kind within
// kEndConfirmTime); otherwise the board asks for the second one on screen.
bool EndGoesAhead(SoundBoard* board, EndAsk ask);
// While the lock is on, its mark in the control column; while an end waits
// for its second press, what to press, over the board.
void DrawShowLockNotices(const SoundBoard* board);
// A new board starts with nothing asked and no click remembered.
void ResetShowLock();

// Where the lock's mark goes, between the play-mode and stop-all buttons.
constexpr ButtonRect kShowLockMarkRect = {1046, 582, 1154, 610};
