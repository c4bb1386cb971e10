// Reading the samples of a sound file a piece at a time, in the file's own
// rate and channels, as floats: every accepted format (RIFF WAVE PCM,
// float, MS-ADPCM and IMA-ADPCM, Ogg Vorbis, Ogg Opus, MP3) through
// libsndfile, over the open file. Only a file whose content
// DetectSoundContent accepted is opened, and only when the library reads it
// as that same format. One source is used by one thread at a time; sources
// of the same or of other files may be read on several threads at once.
#pragma once

#include <cstdint>

#include "platform/sound/sound_downmix.h"
#include "platform/sound/sound_file_cursor.h"
#include "platform/sound/sound_format.h"

struct SourceSpec {
  int channels = 0;  // 1 to kMaxSourceChannels
  int rate = 0;
  SpeakerLayout speakers = WaveSpeakerOrder(0);  // the first channels ones
};

struct SoundSource {
  SoundFormat format = SoundFormat::kUnknown;
  FileCursor cursor;
  SourceSpec spec;
  std::int64_t totalFrames = -1;  // at spec.rate, as the file tells; -1 when not known
  void* file = nullptr;           // the library's handle
};

// Opens a file whose content DetectSoundContent found to be content, as
// it found it when the file was loaded (the content is not checked again
// for each source). The file stays the caller's and must outlive the source.
bool OpenSoundSource(const SoundFile& file, const SoundContent& content, SoundSource* source);
// Up to frames frames of spec.channels floats (full scale at 1.0) into out;
// fewer only at the end, 0 past it or on a read or decode error.
int ReadSoundSource(SoundSource* source, float* out, int frames);
void CloseSoundSource(SoundSource* source);
