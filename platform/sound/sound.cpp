// The sound half of the platform layer: the outputs of the run and the
// operations on loaded sounds. Everything here runs on the main thread;
// the mixers run on the audio threads (or the outputs' clock), the
// streamer and the prefetch workers on threads of their own (see
// sound_output.h, sound_stream.h, sound_prefetch.h).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/common/timing_trace.h"
#include "platform/desktop/free_memory.h"
#include "platform/desktop/sound_files.h"
#include "platform/platform.h"
#include "platform/sound/sound_decode.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_output.h"
#include "platform/sound/sound_pipe.h"
#include "platform/sound/sound_prefetch.h"
#include "platform/sound/sound_stream.h"
#include "platform/sound/sound_survey.h"
#include "platform/sound/sound_table.h"
#include "platform/sound/sound_volume.h"

namespace {

// One instance holds everything for the run and outlasts each close, so CloseSoundDevice has to
// bring the fields back to a state from which the device can open again.
struct SoundSystem {
  bool open = false;
  bool stepped = false;  // no device: the caller mixes each buffer
  int rate = 0;
  std::uint16_t format = 0;
  int channels = 0;
  // Serial of the newest start, shared by both mixers, so no start on one can be taken for a start
  // on the other until the count wraps.
  std::uint32_t lastSerial = 0;
  SoundMixer mixer;
  SoundMixer cueMixer;  // previews
  SoundTable table;
  Streamer streamer;
  Prefetcher prefetcher;
};

// The wish only; OpenSoundDevice copies it into stepped. A change while the device is open has no
// effect until the next open.
bool steppedAsked = false;

// Never destroyed: a run that ends without closing the device (the kit
// failed to start, say) must not join or destroy running threads at exit.
SoundSystem& System() {
  static SoundSystem* system = new SoundSystem;
  return *system;
}

// The entry of a live handle while the device is open, or null.
SoundEntry* Find(int handle) {
  SoundSystem& system = System();
  return system.open ? FindSound(&system.table, handle) : nullptr;
}

std::uint32_t NextSerial(SoundSystem* system) {
  // Skips 0 when the count wraps, since a voice whose asked is 0 has been told to stop: after
  // 0xFFFFFFFF comes 1.
  if (++system->lastSerial == 0) ++system->lastSerial;
  return system->lastSerial;
}

SoundMixers Mixers(SoundSystem* system) {
  return {&system->mixer, &system->cueMixer};
}

// The gain a voice of the sound plays at.
float VoiceGain(const SoundEntry& entry) {
  // Volume and trim are kept apart and multiplied here, so SetSoundVolume and SetSoundGainDb can
  // each change one without losing the other.
  return entry.gain * entry.trim;
}

// Counts, on the survey thread, the device frames of a streamed sound whose
// file only estimates them, from a file of its own (the sound's may be
// closed while the count runs). Nothing happens once the sound is deleted.
void CountFramesLater(SoundEntry* entry, const char* path, int rate) {
  // Shared ownership lets the job carry the file along; it is closed and deleted when the last
  // copy of the job is gone, whether or not the job ran.
  auto file = std::shared_ptr<SoundFile>(new SoundFile, [](SoundFile* opened) {
    CloseSoundFile(opened);
    delete opened;
  });
  if (!OpenSoundFile(path, file.get())) return;
  // -1 stands for not counted yet, and GetSoundTimes keeps to the estimate as long as it reads
  // that.
  entry->counted = std::make_shared<std::atomic<std::int64_t>>(-1);
  // The job holds only a weak reference, and never the entry itself, which belongs to the main
  // thread. Deleting the sound drops the one lasting owner, and the job notices through expired().
  std::weak_ptr<std::atomic<std::int64_t>> result = entry->counted;
  const SoundContent content = entry->sound.stream->content;
  QueueSurveyJob([file, content, rate, result](const std::atomic<bool>& quit) {
    if (result.expired()) return;
    const std::int64_t frames = CountDeviceFrames(*file, content, rate, [&] {
      return quit.load(std::memory_order_relaxed) || result.expired();
    });
    // A negative count brings no result, so the estimate stays in use.
    if (frames < 0) return;
    // The lock keeps the counter alive during the store even if the sound is deleted at that
    // moment. If it is already gone, the count is dropped.
    if (auto counted = result.lock()) counted->store(frames, std::memory_order_release);
  });
}

int MillisecondsOf(std::int64_t frames, int rate) {
  if (frames < 0 || rate <= 0) return -1;
  // The product is formed in 64 bits and the result capped at the largest int. At 44100 frames a
  // second, 66150 frames give 1500 ms; a negative count gives -1, for unknown.
  return static_cast<int>(std::min<std::int64_t>(frames * 1000 / rate, 0x7FFFFFFF));
}

void EndPrefetch(SoundSystem* system) {
  // Returning early keeps this cheap for SoundFrameShown, which calls it each time.
  if (!PrefetchPending(system->prefetcher)) return;
  DropPrefetch(&system->prefetcher);
  // The workers' scratch memory goes back to the system.
  GiveBackFreeMemory();
}

}  // namespace

bool OpenSoundDevice() {
  SoundSystem& system = System();
  // Opening twice is allowed and changes nothing, not even when the stepped wish has changed in
  // between.
  if (system.open) return true;
  StartTimingTrace();
  if (steppedAsked) {
    // Without outputs there is no device to ask, so the rate is the fixed mixing rate.
    system.rate = kMixFrequency;
    system.format = kMixFormat;
    system.channels = kMixChannels;
  } else {
    // Without a device the sounds load and play on the outputs' clock
    // all the same, until one opens.
    StartSoundOutputs(&system.mixer, &system.cueMixer, &system.rate);
    system.format = kMixFormat;
    system.channels = kMixChannels;
  }
  system.stepped = steppedAsked;
  system.open = true;
  return true;
}

// The order matters. Prefetch and survey work end first, then the outputs, and only then are the
// sounds freed. The streamer stops after that, because RemoveAllSounds still uses it to take down
// streamed sounds.
void CloseSoundDevice() {
  SoundSystem& system = System();
  if (!system.open) return;
  EndPrefetch(&system);
  EndSurvey();
  // No callback runs once the device is closed, so none mixes a sound
  // while it is freed.
  if (!system.stepped) StopSoundOutputs();
  RemoveAllSounds(&system.table, Mixers(&system), &system.streamer);
  StopStreamer(&system.streamer);
  // The closing figures have to be written before StopTimingTrace, and read before the callback
  // counters are reset below.
  TraceEvent(TraceKind::kUnderruns, StreamUnderruns());
  TraceEvent(TraceKind::kCallbacks, system.mixer.callbacks, system.mixer.worstCallback);
  StopTimingTrace();
  // Leaves both mixers without voices from this run, so the next open starts afresh.
  ClearVoices(&system.mixer);
  ClearVoices(&system.cueMixer);
  system.mixer.callbacks = 0;
  system.mixer.worstCallback = 0;
  system.open = false;
  system.stepped = false;
}

bool QuerySoundDevice(int* rate, std::uint16_t* format, int* channels) {
  const SoundSystem& system = System();
  // When closed, the three outputs are left as they were, so the caller must look at the result
  // first.
  if (!system.open) return false;
  *rate = system.rate;
  *format = system.format;
  *channels = system.channels;
  return true;
}

void SoundFrameShown() {
  // Prefetched sounds not yet taken are dropped here; a later LoadSound of such a path reads the
  // file itself. The survey begins only after the prefetch has ended.
  EndPrefetch(&System());
  BeginSurvey();
}

std::size_t HeldSoundBytes() {
  return System().table.heldBytes;
}

bool PrefetchSoundFiles(const char* const* paths, int count) {
  SoundSystem& system = System();
  // An empty list is accepted even with a null pointer and does nothing; null with a positive
  // count is refused.
  if (!system.open || count < 0 || (paths == nullptr && count > 0)) return false;
  // Files are prepared for the device's rate, which is why the device must be open first.
  if (count > 0) StartPrefetch(&system.prefetcher, paths, count, system.rate);
  return true;
}

int LoadSound(const char* path, int playbackBuffers) {
  SoundSystem& system = System();
  if (!system.open || path == nullptr) return -1;
  LoadedSound sound;
  bool loaded = false;
  // A true result means the prefetch has dealt with this path, even if loading failed. In that
  // case loaded stays false and the file is not tried a second time.
  if (!TakePrefetched(&system.prefetcher, path, &loaded, &sound)) {
    loaded = LoadSoundFile(path, system.rate, &sound);
  }
  if (!loaded) return -1;
  const int handle =
      AddSound(&system.table, Mixers(&system), &system.streamer, &sound, playbackBuffers);
  SoundEntry* entry = handle != -1 ? FindSound(&system.table, handle) : nullptr;
  // Only streamed sounds whose length is an estimate need the count; for the others the length is
  // already known.
  if (entry != nullptr && entry->sound.stream != nullptr && !entry->sound.stream->lengthExact) {
    CountFramesLater(entry, path, system.rate);
  }
  return handle;
}

// Every start begins at the first frame, whatever fromStart says.
int StartSound(int sound, int playType, int fromStart) {
  (void)fromStart;
  SoundEntry* entry = Find(sound);
  if (entry == nullptr || (playType != kPlayOnce && playType != kPlayLoop)) return -1;
  SoundSystem& system = System();
  const std::size_t index = entry->nextVoice;
  const int voice = entry->voices[index];
  // Voices are used in turn, so overlapping starts don't cut each other off until all are in use.
  // With 3 voices the starts go to 0, 1, 2 and then 0 again, which replaces the oldest start.
  entry->nextVoice = (entry->nextVoice + 1) % entry->voices.size();
  const std::uint32_t serial = NextSerial(&system);
  const bool loop = playType == kPlayLoop;
  StreamedSound* streamed = entry->sound.stream;
  // Mixer voice and stream voice share the index within the entry, so each overlapping start has a
  // decoder position of its own.
  StreamVoice* stream = streamed != nullptr ? &streamed->voices[index] : nullptr;
  const bool tracing = TimingTraceOn();
  if (tracing) TraceEvent(TraceKind::kStart, serial, TraceClock());
  MixVoice& playing = VoiceAt(&system.mixer, voice);
  // A streamed sound starts from its head, already in memory, so the start needn't wait for the
  // streamer to decode.
  const SampleBuffer& samples = streamed != nullptr ? streamed->head : entry->sound.whole;
  VoiceCommand start;
  start.kind = VoiceCommand::kStart;
  start.voice = voice;
  start.samples = samples.samples;
  start.frames = static_cast<std::uint32_t>(samples.frames);
  start.stream = stream;
  start.serial = serial;
  start.gain = VoiceGain(*entry);
  start.loop = loop;
  start.reportStart = tracing;
  // The level is set along with the command's gain; later volume changes reach the playing voice
  // through level alone.
  playing.level.store(VoiceGain(*entry), std::memory_order_relaxed);
  // Kept on the main thread's side of the voice. GetSoundTimes compares it with shownSerial to
  // learn whether the audio thread has got to this start yet.
  playing.asked = serial;
  playing.askedLoop = loop;
  PostVoiceCommand(&system.mixer, start);
  if (stream != nullptr) {
    // The streamer gets the same serial as the mixer, so decoded data can be matched to this start
    // and not to an earlier one on the same voice.
    RequestStreamStart(stream, serial, loop);
    WakeStreamer(&system.streamer);
  }
  return 0;
}

int GetSoundState(int sound) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr) return -1;
  SoundMixer* mixer = &System().mixer;
  for (int voice : entry->voices) {
    // One playing voice is enough, so a sound started several times reports 1 until the last of
    // them has ended.
    if (VoicePlays(VoiceAt(mixer, voice))) return 1;
  }
  return 0;
}

// The audio thread ramps the voices out before its next mix and stops the
// decoder of a streamed one; for the board the sound has stopped at once.
int StopSound(int sound) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr) return -1;
  SoundMixer* mixer = &System().mixer;
  for (int voice : entry->voices) {
    // Takes effect for the main thread at once, before the audio thread reads the command.
    // NextSerial never hands out 0, so it can't match a real start.
    VoiceAt(mixer, voice).asked = 0;
    VoiceCommand stop;
    stop.kind = VoiceCommand::kStop;
    stop.voice = voice;
    PostVoiceCommand(mixer, stop);
  }
  return 0;
}

int FadeOutSound(int sound, int milliseconds) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr) return -1;
  // There is nothing to fade over, so this becomes a plain stop.
  if (milliseconds <= 0) return StopSound(sound);
  SoundSystem& system = System();
  // At least one frame, so a tiny fade at a low rate doesn't round to none. The product needs 64
  // bits: 60000 ms at 44100 is over 2.6 billion. 250 ms at that rate gives 11025 frames.
  const auto frames = static_cast<std::uint32_t>(
      std::max<std::int64_t>(1, std::int64_t{milliseconds} * system.rate / 1000));
  // Unlike StopSound this leaves asked alone; GetSoundTimes needs it to match shownSerial while it
  // reports the fade time left.
  for (int voice : entry->voices) {
    VoiceCommand fade;
    fade.kind = VoiceCommand::kFade;
    fade.voice = voice;
    fade.fadeFrames = frames;
    PostVoiceCommand(&system.mixer, fade);
  }
  return 0;
}

int SetSoundVolume(int level, int sound) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr) return -1;
  const float gain = GainForLevel(level);
  if (gain == entry->gain) return 0;
  entry->gain = gain;
  // No lock: a playing voice moves to the new level over its next block, a
  // stopped one takes the entry's gain when it starts.
  SoundMixer* mixer = &System().mixer;
  for (int voice : entry->voices) {
    VoiceAt(mixer, voice).level.store(VoiceGain(*entry), std::memory_order_relaxed);
  }
  // The preview voice lives in the other mixer and isn't in voices, so it needs its own update. A
  // negative index means the sound has none.
  if (entry->cueVoice >= 0) {
    VoiceAt(&System().cueMixer, entry->cueVoice)
        .level.store(VoiceGain(*entry), std::memory_order_relaxed);
  }
  return 0;
}

int SetSoundGainDb(int sound, double decibels) {
  SoundEntry* entry = Find(sound);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (entry == nullptr || !(decibels >= -100.0 && decibels <= 24.0)) return -1;
  // Decibels to an amplitude factor: 0 gives 1, 20 gives 10 and -20 gives 0.1.
  const auto trim = static_cast<float>(std::pow(10.0, decibels / 20.0));
  if (trim == entry->trim) return 0;
  entry->trim = trim;
  SoundMixer* mixer = &System().mixer;
  for (int voice : entry->voices) {
    VoiceAt(mixer, voice).level.store(VoiceGain(*entry), std::memory_order_relaxed);
  }
  if (entry->cueVoice >= 0) {
    VoiceAt(&System().cueMixer, entry->cueVoice)
        .level.store(VoiceGain(*entry), std::memory_order_relaxed);
  }
  return 0;
}

int GetSoundTimes(int sound, SoundTimes* times) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr || times == nullptr) return -1;
  const SoundSystem& system = System();
  const StreamedSound* stream = entry->sound.stream;
  std::int64_t length = static_cast<std::int64_t>(entry->sound.whole.frames);
  bool exact = true;
  if (stream != nullptr) {
    length = stream->lengthFrames;
    exact = stream->lengthExact;
    // The acquire pairs with the release store in CountFramesLater. Until a count of 0 or more
    // arrives, the stream's own length and exactness stand.
    const std::int64_t counted =
        entry->counted != nullptr ? entry->counted->load(std::memory_order_acquire) : -1;
    if (counted >= 0) {
      length = counted;
      exact = true;
    }
  }
  *times = SoundTimes{MillisecondsOf(length, system.rate), exact ? 1 : 0, 0, 0, 0, -1};
  // The start shown is the latest one still playing.
  const MixVoice* latest = nullptr;
  for (int index : entry->voices) {
    const MixVoice& voice = VoiceAt(const_cast<SoundMixer*>(&system.mixer), index);
    if (!VoicePlays(voice)) continue;
    // Serials are compared by unsigned difference, so the order survives the wrap: 2 - 0xFFFFFFFE
    // is 4, which makes 2 the later start.
    if (latest == nullptr || voice.asked - latest->asked < 0x80000000u) latest = &voice;
  }
  if (latest == nullptr) return 0;
  times->playing = 1;
  times->looping = latest->askedLoop ? 1 : 0;
  // The audio thread hasn't shown this start yet, so its frame count would belong to an earlier
  // one. Playing and looping are already filled in; the position keeps its initial value.
  if (latest->shownSerial.load(std::memory_order_acquire) != latest->asked) return 0;
  std::int64_t frames =
      static_cast<std::int64_t>(latest->shownFrames.load(std::memory_order_relaxed));
  // A streamed voice counts all its passes.
  if (stream != nullptr && latest->askedLoop && length > 0) frames %= length;
  // An estimated length can be shorter than what has played, so the position is held at the length
  // reported.
  if (length >= 0) frames = std::min(frames, length);
  times->positionMs = MillisecondsOf(frames, system.rate);
  const std::uint32_t fadeLeft = latest->shownFadeLeft.load(std::memory_order_relaxed);
  if (fadeLeft > 0) times->fadeLeftMs = MillisecondsOf(fadeLeft, system.rate);
  return 0;
}

int DeleteSound(int sound) {
  // The handle is checked here so that an unknown or already deleted one gives -1 and touches
  // neither mixer.
  if (Find(sound) == nullptr) return -1;
  SoundSystem& system = System();
  RemoveSound(&system.table, Mixers(&system), &system.streamer, sound);
  return 0;
}

int DeleteAllSounds() {
  SoundSystem& system = System();
  if (!system.open) return -1;
  // Ends every handle but leaves the device open, so new sounds can be loaded straight away.
  RemoveAllSounds(&system.table, Mixers(&system), &system.streamer);
  return 0;
}

void SetSoundDeviceStepped(bool stepped) {
  steppedAsked = stepped;
}

bool MixSoundDevice(std::int16_t* out, int frames) {
  SoundSystem& system = System();
  // Refused unless stepped: otherwise the outputs drive this mixer themselves, and a second caller
  // would use up frames meant for them.
  if (!system.open || !system.stepped || frames < 0) return false;
  MixSoundInto(&system.mixer, out, frames);
  return true;
}

// Asks, without waiting, whether each streamed voice can supply the given frames. Sounds held
// whole are passed over, and with no streamed sound the answer is true.
bool SoundStreamsReady(int frames) {
  for (const SoundEntry& entry : System().table.entries) {
    const StreamedSound* stream = entry.used ? entry.sound.stream : nullptr;
    if (stream == nullptr) continue;
    for (int i = 0; i < stream->voiceCount; ++i) {
      if (!StreamVoiceReady(&stream->voices[i], frames)) return false;
    }
  }
  return true;
}

// A preview plays on the sound's cue voice, from the start, once.
int StartSoundPreview(int sound) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr || entry->cueVoice < 0) return -1;
  SoundSystem& system = System();
  StreamedSound* streamed = entry->sound.stream;
  // The preview's stream voice comes right after the ordinary ones: with 4 playback voices,
  // numbered 0 to 3, it is number 4.
  StreamVoice* stream = streamed != nullptr ? &streamed->voices[entry->voices.size()] : nullptr;
  const SampleBuffer& samples = streamed != nullptr ? streamed->head : entry->sound.whole;
  const std::uint32_t serial = NextSerial(&system);
  MixVoice& playing = VoiceAt(&system.cueMixer, entry->cueVoice);
  VoiceCommand start;
  start.kind = VoiceCommand::kStart;
  start.voice = entry->cueVoice;
  start.samples = samples.samples;
  start.frames = static_cast<std::uint32_t>(samples.frames);
  start.stream = stream;
  // Loop and reportStart keep their defaults, unlike in StartSound, and the stream request below
  // is made without looping to match.
  start.serial = serial;
  start.gain = VoiceGain(*entry);
  playing.level.store(VoiceGain(*entry), std::memory_order_relaxed);
  playing.asked = serial;
  PostVoiceCommand(&system.cueMixer, start);
  if (stream != nullptr) {
    RequestStreamStart(stream, serial, false);
    WakeStreamer(&system.streamer);
  }
  return 0;
}

int StopSoundPreview(int sound) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr || entry->cueVoice < 0) return -1;
  SoundMixer* cue = &System().cueMixer;
  // Only the cue voice is stopped; starts of the same sound on the main mixer play on.
  VoiceAt(cue, entry->cueVoice).asked = 0;
  VoiceCommand stop;
  stop.kind = VoiceCommand::kStop;
  stop.voice = entry->cueVoice;
  PostVoiceCommand(cue, stop);
  return 0;
}

int GetSoundPreviewState(int sound) {
  SoundEntry* entry = Find(sound);
  if (entry == nullptr || entry->cueVoice < 0) return -1;
  return VoicePlays(VoiceAt(&System().cueMixer, entry->cueVoice)) ? 1 : 0;
}

int StopAllSoundPreviews() {
  SoundSystem& system = System();
  if (!system.open) return -1;
  for (std::size_t i = 0; i < system.table.entries.size(); ++i) {
    const SoundEntry& entry = system.table.entries[i];
    // Unused slots and sounds without a cue voice are passed over, and a stop is posted only where
    // a preview still plays.
    if (entry.used && entry.cueVoice >= 0 &&
        VoicePlays(VoiceAt(&system.cueMixer, entry.cueVoice))) {
      VoiceAt(&system.cueMixer, entry.cueVoice).asked = 0;
      VoiceCommand stop;
      stop.kind = VoiceCommand::kStop;
      stop.voice = entry.cueVoice;
      PostVoiceCommand(&system.cueMixer, stop);
    }
  }
  return 0;
}

namespace {

int CopyName(const std::string& text, char* name, int size) {
  if (name == nullptr || size <= 0) return -1;
  // One byte is kept back for the terminator. With a size of 8, an eight-letter name is cut to
  // seven letters and the result is -1, though name still holds a valid string.
  const std::size_t length = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(name, text.data(), length);
  name[length] = '\0';
  return length == text.size() ? 0 : -1;
}

}  // namespace

int CountSoundOutputs() {
  return static_cast<int>(ListSoundOutputs().size());
}

int GetSoundOutputName(int index, char* name, int size) {
  // The list is fetched anew on each call, so an index taken from an earlier count can be out of
  // range or name another output if devices came or went.
  const std::vector<std::string> names = ListSoundOutputs();
  if (index < 0 || index >= static_cast<int>(names.size())) return -1;
  return CopyName(names[static_cast<std::size_t>(index)], name, size);
}

int SetSoundOutput(int output, const char* name) {
  if ((output != kSoundOutputMain && output != kSoundOutputCue) || name == nullptr) return -1;
  // Needs no open device: the choice is kept apart from SoundSystem, and GetSoundOutputState reads
  // it back even while closed.
  ChooseSoundOutput(output == kSoundOutputMain ? kMainOutput : kCueOutput, name);
  return 0;
}

int GetSoundOutputState(int output, char* device, int size, int* fallback) {
  if (output != kSoundOutputMain && output != kSoundOutputCue) return -1;
  const SoundSystem& system = System();
  OutputReport report;
  // Three cases: real outputs report for themselves, a caller-mixed device is described here, and
  // a closed one is silent, or off for a cue with no output chosen. Closing clears stepped, so the
  // second case implies an open device.
  if (system.open && !system.stepped) {
    report = ReportSoundOutput(output == kSoundOutputMain ? kMainOutput : kCueOutput);
  } else if (system.stepped) {
    // Mixed by the caller: the main output plays, the cue as chosen.
    const bool cue = output == kSoundOutputCue;
    const std::string chosen = ChosenSoundOutput(kCueOutput);
    report.status = cue && chosen.empty() ? OutputStatus::kOff : OutputStatus::kPlaying;
    report.device = cue ? chosen : "";
  } else {
    report.status = output == kSoundOutputCue && ChosenSoundOutput(kCueOutput).empty()
                        ? OutputStatus::kOff
                        : OutputStatus::kSilent;
  }
  // A name that doesn't fit is cut without failing the call; the state is still returned. Both
  // device and fallback may be null when not wanted.
  if (device != nullptr && size > 0) CopyName(report.device, device, size);
  if (fallback != nullptr) *fallback = report.fallback ? 1 : 0;
  switch (report.status) {
    case OutputStatus::kPlaying:
      return kOutputPlaying;
    case OutputStatus::kSilent:
      return kOutputSilent;
    case OutputStatus::kOff:
      break;
  }
  return kOutputOff;
}

bool MixSoundCueDevice(std::int16_t* out, int frames) {
  SoundSystem& system = System();
  if (!system.open || !system.stepped || frames < 0) return false;
  // Advances the cue mixer only. A caller that steps the sound has to call this as well as
  // MixSoundDevice, or previews stand still.
  MixSoundInto(&system.cueMixer, out, frames);
  return true;
}
