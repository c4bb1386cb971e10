// The sound device's thread run ahead of every ordinary thread where the
// system allows it without asking anyone: a busy machine then cannot hold
// it back long enough for the sound server to run dry.
#pragma once

// Realtime round-robin for the calling thread, at a priority below the
// sound servers' own (PulseAudio's 5, JACK's 10), where the system allows
// it (root, or a realtime limit such as the audio group's); false, and the
// thread as it was, elsewhere. Never waits.
bool TakeRealtimeForThisThread();
