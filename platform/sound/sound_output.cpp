#include "platform/sound/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/desktop/realtime_thread.h"
#include "platform/sound/sound_mixer.h"

namespace {

static_assert(kMixFormat == AUDIO_S16SYS, "the mixer's samples are SDL's native 16-bit ones");

using Clock = std::chrono::steady_clock;

// What a PulseAudio stream holds queued at most, in milliseconds; the
// server asks for more a quarter of it (3 ms) at a time.
constexpr const char* kServerLatencyMs = "12";
// How long the close of a device may take before it is left behind. A sound
// server that hangs (stopped, or waiting on a dead device) would otherwise
// keep the board waiting for as long as it hangs.
constexpr Uint32 kCloseWaitMilliseconds = 1000;
// How often the keeper looks at the devices and tries the missing ones.
constexpr auto kKeeperPeriod = std::chrono::milliseconds(500);
// A device whose callback has not run for this long is taken as gone (a
// sound server that stopped answering).
constexpr auto kSilentCallbackLimit = std::chrono::milliseconds(1500);
// How long the keeper may take to end before it is left to the process's
// end (it is then inside a call to a sound server that hangs).
constexpr auto kKeeperEndWait = std::chrono::milliseconds(3000);
// The clock's step and the frames it mixes at once.
constexpr auto kClockPeriod = std::chrono::milliseconds(10);
constexpr int kClockChunkFrames = 512;
// The clock makes up for a device's last moments (gone unnoticed) by so
// much at most, and mixes at most a second's frames a step while it does,
// so that the decode thread keeps ahead of it.
constexpr auto kMostMadeUp = std::chrono::seconds(5);
constexpr std::uint64_t kMostFramesAStep = 48000;
// A device just opened that has not called back for this long, within its first
// few buffers, has not started (a PulseAudio null sink renders its first two
// seconds at once when it is loaded, so a stream joining it just after is asked
// for three buffers, then nothing until they have passed): the clock mixes for
// it meanwhile, so that the sounds stay where they would be by then, and hands
// the output back once the device asks again. A device that has played for a
// while and stalls (a loaded machine) is left to go on from where it stopped,
// as it always did, until it counts as gone.
constexpr auto kStallLimit = std::chrono::milliseconds(300);
constexpr std::uint64_t kStartingAsks = 32;
// Set in an output's owner while the clock mixes for that opening.
constexpr std::uint32_t kClockHolds = 0x80000000u;

// What a device's callback is handed: which output, and which opening of
// it. Lives until the device is closed.
struct DeviceLink {
  int output = 0;
  std::uint32_t token = 0;
  // Its callback takes realtime for its thread (a real sound system's
  // device, not the disk or dummy driver of the tests).
  bool realtime = false;
};

struct Output {
  SoundMixer* mixer = nullptr;
  // The opening whose callback mixes; 0: the clock mixes; the opening with
  // kClockHolds: the clock mixes while that opening's device has stalled.
  // The keeper sets it to an opening and takes it back; the clock only
  // moves kClockHolds on and off an opening's token.
  std::atomic<std::uint32_t> owner{0};
  // Buffers the output's device asked for, mixed or not: it is alive.
  std::atomic<std::uint64_t> asks{0};
  std::atomic<std::uint64_t> asksAtOpen{0};  // the keeper's, read by the clock
  // When the device's callback last mixed (steady clock, ns): the clock
  // takes over from there, so the time a lost device went unnoticed is
  // not lost to the sounds.
  std::atomic<std::int64_t> lastMix{0};
  // The keeper's own (the starting thread's before the keeper runs, the
  // stopping one's after it ended).
  SDL_AudioDeviceID device = 0;
  DeviceLink* link = nullptr;
  std::string openedName;  // the device opened, "" the default
  std::string openedFor;   // what was chosen when it was opened
  bool openedFallback = false;
  std::uint64_t asksSeen = 0;
  Clock::time_point asksMovedAt;
  // Under Outputs::lock.
  std::string chosen;
  OutputReport report;
};

struct Outputs {
  Output out[kOutputCount];
  int rate = kMixFrequency;
  std::mutex lock;  // chosen, report, names
  std::vector<std::string> names;
  std::mutex wakeLock;
  std::condition_variable wake;
  bool woken = false;
  bool quit = false;
  // An SDL thread, so that what SDL keeps for it (its error text) goes
  // when it ends.
  SDL_Thread* keeper = nullptr;
  std::atomic<bool> keeperDone{false};
  std::thread clock;
  std::atomic<bool> clockQuit{false};
  bool running = false;
  // The keeper's own.
  bool audioUp = false;
  std::string driver;  // the driver the audio subsystem first started with
  std::uint32_t lastToken = 0;
  // A close, or the keeper itself, is still unfinished: the audio
  // subsystem must not be shut down meanwhile.
  std::atomic<bool> leftOpen{false};
  std::atomic<bool> keeperLeft{false};
  // Closes left unfinished, kept here until each has ended (their helper
  // threads still post to them).
  std::mutex leftLock;
  std::vector<void*> leftBehind;
};

// Never destroyed: threads left behind may still read it at exit.
Outputs& State() {
  static Outputs* outputs = new Outputs;
  return *outputs;
}

void SDLCALL MixCallback(void* data, Uint8* stream, int length) {
  const DeviceLink* link = static_cast<const DeviceLink*>(data);
  // Once on each device thread: on a busy machine an ordinary thread, even
  // at SDL's nice -20, was held back long enough for PulseAudio's stream
  // to run dry (bench/server_gaps.sh).
  thread_local bool realtimeAsked = false;
  if (link->realtime && !realtimeAsked) {
    realtimeAsked = true;
    TakeRealtimeForThisThread();
  }
  Output& output = State().out[link->output];
  const std::uint32_t owner = output.owner.load(std::memory_order_acquire);
  if ((owner & ~kClockHolds) == link->token) output.asks.fetch_add(1, std::memory_order_release);
  if (owner != link->token) {
    std::memset(stream, 0, static_cast<std::size_t>(length));
    return;
  }
  const int frames = length / static_cast<int>(kMixFrameBytes);
  MixSoundInto(output.mixer, reinterpret_cast<std::int16_t*>(stream), frames);
  output.lastMix.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void SetReport(int index, OutputStatus status, const std::string& device, bool fallback) {
  Outputs& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  state.out[index].report = {status, device, fallback};
}

std::string Chosen(int index) {
  Outputs& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.out[index].chosen;
}

// The name of the system's default output, or "" when it has none or the
// driver cannot tell.
std::string DefaultDeviceName() {
  char* name = nullptr;
  SDL_AudioSpec spec = {};
  if (SDL_GetDefaultAudioInfo(&name, &spec, 0) != 0 || name == nullptr) return "";
  std::string copy = name;
  SDL_free(name);
  return copy;
}

std::vector<std::string> DeviceNames() {
  std::vector<std::string> names;
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    if (name != nullptr && name[0] != '\0') names.emplace_back(name);
  }
  return names;
}

struct PendingClose {
  SDL_AudioDeviceID device;
  DeviceLink* link;
  SDL_sem* done;
};

int SDLCALL CloseOnHelper(void* data) {
  PendingClose* close = static_cast<PendingClose*>(data);
  SDL_CloseAudioDevice(close->device);
  SDL_SemPost(close->done);
  return 0;
}

// Closes the device, waiting for it only so long: a close that does not end
// is left behind, with its link and semaphore.
void CloseDevice(SDL_AudioDeviceID device, DeviceLink* link) {
  PendingClose* pending = new PendingClose{device, link, SDL_CreateSemaphore(0)};
  SDL_Thread* helper =
      pending->done != nullptr ? SDL_CreateThread(CloseOnHelper, "sound close", pending) : nullptr;
  if (helper == nullptr) {
    SDL_CloseAudioDevice(device);
  } else if (SDL_SemWaitTimeout(pending->done, kCloseWaitMilliseconds) != 0) {
    SDL_DetachThread(helper);
    Outputs& state = State();
    state.leftOpen.store(true);
    {
      std::lock_guard<std::mutex> hold(state.leftLock);
      state.leftBehind.push_back(pending);
    }
    std::fprintf(stderr,
                 "zarbelle: a sound device did not close within a second (a sound "
                 "server that hangs?); going on without it\n");
    return;
  } else {
    SDL_WaitThread(helper, nullptr);
  }
  if (pending->done != nullptr) SDL_DestroySemaphore(pending->done);
  delete pending->link;
  delete pending;
}

// Frees the closes left unfinished that have ended since. Once none is
// left, the audio subsystem may be shut down again: a close that was only
// slow (a sound server's stream that took its time to end) does not keep
// the keeper from starting the subsystem afresh after a server's restart,
// which is what brings back the server's list of devices.
void ReapClosed() {
  Outputs& state = State();
  std::lock_guard<std::mutex> hold(state.leftLock);
  std::vector<void*>& left = state.leftBehind;
  for (auto it = left.begin(); it != left.end();) {
    PendingClose* pending = static_cast<PendingClose*>(*it);
    if (SDL_SemTryWait(pending->done) != 0) {
      ++it;
      continue;
    }
    SDL_DestroySemaphore(pending->done);
    delete pending->link;
    delete pending;
    it = left.erase(it);
  }
  if (left.empty() && !state.keeperLeft.load()) state.leftOpen.store(false);
}

// Opens the named device ("" the default) paused, with its link. The first
// open of a run may take another rate, which then holds for every device.
bool OpenDevice(int index, const std::string& name, bool first, SDL_AudioDeviceID* device,
                DeviceLink** link) {
  Outputs& state = State();
  state.lastToken = (state.lastToken + 1) & ~kClockHolds;
  if (state.lastToken == 0) state.lastToken = 1;
  const char* driver = SDL_GetCurrentAudioDriver();
  const bool testDriver =
      driver != nullptr && (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
  DeviceLink* made = new DeviceLink{index, state.lastToken, !testDriver};
  SDL_AudioSpec wanted = {};
  wanted.freq = first ? kMixFrequency : state.rate;
  wanted.format = kMixFormat;
  wanted.channels = kMixChannels;
  wanted.samples = kMixBufferFrames;
  wanted.callback = MixCallback;
  wanted.userdata = made;
  SDL_AudioSpec obtained = {};
  // SDL converts if the hardware wants another format or buffer size.
  const SDL_AudioDeviceID opened =
      SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &wanted, &obtained,
                          first ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
  if (opened == 0 || obtained.format != kMixFormat || obtained.channels != kMixChannels ||
      obtained.freq <= 0 || (!first && obtained.freq != state.rate)) {
    if (opened != 0) SDL_CloseAudioDevice(opened);
    delete made;
    return false;
  }
  if (first) state.rate = obtained.freq;
  *device = opened;
  *link = made;
  return true;
}

// The device's callback takes over from the clock or from the device before.
void Activate(Output* output, SDL_AudioDeviceID device, DeviceLink* link) {
  output->device = device;
  output->link = link;
  output->asksSeen = output->asks.load();
  output->asksAtOpen.store(output->asksSeen);
  output->asksMovedAt = Clock::now();
  // The new device's time to call back starts now.
  output->lastMix.store(output->asksMovedAt.time_since_epoch().count(), std::memory_order_relaxed);
  output->owner.store(link->token, std::memory_order_release);
  SDL_PauseAudioDevice(device, 0);
}

// The output's device stops mixing (the clock takes over unless another
// device already has) and is closed.
void Retire(SDL_AudioDeviceID device, DeviceLink* link, Output* output) {
  if (device == 0) return;
  // A callback running now ends first: the lock is the one SDL holds
  // around it.
  SDL_LockAudioDevice(device);
  // Whether the device mixes or the clock holds the output for it.
  std::uint32_t token = link->token;
  if (!output->owner.compare_exchange_strong(token, 0)) {
    token = link->token | kClockHolds;
    output->owner.compare_exchange_strong(token, 0);
  }
  SDL_UnlockAudioDevice(device);
  CloseDevice(device, link);
}

void RetireOutput(Output* output) {
  Retire(output->device, output->link, output);
  output->device = 0;
  output->link = nullptr;
}

std::string NameInUse(const std::string& opened) {
  return opened.empty() ? DefaultDeviceName() : opened;
}

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

const char* OutputName(int index) {
  return index == kMainOutput ? "main" : "cue";
}

// Whether the default may stand in for the main output's missing device:
// not when it is (or may be) the cue's device, so that the show never goes
// to the operator's headphones.
bool DefaultMayStandIn() {
  const std::string cue = Chosen(kCueOutput);
  if (cue.empty()) return true;
  const std::string standIn = DefaultDeviceName();
  return !standIn.empty() && standIn != cue;
}

// Whether the device has gone: SDL says so, or its callback stopped.
bool DeviceLost(int index, Output* output) {
  if (SDL_GetAudioDeviceStatus(output->device) == SDL_AUDIO_STOPPED) {
    std::fprintf(stderr, "zarbelle: the %s output's device went away\n", OutputName(index));
    return true;
  }
  const std::uint64_t asks = output->asks.load();
  const Clock::time_point now = Clock::now();
  if (asks != output->asksSeen) {
    output->asksSeen = asks;
    output->asksMovedAt = now;
    return false;
  }
  if (now - output->asksMovedAt <= kSilentCallbackLimit) return false;
  std::fprintf(stderr, "zarbelle: the %s output's device stopped asking for sound\n",
               OutputName(index));
  return true;
}

void SayOpened(int index, const std::string& name, bool fallback) {
  std::fprintf(stderr, "zarbelle: the %s output plays on %s%s%s\n", OutputName(index),
               name.empty() ? "the default device" : "\"", name.c_str(),
               name.empty() ? (fallback ? " (the chosen one is not there)" : "") : "\"");
}

// One look at one output. True when it wanted a device and none opened.
bool KeepOutput(int index, const std::vector<std::string>& names) {
  Outputs& state = State();
  Output& output = state.out[index];
  const std::string chosen = Chosen(index);
  const bool wanted = index == kMainOutput || !chosen.empty();
  const bool listed = Listed(names, chosen);
  if (output.device != 0) {
    if (DeviceLost(index, &output)) {
      RetireOutput(&output);
    } else if (!wanted) {
      RetireOutput(&output);
      SetReport(index, OutputStatus::kOff, "", false);
      return false;
    } else if (chosen == output.openedFor && !(output.openedFallback && listed)) {
      return false;
    } else {
      // Another device chosen, or the chosen one back after the default
      // stood in for it: the new device takes over between two buffers.
      const bool fallback = !chosen.empty() && !listed;
      if (fallback && index == kMainOutput && !DefaultMayStandIn()) {
        RetireOutput(&output);
        SetReport(index, OutputStatus::kSilent, "", false);
        return true;
      }
      if (fallback && index == kCueOutput) {
        // The cue's new device is not there: it is silent until it is.
        RetireOutput(&output);
        SetReport(index, OutputStatus::kSilent, "", false);
        return true;
      }
      const std::string target = fallback ? "" : chosen;
      SDL_AudioDeviceID device = 0;
      DeviceLink* link = nullptr;
      if (target == output.openedName) {
        // Already there (the default, standing in).
      } else if (OpenDevice(index, target, false, &device, &link)) {
        const SDL_AudioDeviceID before = output.device;
        DeviceLink* beforeLink = output.link;
        Activate(&output, device, link);
        Retire(before, beforeLink, &output);
        output.openedName = target;
        SayOpened(index, target, fallback);
      } else {
        return false;  // stays where it is; tried again at the next look
      }
      output.openedFor = chosen;
      output.openedFallback = fallback;
      SetReport(index, OutputStatus::kPlaying, NameInUse(target), fallback);
      return false;
    }
  }
  if (!wanted) {
    SetReport(index, OutputStatus::kOff, "", false);
    return false;
  }
  if (!state.audioUp) {
    SetReport(index, OutputStatus::kSilent, "", false);
    return true;
  }
  SDL_AudioDeviceID device = 0;
  DeviceLink* link = nullptr;
  bool fallback = false;
  bool opened = OpenDevice(index, chosen, false, &device, &link);
  if (!opened && index == kMainOutput && !chosen.empty()) {
    if (DefaultMayStandIn()) {
      opened = OpenDevice(index, "", false, &device, &link);
      fallback = opened;
    }
  }
  if (!opened) {
    SetReport(index, OutputStatus::kSilent, "", false);
    return true;
  }
  Activate(&output, device, link);
  output.openedName = fallback ? "" : chosen;
  SayOpened(index, output.openedName, fallback);
  output.openedFor = chosen;
  output.openedFallback = fallback;
  SetReport(index, OutputStatus::kPlaying, NameInUse(output.openedName), fallback);
  return false;
}

bool StartAudio() {
  Outputs& state = State();
  if (state.audioUp) return true;
  if (!state.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, state.driver.c_str());
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  state.audioUp = true;
  if (state.driver.empty()) {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr) state.driver = driver;
  }
  return true;
}

void KeepOutputs() {
  Outputs& state = State();
  ReapClosed();
  if (!state.audioUp) StartAudio();
  std::vector<std::string> names;
  if (state.audioUp) names = DeviceNames();
  {
    std::lock_guard<std::mutex> hold(state.lock);
    state.names = names;
  }
  bool missing = false;
  for (int i = 0; i < kOutputCount; ++i) missing = KeepOutput(i, names) || missing;
  // Nothing open and a device wanted: the driver may have lost its sound
  // server (a restart of it); it starts again for the next look.
  const bool anyOpen = state.out[kMainOutput].device != 0 || state.out[kCueOutput].device != 0;
  if (missing && !anyOpen && state.audioUp && !state.leftOpen.load()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.audioUp = false;
  }
}

int SDLCALL RunKeeper(void*) {
  Outputs& state = State();
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(state.wakeLock);
      state.wake.wait_for(hold, kKeeperPeriod, [&] { return state.woken || state.quit; });
      if (state.quit) break;
      state.woken = false;
    }
    KeepOutputs();
  }
  state.keeperDone.store(true);
  return 0;
}

// Whether the output's device, just opened, has stalled before it started:
// then the clock holds the output for it from here on.
bool HoldStalled(Output* output, std::uint32_t owner, Clock::time_point now) {
  if (output->asks.load() - output->asksAtOpen.load() >= kStartingAsks) return false;
  const Clock::time_point last(Clock::duration(output->lastMix.load(std::memory_order_relaxed)));
  if (now - last <= kStallLimit) return false;
  return output->owner.compare_exchange_strong(owner, owner | kClockHolds,
                                               std::memory_order_acq_rel);
}

// Mixes, into nothing, the frames each output would have played since its
// device was lost or stalled as it started; the device that asks again
// after such a stall has the output back once the clock has caught up.
void RunClock() {
  Outputs& state = State();
  struct Run {
    bool on = false;
    Clock::time_point start;
    std::uint64_t done = 0;
    std::uint64_t asks = 0;  // the device's asks when the run began
  } runs[kOutputCount];
  std::vector<std::int16_t> scratch(static_cast<std::size_t>(kClockChunkFrames) * kMixChannels);
  while (!state.clockQuit.load()) {
    std::this_thread::sleep_for(kClockPeriod);
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < kOutputCount; ++i) {
      Output& output = state.out[i];
      Run& run = runs[i];
      std::uint32_t owner = output.owner.load(std::memory_order_acquire);
      if (owner != 0 && (owner & kClockHolds) == 0) {
        run.on = false;
        if (!HoldStalled(&output, owner, now)) continue;
        owner |= kClockHolds;
      }
      if (!run.on) {
        const std::int64_t last = output.lastMix.load(std::memory_order_relaxed);
        Clock::time_point from = last != 0 ? Clock::time_point(Clock::duration(last)) : now;
        if (from > now || now - from > kMostMadeUp) from = now;
        run = {true, from, 0, output.asks.load(std::memory_order_acquire)};
        continue;
      }
      const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - run.start);
      const std::uint64_t behind = static_cast<std::uint64_t>(elapsed.count()) *
                                   static_cast<std::uint64_t>(state.rate) / 1000000u;
      const std::uint64_t due = std::min(behind, run.done + kMostFramesAStep);
      while (run.done < due) {
        const int frames =
            static_cast<int>(std::min<std::uint64_t>(kClockChunkFrames, due - run.done));
        // The moment these frames stood for: a start or stop asked for
        // later (while the lost device went unnoticed) waits for its own
        // moment, so that a sound started then plays from its start.
        const auto at =
            run.start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            static_cast<double>(run.done) / state.rate));
        MixSoundUntil(output.mixer, scratch.data(), frames, at.time_since_epoch().count());
        run.done += static_cast<std::uint64_t>(frames);
      }
      if ((owner & kClockHolds) != 0 && run.done >= behind &&
          output.asks.load(std::memory_order_acquire) != run.asks) {
        // The stalled device asks again: it mixes from here on, and has
        // its time to call back again from now.
        output.lastMix.store(now.time_since_epoch().count(), std::memory_order_relaxed);
        if (output.owner.compare_exchange_strong(owner, owner & ~kClockHolds,
                                                 std::memory_order_acq_rel)) {
          run.on = false;
        }
      }
    }
  }
}

}  // namespace

void RaiseDecodeThreadPriority() {
  // A failure (no right to it) leaves the thread as it was.
  SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
}

void StartSoundOutputs(SoundMixer* mainMixer, SoundMixer* cueMixer, int* rate) {
  Outputs& state = State();
  if (state.running) {
    *rate = state.rate;
    return;
  }
  // The name desktop sound settings list the stream under; some drivers
  // read it when the audio subsystem starts.
  SDL_SetHint(SDL_HINT_APP_NAME, "Zarbelle");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Zarbelle");
  // Through PulseAudio (or PipeWire's PulseAudio server) SDL asks for a
  // stream that queues no more than one of our buffers, so every buffer
  // must reach the server before the one before it has played out: a
  // wait of a few milliseconds anywhere is a gap. The stream is given
  // room for a few buffers instead (bench/pulse_latency.sh weighs the
  // latency against the server's underruns, bench/server_gaps.sh against
  // the gaps heard while the machine is busy). A latency the user's
  // environment sets is kept.
  SDL_setenv("PULSE_LATENCY_MSEC", kServerLatencyMs, 0);
  state.out[kMainOutput].mixer = mainMixer;
  state.out[kCueOutput].mixer = cueMixer;
  state.rate = kMixFrequency;
  state.quit = false;
  state.woken = false;
  state.keeperDone.store(false);
  state.clockQuit.store(false);
  for (Output& output : state.out) {
    output.owner.store(0);
    output.lastMix.store(0);
    output.openedName.clear();
    output.openedFor.clear();
    output.openedFallback = false;
  }
  // The main device opens here, so that sounds decode at its rate; the
  // cue and any later device are the keeper's.
  Output& main = state.out[kMainOutput];
  const std::string chosen = Chosen(kMainOutput);
  SDL_AudioDeviceID device = 0;
  DeviceLink* link = nullptr;
  bool fallback = false;
  bool opened = StartAudio() && OpenDevice(kMainOutput, chosen, true, &device, &link);
  if (!opened && state.audioUp && !chosen.empty()) {
    opened = OpenDevice(kMainOutput, "", true, &device, &link);
    fallback = opened;
  }
  if (opened) {
    Activate(&main, device, link);
    main.openedName = fallback ? "" : chosen;
    main.openedFor = chosen;
    SayOpened(kMainOutput, main.openedName, fallback);
    main.openedFallback = fallback;
    SetReport(kMainOutput, OutputStatus::kPlaying, NameInUse(fallback ? "" : chosen), fallback);
  } else {
    SetReport(kMainOutput, OutputStatus::kSilent, "", false);
  }
  SetReport(kCueOutput, Chosen(kCueOutput).empty() ? OutputStatus::kOff : OutputStatus::kSilent, "",
            false);
  if (state.audioUp) {
    std::vector<std::string> names = DeviceNames();
    std::lock_guard<std::mutex> hold(state.lock);
    state.names = names;
  }
  *rate = state.rate;
  // The cue too, at the same rate.
  if (state.audioUp) KeepOutput(kCueOutput, ListSoundOutputs());
  state.clock = std::thread(RunClock);
  state.keeper = SDL_CreateThread(RunKeeper, "sound keeper", nullptr);
  if (state.keeper == nullptr) state.keeperDone.store(true);
  state.running = true;
  // The cue opens on the keeper's first look, at once.
  NoteSoundOutputRemoved();
}

void StopSoundOutputs() {
  Outputs& state = State();
  if (!state.running) return;
  state.running = false;
  {
    std::lock_guard<std::mutex> hold(state.wakeLock);
    state.quit = true;
  }
  state.wake.notify_all();
  const Clock::time_point asked = Clock::now();
  while (!state.keeperDone.load() && Clock::now() - asked < kKeeperEndWait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool keeperEnded = state.keeperDone.load();
  if (keeperEnded) {
    if (state.keeper != nullptr) SDL_WaitThread(state.keeper, nullptr);
  } else {
    // Inside a call to a sound server that hangs: left to the process's
    // end, with its devices.
    SDL_DetachThread(state.keeper);
    state.keeperLeft.store(true);
    state.leftOpen.store(true);
  }
  state.keeper = nullptr;
  for (Output& output : state.out) {
    if (keeperEnded) {
      RetireOutput(&output);
    }
    output.owner.store(0);
  }
  state.clockQuit.store(true);
  state.clock.join();
  if (keeperEnded) ReapClosed();
  if (state.audioUp && !state.leftOpen.load()) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.audioUp = false;
  }
  for (int i = 0; i < kOutputCount; ++i) SetReport(i, OutputStatus::kOff, "", false);
}

void ChooseSoundOutput(int output, const std::string& device) {
  if (output < 0 || output >= kOutputCount) return;
  Outputs& state = State();
  {
    std::lock_guard<std::mutex> hold(state.lock);
    state.out[output].chosen = device;
  }
  if (state.running) NoteSoundOutputRemoved();
}

std::string ChosenSoundOutput(int output) {
  if (output < 0 || output >= kOutputCount) return "";
  return Chosen(output);
}

OutputReport ReportSoundOutput(int output) {
  if (output < 0 || output >= kOutputCount) return {};
  Outputs& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.out[output].report;
}

std::vector<std::string> ListSoundOutputs() {
  Outputs& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.names;
}

void NoteSoundOutputRemoved() {
  Outputs& state = State();
  {
    std::lock_guard<std::mutex> hold(state.wakeLock);
    state.woken = true;
  }
  state.wake.notify_all();
}

bool SoundOutputLeftOpen() {
  return State().leftOpen.load();
}
