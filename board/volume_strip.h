// The vertical level strip at the right edge: pages 1-5 show the main
// level, page 6 its own. Drawn after the slots; applies its level each frame.
#pragma once

struct SoundBoard;

void RunMainVolumeStrip(SoundBoard* board);
void RunPage6VolumeStrip(SoundBoard* board);

// Level in percent for a drag at window row y.
float StripLevelAt(float y);
// Top row of the fill for a level in percent.
int StripFillTop(float level);
