#include "platform/sound/sound_stream.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_output.h"

namespace {

constexpr std::size_t kRingBytes = std::size_t{kRingFrames} * kMixChannels * sizeof(std::int16_t);
// How often the decode thread tops the rings up while any voice plays.
constexpr auto kTopUpPeriod = std::chrono::milliseconds(20);

std::atomic<std::uint64_t> underruns{0};

void ReleaseRingPages(StreamVoice* voice) {
  if (!voice->pagesUsed) return;
  DiscardSoundMemory(voice->ring, kRingBytes);
  voice->pagesUsed = false;
}

bool OpenPipe(StreamedSound* sound, StreamVoice* voice) {
  return OpenSoundPipe(sound->file, sound->content, sound->deviceRate, &voice->pipe);
}

// A new start: the voice's own decoder, past the frames the head holds.
// The ring serves as scratch, since nobody reads it meanwhile.
bool OpenPastHead(StreamedSound* sound, StreamVoice* voice) {
  if (!OpenPipe(sound, voice)) return false;
  voice->pagesUsed = true;
  std::size_t skipped = 0;
  while (skipped < sound->head.frames) {
    const int step =
        static_cast<int>(std::min<std::size_t>(sound->head.frames - skipped, kRingFrames));
    const int got = PullSoundFrames(&voice->pipe, voice->ring, step);
    skipped += static_cast<std::size_t>(got);
    if (got < step) return false;
  }
  return true;
}

void BeginStart(StreamedSound* sound, StreamVoice* voice, std::uint32_t wanted) {
  voice->serial.store(0, std::memory_order_release);
  CloseSoundPipe(&voice->pipe);
  voice->loop = voice->wantedLoop.load(std::memory_order_acquire);
  // The new start's frames begin past everything the last one had: a mix
  // of the last start still under way fails to move read from a value it
  // peeked before, and the counters never run backwards.
  const std::uint64_t first = std::max(voice->written.load(std::memory_order_relaxed),
                                       voice->read.load(std::memory_order_acquire)) +
                              1;
  voice->written.store(first, std::memory_order_relaxed);
  voice->read.store(first, std::memory_order_release);
  voice->passStart = first;
  voice->serving = wanted;
  const bool more = OpenPastHead(sound, voice);
  if (!more) CloseSoundPipe(&voice->pipe);
  voice->ended.store(!more, std::memory_order_relaxed);
  voice->serial.store(wanted, std::memory_order_release);
}

// Decodes up to one chunk behind the frames already written.
void DecodeChunk(StreamedSound* sound, StreamVoice* voice, int frames) {
  const std::uint64_t written = voice->written.load(std::memory_order_relaxed);
  const std::uint32_t index = static_cast<std::uint32_t>(written % kRingFrames);
  const int first = static_cast<int>(std::min<std::uint32_t>(frames, kRingFrames - index));
  int got = PullSoundFrames(&voice->pipe, voice->ring + std::size_t{index} * kMixChannels, first);
  if (got == first && first < frames)
    got += PullSoundFrames(&voice->pipe, voice->ring, frames - first);
  voice->pagesUsed = true;
  voice->written.store(written + static_cast<std::uint64_t>(got), std::memory_order_release);
  if (got == frames) return;
  // The end of the file: a loop goes on from the start, otherwise the
  // frames written are the last. A pass that gave no frames at all meets a
  // file that holds none any more (cut or rewritten since it was loaded):
  // opening it again would give nothing either, so the voice ends there.
  CloseSoundPipe(&voice->pipe);
  const std::uint64_t end = written + static_cast<std::uint64_t>(got);
  if (voice->loop && end > voice->passStart && OpenPipe(sound, voice)) {
    voice->passStart = end;
    return;
  }
  voice->ended.store(true, std::memory_order_release);
}

// Takes what the main thread handed over since the last pass: new sounds
// onto the list, removed ones off it and freed.
void TakeHandedOver(Streamer* streamer) {
  std::vector<StreamedSound*> added;
  std::vector<StreamedSound*> removed;
  {
    std::lock_guard<std::mutex> hold(streamer->lock);
    added.swap(streamer->added);
    removed.swap(streamer->removed);
  }
  streamer->sounds.insert(streamer->sounds.end(), added.begin(), added.end());
  for (StreamedSound* sound : removed) {
    auto found = std::find(streamer->sounds.begin(), streamer->sounds.end(), sound);
    if (found != streamer->sounds.end()) streamer->sounds.erase(found);
    FreeStreamedSound(sound);
  }
}

#ifdef ZARBELLE_BENCH_HOOKS
// The benchmarks' stall: with ZARBELLE_BENCH_DECODE_STALL=<ms>/<every ms>
// the decode thread stops for that long before a pass, once every so
// often, as a thread the system did not run would. Built only into the
// benchmarks' build (ZARBELLE_BENCH), never into the program.
struct BenchStall {
  std::chrono::milliseconds length{0};
  std::chrono::milliseconds every{0};
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

BenchStall ReadBenchStall() {
  BenchStall stall;
  const char* text = std::getenv("ZARBELLE_BENCH_DECODE_STALL");
  long length = 0;
  long every = 0;
  if (text != nullptr && std::sscanf(text, "%ld/%ld", &length, &every) == 2 && length > 0 &&
      every > 0) {
    stall.length = std::chrono::milliseconds(length);
    stall.every = std::chrono::milliseconds(every);
  }
  return stall;
}

void MaybeStall(BenchStall* stall) {
  if (stall->length.count() == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - stall->last < stall->every) return;
  std::this_thread::sleep_for(stall->length);
  stall->last = std::chrono::steady_clock::now();
}
#endif

void RunStreamer(Streamer* streamer) {
  // Decoding falls behind only when the thread is not run: ahead of
  // ordinary threads where the system lets an unprivileged program say so.
  RaiseDecodeThreadPriority();
#ifdef ZARBELLE_BENCH_HOOKS
  BenchStall stall = ReadBenchStall();
#endif
  for (;;) {
#ifdef ZARBELLE_BENCH_HOOKS
    MaybeStall(&stall);
#endif
    TakeHandedOver(streamer);
    bool busy = false;
    bool playing = false;
    for (StreamedSound* sound : streamer->sounds) {
      for (int i = 0; i < sound->voiceCount; ++i) {
        StreamVoice* voice = &sound->voices[i];
        busy = ServiceStreamVoice(sound, voice) || busy;
        const bool ended = voice->ended.load(std::memory_order_relaxed);
        playing = playing || (voice->serving != 0 && (!ended || voice->pagesUsed));
      }
    }
    std::unique_lock<std::mutex> wait(streamer->lock);
    const bool handed = !streamer->added.empty() || !streamer->removed.empty();
    if (!busy && !handed && !streamer->woken && !streamer->quit) {
      if (playing) {
        streamer->wake.wait_for(wait, kTopUpPeriod);
      } else {
        streamer->wake.wait(wait, [&] { return streamer->woken || streamer->quit; });
      }
    }
    streamer->woken = false;
    if (streamer->quit) return;
  }
}

}  // namespace

StreamedSound* MakeStreamedSound(SoundFile* file, const SoundContent& content, int deviceRate,
                                 SampleBuffer* head) {
  auto* sound = new (std::nothrow) StreamedSound;
  if (sound == nullptr) {
    CloseSoundFile(file);
    FreeSampleBuffer(head);
    return nullptr;
  }
  sound->file = *file;
  *file = SoundFile{};
  sound->content = content;
  sound->deviceRate = deviceRate;
  sound->head = *head;
  *head = SampleBuffer{};
  return sound;
}

bool AddStreamVoices(StreamedSound* sound, int count) {
  sound->voices = new (std::nothrow) StreamVoice[count];
  if (sound->voices == nullptr) return false;
  sound->voiceCount = count;
  for (int i = 0; i < count; ++i) {
    void* ring = ReserveSoundMemory(kRingBytes);
    if (ring == nullptr) return false;
    sound->voices[i].ring = static_cast<std::int16_t*>(ring);
  }
  return true;
}

void FreeStreamedSound(StreamedSound* sound) {
  if (sound == nullptr) return;
  for (int i = 0; i < sound->voiceCount; ++i) {
    StreamVoice& voice = sound->voices[i];
    CloseSoundPipe(&voice.pipe);
    ReleaseSoundMemory(voice.ring, kRingBytes);
  }
  delete[] sound->voices;
  FreeSampleBuffer(&sound->head);
  CloseSoundFile(&sound->file);
  delete sound;
}

void RequestStreamStart(StreamVoice* voice, std::uint32_t serial, bool loop) {
  voice->wantedLoop.store(loop, std::memory_order_relaxed);
  voice->wanted.store(serial, std::memory_order_release);
}

void RequestStreamStop(StreamVoice* voice) {
  voice->wanted.store(0, std::memory_order_release);
}

void EndStreamStart(StreamVoice* voice, std::uint32_t serial) {
  voice->wanted.compare_exchange_strong(serial, 0, std::memory_order_acq_rel);
}

bool ServiceStreamVoice(StreamedSound* sound, StreamVoice* voice) {
  const std::uint32_t wanted = voice->wanted.load(std::memory_order_acquire);
  if (wanted == 0) {
    if (voice->serving == 0 && !voice->pagesUsed) return false;
    voice->serial.store(0, std::memory_order_release);
    voice->serving = 0;
    CloseSoundPipe(&voice->pipe);
    ReleaseRingPages(voice);
    return false;
  }
  if (wanted != voice->serving) {
    BeginStart(sound, voice, wanted);
    return true;
  }
  const std::uint64_t written = voice->written.load(std::memory_order_relaxed);
  const std::uint64_t read = voice->read.load(std::memory_order_acquire);
  if (voice->ended.load(std::memory_order_relaxed)) {
    // Played out: the ring's pages are not needed until the next start.
    if (read == written) ReleaseRingPages(voice);
    return false;
  }
  const std::uint64_t space = kRingFrames - (written - read);
  if (space < static_cast<std::uint64_t>(kStreamChunkFrames)) return false;
  DecodeChunk(sound, voice, kStreamChunkFrames);
  return true;
}

StreamSpan PeekStream(StreamVoice* voice, std::uint32_t serial, int most) {
  StreamSpan span;
  if (voice->serial.load(std::memory_order_acquire) != serial) return span;
  const std::uint64_t read = voice->read.load(std::memory_order_relaxed);
  std::uint64_t written = voice->written.load(std::memory_order_acquire);
  if (written == read) {
    if (!voice->ended.load(std::memory_order_acquire)) return span;
    written = voice->written.load(std::memory_order_acquire);
    if (written == read) {
      span.ended = true;
      return span;
    }
  }
  const std::uint32_t index = static_cast<std::uint32_t>(read % kRingFrames);
  // Counters of a start begun since the serial was read may come from
  // either start: nothing is taken unless they agree.
  if (written < read) return span;
  span.from = read;
  std::uint64_t ready = std::min<std::uint64_t>(written - read, kRingFrames - index);
  span.frames = static_cast<int>(std::min<std::uint64_t>(ready, static_cast<std::uint64_t>(most)));
  span.samples = voice->ring + std::size_t{index} * kMixChannels;
  return span;
}

void ConsumeStream(StreamVoice* voice, const StreamSpan& span, int frames) {
  std::uint64_t from = span.from;
  voice->read.compare_exchange_strong(from, span.from + static_cast<std::uint64_t>(frames),
                                      std::memory_order_release, std::memory_order_relaxed);
}

bool StreamVoiceReady(const StreamVoice* voice, int frames) {
  const std::uint32_t wanted = voice->wanted.load(std::memory_order_acquire);
  if (wanted == 0) return true;
  if (voice->serial.load(std::memory_order_acquire) != wanted) return false;
  if (voice->ended.load(std::memory_order_acquire)) return true;
  const std::uint64_t written = voice->written.load(std::memory_order_acquire);
  const std::uint64_t read = voice->read.load(std::memory_order_acquire);
  return written - read >= static_cast<std::uint64_t>(frames);
}

void AddStream(Streamer* streamer, StreamedSound* sound) {
  {
    std::lock_guard<std::mutex> hold(streamer->lock);
    streamer->added.push_back(sound);
  }
  if (!streamer->thread.joinable()) {
    streamer->quit = false;
    streamer->thread = std::thread(RunStreamer, streamer);
  } else {
    WakeStreamer(streamer);
  }
}

void RemoveStream(Streamer* streamer, StreamedSound* sound) {
  if (!streamer->thread.joinable()) {
    // No thread to hand it to: nothing else can be using it.
    auto found = std::find(streamer->added.begin(), streamer->added.end(), sound);
    if (found != streamer->added.end()) streamer->added.erase(found);
    FreeStreamedSound(sound);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(streamer->lock);
    streamer->removed.push_back(sound);
    streamer->woken = true;
  }
  streamer->wake.notify_one();
}

void WakeStreamer(Streamer* streamer) {
  {
    std::lock_guard<std::mutex> hold(streamer->lock);
    streamer->woken = true;
  }
  streamer->wake.notify_one();
}

void StopStreamer(Streamer* streamer) {
  if (streamer->thread.joinable()) {
    {
      std::lock_guard<std::mutex> hold(streamer->lock);
      streamer->quit = true;
    }
    streamer->wake.notify_one();
    streamer->thread.join();
  }
  // The thread has ended (or never ran): what it had and what it was
  // handed are freed here.
  TakeHandedOver(streamer);
  for (StreamedSound* sound : streamer->sounds) FreeStreamedSound(sound);
  streamer->sounds.clear();
  streamer->quit = false;
  streamer->woken = false;
}

std::uint64_t StreamUnderruns() {
  return underruns.load(std::memory_order_relaxed);
}

void CountStreamUnderrun() {
  underruns.fetch_add(1, std::memory_order_relaxed);
}
