// A sound source converted to the device's format (16-bit stereo at the
// device's rate) by a SoundConverter. The source is always read in the same
// pieces, so two pipes over one file give the same frames however their
// callers ask for them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sound/sound_convert.h"
#include "platform/sound/sound_source.h"

struct SoundPipe {
  SoundSource source;
  SoundConverter converter;
  std::vector<float> piece;  // one read of the source
  bool sourceEnded = false;
  bool open = false;
};

bool OpenSoundPipe(const SoundFile& file, const SoundContent& content, int deviceRate,
                   SoundPipe* pipe);
// Up to frames device frames into out; fewer only at the end of the sound.
int PullSoundFrames(SoundPipe* pipe, std::int16_t* out, int frames);
void CloseSoundPipe(SoundPipe* pipe);

// The device frames a pipe will give, as far as the source knows its length;
// -1 when it does not.
std::int64_t ExpectedDeviceFrames(const SoundPipe& pipe, int deviceRate);

// The device frames a pipe over the file would give, counted by reading the
// source to its end in the pipe's own pieces without converting it (n
// frames at rate r convert to ceil(n * device rate / r)). -1 when the file
// cannot be read as content, or when stop says so between two pieces.
std::int64_t CountDeviceFrames(const SoundFile& file, const SoundContent& content, int deviceRate,
                               const std::function<bool()>& stop);
