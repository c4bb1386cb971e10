// The program: start-up, the frame loop and the orderly shutdown.
#pragma once

struct SoundBoard;

// One frame: clear, control pass, the current page's slots, the level
// strip, present.
void RunFrame(SoundBoard* board);

// Exit code: 0 after a normal end, -1 when the platform cannot start.
int RunZarbelle();
