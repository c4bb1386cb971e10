// Sounds played from their files. Such a sound keeps its first half
// second decoded (the head) and its file open; each of its voices has a
// ring of decoded frames that one decode thread keeps filled ahead of the
// mixer. A start plays the head at once while the decode thread opens the
// voice's own decoder, decodes past the head and fills the ring behind it,
// so the seam is sample-exact. The mixer only reads rings, never waits.
//
// Who touches what: the main thread asks for starts and stops (wanted,
// wantedLoop); the decode thread owns the pipe and writes the ring; the
// audio thread reads the ring of a voice it plays, while the ring's serial
// matches the start it plays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/sound_files.h"
#include "platform/sound/sound_pipe.h"
#include "platform/sound/sound_samples.h"

// Sounds up to this long are kept whole in memory: their samples cost
// little more than a head and a ring, and a start needs no decoder.
// Longer ones play from their files.
constexpr double kKeepWholeSeconds = 1.0;
constexpr double kStreamHeadSeconds = 0.5;
// Frames a voice's ring holds (about 1.4 s at 48 kHz) and the decode step.
constexpr std::uint32_t kRingFrames = 65536;
constexpr int kStreamChunkFrames = 4096;

struct StreamVoice {
  // Ring: frames [read, written) are ready, at index % kRingFrames.
  std::int16_t* ring = nullptr;
  std::atomic<std::uint64_t> written{0};
  std::atomic<std::uint64_t> read{0};
  std::atomic<std::uint32_t> serial{0};  // the start the ring holds; 0 none
  std::atomic<bool> ended{false};        // no frames will follow those written

  // Asked for by the main thread.
  std::atomic<std::uint32_t> wanted{0};  // the start to play; 0 stopped
  std::atomic<bool> wantedLoop{false};

  // Decode thread only.
  SoundPipe pipe;
  std::uint32_t serving = 0;
  bool loop = false;
  bool pagesUsed = false;
  std::uint64_t passStart = 0;  // written when the decoder last began a pass
};

struct StreamedSound {
  SoundFile file;
  SoundContent content;  // as the load found it; every decoder starts from it
  int deviceRate = 0;
  SampleBuffer head;
  StreamVoice* voices = nullptr;
  int voiceCount = 0;
};

// Takes over the file and the head. Null when no memory is left (the file
// is then closed and the head freed).
StreamedSound* MakeStreamedSound(SoundFile* file, const SoundContent& content, int deviceRate,
                                 SampleBuffer* head);
// Gives the sound its voices' rings; false when no memory is left.
bool AddStreamVoices(StreamedSound* sound, int count);
// Closes everything; no thread may use the sound any more.
void FreeStreamedSound(StreamedSound* sound);

// ---- main thread -----------------------------------------------------------

void RequestStreamStart(StreamVoice* voice, std::uint32_t serial, bool loop);
void RequestStreamStop(StreamVoice* voice);

// ---- decode thread (or a test standing in for it) --------------------------

// One step for the voice: opens or closes its decoder, or decodes one chunk
// into its ring. True when it did something and more may be due.
bool ServiceStreamVoice(StreamedSound* sound, StreamVoice* voice);

// ---- audio thread ----------------------------------------------------------

// The ready frames of start serial that follow each other in the ring, and
// whether the start has ended (nothing ready and nothing to come).
struct StreamSpan {
  const std::int16_t* samples = nullptr;
  int frames = 0;
  bool ended = false;
};
StreamSpan PeekStream(StreamVoice* voice, std::uint32_t serial, int most);
void ConsumeStream(StreamVoice* voice, int frames);
// Whether the voice could be mixed for frames now without running dry: it
// is stopped, its start has ended, or its ring holds that many frames of
// the start it was asked for. Any thread; for tests that pace the mix.
bool StreamVoiceReady(const StreamVoice* voice, int frames);

// ---- the decode thread -----------------------------------------------------

struct Streamer {
  std::mutex lock;  // the list, and every voice's decode-thread state
  std::vector<StreamedSound*> sounds;
  std::mutex wakeLock;
  std::condition_variable wake;
  bool woken = false;
  bool quit = false;
  std::thread thread;
};

// Starts the thread if it is not running and lists the sound.
void AddStream(Streamer* streamer, StreamedSound* sound);
// Takes the sound off the list and frees it. Its voices must be stopped in
// the mixer first.
void RemoveStream(Streamer* streamer, StreamedSound* sound);
void WakeStreamer(Streamer* streamer);
// Ends the thread and frees every sound left on the list.
void StopStreamer(Streamer* streamer);

// Times the mixer found a playing voice's ring empty, since the start.
std::uint64_t StreamUnderruns();
void CountStreamUnderrun();
