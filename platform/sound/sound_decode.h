// Opening a sound file: its content decides the format. A sound of up to
// kKeepWholeSeconds is decoded whole into memory in the device format; a
// longer one plays from its file, with only its head decoded at load (see
// sound_stream.h). Independent of the handle table and of the voices, so
// that files can be loaded away from the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sound/sound_samples.h"
#include "platform/sound/sound_stream.h"

struct LoadedSound {
  SampleBuffer whole;               // a short sound's samples
  StreamedSound* stream = nullptr;  // or a long sound
};

// False, with nothing made, for a file the board does not play (see
// DetectSoundContent), one that fails to decode or holds no frame, a
// folder, a device, an unreadable or missing file. A relative path starts
// at the current directory. Needs the device's rate.
bool LoadSoundFile(const char* path, int deviceRate, LoadedSound* sound);
void FreeLoadedSound(LoadedSound* sound);
// The decoded sample bytes the sound keeps in memory while not playing.
std::size_t LoadedSoundBytes(const LoadedSound& sound);
