// The board played from MIDI controllers: the inputs of the setup listened
// to, what they send acted on as the board's own controls would, the pad
// lights sent back as the buttons change, and the learn flow (the panel's
// 学習: a click on a button or the level strip, then a pad pressed or a
// fader moved binds it; Escape or a click beside them cancels).
#pragma once

struct SoundBoard;

// In the control pass, after the remote commands: the inputs asked for,
// the messages received since the last frame, the lights that changed.
void RunMidiControl(SoundBoard* board);

// Learning: first the operator chooses with the mouse, then the next note
// or controller received binds to it.
void StartMidiLearn(SoundBoard* board);
bool MidiLearnActive();
void CancelMidiLearn();
// In the control pass, after the panel's: while the operator chooses, a
// click chooses, and no control beneath sees it.
void TakePointerForMidiLearn(SoundBoard* board);
// After the board is drawn: what the learn flow asks for.
void DrawMidiLearn(const SoundBoard* board);

// Messages received and not understood or not bound so far.
int IgnoredMidiMessages();
// A new board starts with no learning and no lights sent.
void ResetMidiControl();
