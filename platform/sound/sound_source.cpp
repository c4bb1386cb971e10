/*
 * Lets libsndfile read an open file through callbacks on a FileCursor, and accepts the result only
 * when container, encoding, channels and rate all pass. The library keeps a pointer to the cursor
 * inside the SoundSource, so an open source must stay at its address: it cannot be copied or moved
 * elsewhere and read there. Closing goes through the library first and resets the source after.
 */
#include "platform/sound/sound_source.h"

#include <sndfile.h>
#include <stdio.h>

namespace {

// The library hands back the pointer given to sf_open_virtual, which is the source's cursor.
FileCursor* CursorOf(void* userData) {
  return static_cast<FileCursor*>(userData);
}

sf_count_t Length(void* cursor) {
  return CursorOf(cursor)->size;
}

sf_count_t Seek(sf_count_t offset, int whence, void* cursor) {
  return SeekCursor(CursorOf(cursor), offset, whence);
}

sf_count_t Read(void* out, sf_count_t bytes, void* cursor) {
  // A negative count would become a huge one when cast to size_t.
  if (bytes <= 0) return 0;
  return static_cast<sf_count_t>(ReadCursor(CursorOf(cursor), out, static_cast<size_t>(bytes)));
}

sf_count_t Tell(void* cursor) {
  return CursorOf(cursor)->position;
}

// Read only: the library never writes through it.
SF_VIRTUAL_IO kFileIo = {Length, Seek, Read, nullptr, Tell};

// Whether the library read the file as the format the content check found,
// in one of the encodings the board plays.
bool IsAcceptedEncoding(SoundFormat format, int libraryFormat) {
  // The library packs both into one number: 0x010002 is container 0x010000 (WAV) with encoding
  // 0x0002 (16-bit PCM).
  const int container = libraryFormat & SF_FORMAT_TYPEMASK;
  const int encoding = libraryFormat & SF_FORMAT_SUBMASK;
  switch (format) {
    case SoundFormat::kWave:
      // WAVEX is a WAVE file with the extensible header, which the library reports as a container
      // of its own.
      if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX) return false;
      switch (encoding) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_MS_ADPCM:
        case SF_FORMAT_IMA_ADPCM:
          return true;
        default:
          return false;
      }
    case SoundFormat::kOggVorbis:
      return container == SF_FORMAT_OGG && encoding == SF_FORMAT_VORBIS;
    case SoundFormat::kOggOpus:
      return container == SF_FORMAT_OGG && encoding == SF_FORMAT_OPUS;
    case SoundFormat::kMp3:
      return container == SF_FORMAT_MPEG && encoding == SF_FORMAT_MPEG_LAYER_III;
    case SoundFormat::kUnknown:
      break;
  }
  return false;
}

// Folds the library's finer positions into the speakers the downmix knows: the front left and left
// of center both count as left, and likewise on the right. Positions without a match, such as the
// top speakers, become kOther.
Speaker SpeakerOf(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_MONO:
      return Speaker::kMono;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
      return Speaker::kLeft;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
      return Speaker::kRight;
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
      return Speaker::kCenter;
    case SF_CHANNEL_MAP_LFE:
      return Speaker::kLfe;
    case SF_CHANNEL_MAP_REAR_LEFT:
      return Speaker::kBackLeft;
    case SF_CHANNEL_MAP_REAR_RIGHT:
      return Speaker::kBackRight;
    case SF_CHANNEL_MAP_REAR_CENTER:
      return Speaker::kBackCenter;
    case SF_CHANNEL_MAP_SIDE_LEFT:
      return Speaker::kSideLeft;
    case SF_CHANNEL_MAP_SIDE_RIGHT:
      return Speaker::kSideRight;
    default:
      return Speaker::kOther;
  }
}

// The speakers the file names (a WAVE_FORMAT_EXTENSIBLE channel mask, say),
// or the format's usual order.
SpeakerLayout SpeakersOf(SNDFILE* file, SoundFormat format, int channels) {
  // Room for the largest accepted count: the caller must have checked channels against
  // kMaxSourceChannels, or the library would write past the end. The size passed with it has to be
  // one int per channel, so 24 bytes for six.
  int positions[kMaxSourceChannels] = {};
  if (sf_command(file, SFC_GET_CHANNEL_MAP_INFO, positions,
                 static_cast<int>(sizeof(int)) * channels) == SF_TRUE) {
    // Entries past the file's channels keep the values of a default SourceSpec.
    SpeakerLayout layout = WaveSpeakerOrder(0);
    for (int c = 0; c < channels; ++c) layout[c] = SpeakerOf(positions[c]);
    return layout;
  }
  // Opus uses the Vorbis channel order, which differs from that of WAVE: three channels are left,
  // center, right in Vorbis but left, right, center in WAVE.
  const bool ogg = format == SoundFormat::kOggVorbis || format == SoundFormat::kOggOpus;
  return ogg ? VorbisSpeakerOrder(channels) : WaveSpeakerOrder(channels);
}

}  // namespace

bool OpenSoundSource(const SoundFile& soundFile, const SoundContent& content, SoundSource* source) {
  *source = SoundSource{};
  const SoundFormat format = content.format;
  if (format == SoundFormat::kUnknown || soundFile.handle < 0 || soundFile.size <= 0 ||
      content.start < 0) {
    return false;
  }
  source->format = format;
  // An MP3 is shown its frames alone, from where the content check found
  // the first one after its tags.
  source->cursor = MakeFileCursorFrom(soundFile, content.start);
  // The library wants the format field zero when it opens a file for reading, unless the data is
  // headerless.
  SF_INFO info = {};
  SNDFILE* file = sf_open_virtual(&kFileIo, SFM_READ, &info, &source->cursor);
  if (file == nullptr) {
    *source = SoundSource{};
    return false;
  }
  if (!IsAcceptedEncoding(format, info.format) || info.channels < 1 ||
      info.channels > kMaxSourceChannels || info.samplerate <= 0) {
    // Closed directly, as source->file is not set yet, and before the reset wipes the cursor the
    // library still points to.
    sf_close(file);
    *source = SoundSource{};
    return false;
  }
  // Integers to floats at 1.0 for full scale; floats as the file holds them.
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  source->file = file;
  source->spec.channels = info.channels;
  source->spec.rate = info.samplerate;
  source->spec.speakers = SpeakersOf(file, format, info.channels);
  // The library gives SF_COUNT_MAX for a length it cannot tell; that becomes -1, which
  // ExpectedDeviceFrames passes on.
  source->totalFrames = info.frames >= 0 && info.frames < SF_COUNT_MAX ? info.frames : -1;
  return true;
}

// Counts in frames, not floats: out must hold frames * channels, so 2048 frames of six channels
// need 12288 floats. An error gives 0 like the end does, so a pipe simply ends there.
int ReadSoundSource(SoundSource* source, float* out, int frames) {
  if (source->file == nullptr || frames <= 0) return 0;
  const sf_count_t got = sf_readf_float(static_cast<SNDFILE*>(source->file), out, frames);
  return got > 0 ? static_cast<int>(got) : 0;
}

void CloseSoundSource(SoundSource* source) {
  // The reset below clears the handle, so closing twice, or closing a source that failed to open,
  // does nothing here.
  if (source->file != nullptr) sf_close(static_cast<SNDFILE*>(source->file));
  *source = SoundSource{};
}
