/*
 * Routes each open, read and close to the functions for the source's format. Opening sets the
 * format and cursor first, because the format's own open reads through them, then checks the spec
 * it filled in. A failed or closed source goes back to kUnknown, for which reading gives 0 frames
 * and closing again does no harm.
 */
#include "platform/sdl/sound_source.h"

int SourceFrameBytes(const SourceSpec& spec) {
  // 16-bit stereo gives 2 * (16 / 8) = 4 bytes.
  return spec.channels * static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8);
}

bool OpenSoundSource(int fd, std::int64_t file_size, SoundFormat format, SoundSource* source) {
  *source = SoundSource{};
  source->format = format;
  // The MP3, Opus and Vorbis decoders keep the address of this cursor, so an open source must stay
  // where it is in memory.
  source->cursor = MakeFileCursor(fd, file_size);
  bool opened = false;
  switch (format) {
    case SoundFormat::kWave:
      opened = OpenWaveSource(source);
      break;
    case SoundFormat::kOggVorbis:
      opened = OpenVorbisSource(source);
      break;
    case SoundFormat::kOggOpus:
      opened = OpenOpusSource(source);
      break;
    case SoundFormat::kMp3:
      opened = OpenMp3Source(source);
      break;
    case SoundFormat::kUnknown:
      break;
  }
  const bool usable =
      opened && source->spec.channels >= 1 && source->spec.channels <= 8 && source->spec.rate > 0;
  // Only a source that did open has a decoder to release, here because its channels or rate are
  // out of range.
  if (opened && !usable) CloseSoundSource(source);
  if (!usable) *source = SoundSource{};
  return usable;
}

int ReadSoundSource(SoundSource* source, void* out, int frames) {
  if (frames <= 0) return 0;
  switch (source->format) {
    case SoundFormat::kWave:
      return ReadWaveSource(source, out, frames);
    case SoundFormat::kOggVorbis:
      return ReadVorbisSource(source, out, frames);
    case SoundFormat::kOggOpus:
      return ReadOpusSource(source, out, frames);
    case SoundFormat::kMp3:
      return ReadMp3Source(source, out, frames);
    case SoundFormat::kUnknown:
      break;
  }
  return 0;
}

void CloseSoundSource(SoundSource* source) {
  switch (source->format) {
    case SoundFormat::kWave:
      CloseWaveSource(source);
      break;
    case SoundFormat::kOggVorbis:
      CloseVorbisSource(source);
      break;
    case SoundFormat::kOggOpus:
      CloseOpusSource(source);
      break;
    case SoundFormat::kMp3:
      CloseMp3Source(source);
      break;
    case SoundFormat::kUnknown:
      break;
  }
  *source = SoundSource{};
}
