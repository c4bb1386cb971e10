// The OSC rows of the settings panel's remote control section.
#pragma once

struct PanelLayout;
struct SoundBoard;

void DrawOscRows(PanelLayout* layout, SoundBoard* board);
