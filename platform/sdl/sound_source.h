// Reading the samples of a sound file a piece at a time, in the file's own
// rate and channels: RIFF WAVE from the file, Ogg Vorbis through
// libvorbisfile, Ogg Opus through opusfile, MP3 through libmpg123. One
// source is used by one thread at a time; sources of the same or of other
// files may be read on several threads at once.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/sound_file_cursor.h"
#include "platform/sdl/sound_format.h"

struct SourceSpec {
  SDL_AudioFormat format = AUDIO_S16SYS;  // U8, S16LSB, S32LSB or F32LSB
  int channels = 0;                       // 1 to 8
  int rate = 0;
};

int SourceFrameBytes(const SourceSpec& spec);

struct WaveSamples {
  std::int64_t end = 0;  // file offset just past the last whole frame
  int file_frame_bytes = 0;
  int widen = 0;  // 24: 3-byte integers to 4; 64: doubles to floats
};

// An ADPCM WAV's layout, from its "fmt " chunk.
struct AdpcmFormat {
  std::uint32_t tag = 0;  // 0x0002 MS-ADPCM, 0x0011 IMA-ADPCM
  int channels = 0;
  int rate = 0;
  int block_align = 0;
  int samples_per_block = 0;
  std::vector<std::int16_t> coefficients;  // MS-ADPCM: the predictor pairs
};

struct SoundSource {
  SoundFormat format = SoundFormat::kUnknown;
  FileCursor cursor;
  SourceSpec spec;
  std::int64_t total_frames = -1;  // at spec.rate; -1 when not known
  bool compressed_wave = false;    // short ADPCM: decoded whole by SDL when opened
  bool adpcm_blocks = false;       // long ADPCM: decoded a block at a time
  void* decoder = nullptr;         // the library's handle, SDL's ADPCM decode or ours
  std::uint32_t decoded_bytes = 0;
  std::uint32_t decoded_read = 0;
  WaveSamples wave;
  int link = -1;  // Vorbis: the chained stream being read
};

// Opens a file whose content DetectSoundFormat found to be format. The
// descriptor stays the caller's and must outlive the source.
bool OpenSoundSource(int fd, std::int64_t file_size, SoundFormat format, SoundSource* source);
// Up to frames frames in source->spec into out; fewer only at the end, 0
// past it or on a read or decode error.
int ReadSoundSource(SoundSource* source, void* out, int frames);
void CloseSoundSource(SoundSource* source);

// Each format's half of the above, in sound_source_<format>.cpp.
bool OpenWaveSource(SoundSource* source);
int ReadWaveSource(SoundSource* source, void* out, int frames);
void CloseWaveSource(SoundSource* source);
// Long ADPCM WAV, in sound_source_adpcm.cpp. The samples each block holds
// for this layout, 0 when it cannot be one.
int AdpcmSamplesPerBlock(std::uint32_t tag, int channels, int block_align);
bool OpenAdpcmBlocks(SoundSource* source, const AdpcmFormat& format, std::int64_t data_begin,
                     std::int64_t data_bytes);
int ReadAdpcmBlocks(SoundSource* source, void* out, int frames);
void CloseAdpcmBlocks(SoundSource* source);
bool OpenVorbisSource(SoundSource* source);
int ReadVorbisSource(SoundSource* source, void* out, int frames);
void CloseVorbisSource(SoundSource* source);
bool OpenOpusSource(SoundSource* source);
int ReadOpusSource(SoundSource* source, void* out, int frames);
void CloseOpusSource(SoundSource* source);
bool OpenMp3Source(SoundSource* source);
int ReadMp3Source(SoundSource* source, void* out, int frames);
void CloseMp3Source(SoundSource* source);
// Once per process, on one thread, before any MP3 source opens.
void StartMp3Decoding();
