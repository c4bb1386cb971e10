// The keys the board listens to, sampled once a frame like the mouse: the
// twenty slot keys of the current page in the grid's shape, the page keys,
// Backspace for the stop-all chord and the Shift and Ctrl modifiers.
#pragma once

struct SoundBoard;

// Bit numbers in SoundBoard::keysDown. 0..19 are the slot keys in the order
// of the page's slots: 1 2 3 4 5, Q W E R T, A S D F G, Z X C V B.
constexpr int kBoardKeyPageUp = 20;
constexpr int kBoardKeyPageDown = 21;
constexpr int kBoardKeyBackspace = 22;
constexpr int kBoardKeyShift = 23;  // either Shift key
constexpr int kBoardKeyCtrl = 24;   // either Ctrl key

// The key code of the slot key for the page's slot 0..19.
int SlotKeyCode(int slotOnPage);

// Reads every board key (keysDownBefore keeps the last frame's).
void UpdateKeyState(SoundBoard* board);
bool KeyHeld(const SoundBoard* board, int boardKey);
bool KeyPressEdge(const SoundBoard* board, int boardKey);
bool KeyReleaseEdge(const SoundBoard* board, int boardKey);
// Shift held this frame: a stop fades out instead.
bool ShiftHeld(const SoundBoard* board);

// Ctrl+Backspace stops every sound (Ctrl+Shift+Backspace fades them out),
// as the stop-all button does; plain Backspace does nothing.
void RunStopAllChord(SoundBoard* board);
// Page Down and Page Up turn the pages as the page buttons do.
void RunPageKeys(SoundBoard* board);
