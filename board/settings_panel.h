// The settings panel: part of the board's own window, drawn over the board
// by its canvas. F2 or the small 設定 control opens it; F2, Escape or its
// close control closes it. The board plays on under it and its keys keep
// working, but the mouse reaches only the panel while it is open.
#pragma once

#include "slots/button_rect.h"

struct SoundBoard;
struct PanelLayout;

bool SettingsPanelOpen();
void OpenSettingsPanel(SoundBoard* board);
void CloseSettingsPanel(SoundBoard* board);
// Once a frame, after the board is drawn: F2 opens or closes the panel;
// while it is open, draws it over the board and runs its rows.
void RunSettingsPanel(SoundBoard* board);

// The control that opens the panel, in the control column between the
// page buttons and the repeat toggle; drawn and run in the control pass.
constexpr ButtonRect kSettingsControlRect = {1070, 296, 1130, 322};
void RunSettingsControl(SoundBoard* board);
// In the control pass, right after the pointer is read: while the panel is
// open it takes the pointer, and the board's controls see it nowhere and
// no button edge, so nothing beneath the panel reacts to a click.
void TakePointerForPanel(SoundBoard* board);
// A new board starts with the panel closed.
void ResetSettingsPanel();

// The panel's sections, each in a file of its own: the rows of the show
// view, of the sound outputs, of remote control.
void DrawShowSection(PanelLayout* layout, SoundBoard* board);
void DrawOutputSection(PanelLayout* layout, SoundBoard* board);
void DrawRemoteSection(PanelLayout* layout, SoundBoard* board);
// Within the remote section: the MIDI controllers.
void DrawMidiSection(PanelLayout* layout, SoundBoard* board);

// Where the panel lies on the board, and its close control.
constexpr ButtonRect kSettingsPanelRect = {140, 50, 1140, 670};
constexpr ButtonRect kSettingsCloseRect = {1086, 58, 1128, 100};
