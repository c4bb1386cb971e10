// Sounds played from their files. Such a sound keeps its first half
// second decoded (the head) and its file open; each of its voices has a
// ring of decoded frames that one decode thread keeps filled ahead of the
// mixer. A start plays the head at once while the decode thread opens the
// voice's own decoder, decodes past the head and fills the ring behind it,
// so the seam is sample-exact. The mixer only reads rings, never waits.
//
// Who touches what is written at each field: main (the board's calls),
// decode (the decode thread, or a test standing in for it) and mix (whoever
// holds the voice's mixer's lock and mixes: the output device's callback,
// the outputs' clock while no device calls back; see sound_mixer.h). The
// main thread asks for starts and stops, the decode thread owns the decoder
// and writes the ring, the mixer reads the ring of a voice it plays while
// the ring's serial matches the start it plays. No thread waits for
// another: the ring's counters are atomics, and the main thread hands
// sounds to the decode thread and takes them back through short lists (see
// Streamer).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/desktop/sound_files.h"
#include "platform/sound/sound_pipe.h"
#include "platform/sound/sound_samples.h"

// Sounds up to this long are kept whole in memory: their samples cost
// little more than a head and a ring, and a start needs no decoder.
// Longer ones play from their files.
constexpr double kKeepWholeSeconds = 1.0;
constexpr double kStreamHeadSeconds = 0.5;
// Frames a voice's ring holds and the decode step. The ring is topped up
// whenever a step's room is free, so while a sound plays the decode thread
// is at least 1.27 s ahead of the mixer: a decode thread held up for a
// second is not heard. Its pages are taken as they are first written and
// given back when the voice stops (256 KB at most a voice).
constexpr std::uint32_t kRingFrames = 65536;
constexpr int kStreamChunkFrames = 4096;

struct StreamVoice {
  // Ring: frames [read, written) are ready, at index % kRingFrames.
  // The memory: made and freed by main while no other thread has the
  // sound; its frames written by decode, read by mix.
  std::int16_t* ring = nullptr;
  // decode writes, mix reads. A new start begins both counters past every
  // frame an earlier start used, so that they never run backwards.
  std::atomic<std::uint64_t> written{0};
  // mix moves it on from the value it peeked (ConsumeStream), and only
  // from that one; decode reads it, and moves it to a new start's first
  // frame, which a late move of an earlier start then leaves alone.
  std::atomic<std::uint64_t> read{0};
  // The start the ring holds, 0 none: decode writes, mix reads.
  std::atomic<std::uint32_t> serial{0};
  // No frames will follow those written: decode writes, mix reads.
  std::atomic<bool> ended{false};

  // The start to play, 0 stopped: main writes it for a start or a stop,
  // mix for a stop it applies or a fade-out that has reached silence
  // (EndStreamStart, which leaves a later start alone); decode reads it.
  std::atomic<std::uint32_t> wanted{0};
  std::atomic<bool> wantedLoop{false};  // main writes; decode reads

  // decode only.
  SoundPipe pipe;
  std::uint32_t serving = 0;
  bool loop = false;
  bool pagesUsed = false;
  std::uint64_t passStart = 0;  // written when the decoder last began a pass
};

// Made by main and freed by it, or by decode once it has been handed back
// (see RemoveStream). Written only before it is handed to decode; read then
// by main (a start plays the head, the length is shown), decode (the file,
// the content, the head's length) and mix (the head's samples).
struct StreamedSound {
  SoundFile file;
  SoundContent content;  // as the load found it; every decoder starts from it
  int deviceRate = 0;
  SampleBuffer head;
  StreamVoice* voices = nullptr;
  int voiceCount = 0;
  // The device frames of the sound as its file tells them, -1 when it does
  // not; exact for every format but MP3, whose files may only estimate it.
  std::int64_t lengthFrames = -1;
  bool lengthExact = false;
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
// The audio thread's stop of start serial (a stop applied, or a fade that
// reached silence): the same as RequestStreamStop unless the main thread
// has asked for another start since.
void EndStreamStart(StreamVoice* voice, std::uint32_t serial);

// ---- decode thread (or a test standing in for it) --------------------------

// One step for the voice: opens or closes its decoder, or decodes one chunk
// into its ring. True when it did something and more may be due.
bool ServiceStreamVoice(StreamedSound* sound, StreamVoice* voice);

// ---- audio thread ----------------------------------------------------------

// The ready frames of start serial that follow each other in the ring, and
// whether the start has ended (nothing ready and nothing to come); from,
// the ring's read counter they start at.
struct StreamSpan {
  const std::int16_t* samples = nullptr;
  int frames = 0;
  bool ended = false;
  std::uint64_t from = 0;
};
StreamSpan PeekStream(StreamVoice* voice, std::uint32_t serial, int most);
// Takes frames of the span peeked: the ring's read counter moves on from
// span.from, unless a new start has moved it meanwhile (the frames then
// belonged to a start that is over, and the new one loses none).
void ConsumeStream(StreamVoice* voice, const StreamSpan& span, int frames);
// Whether the voice could be mixed for frames now without running dry: it
// is stopped, its start has ended, or its ring holds that many frames of
// the start it was asked for. Any thread; for tests that pace the mix.
bool StreamVoiceReady(const StreamVoice* voice, int frames);

// ---- the decode thread -----------------------------------------------------

struct Streamer {
  // The sounds the thread decodes for: the decode thread only (and
  // StopStreamer once the thread has ended).
  std::vector<StreamedSound*> sounds;
  // Held for a push or a swap of the lists below and the flags, never
  // while decoding: the main thread hands sounds over, the decode thread
  // takes them at the start of its next pass.
  std::mutex lock;
  std::vector<StreamedSound*> added;
  std::vector<StreamedSound*> removed;
  std::condition_variable wake;
  bool woken = false;
  bool quit = false;
  std::thread thread;  // main thread
};

// Main thread. Starts the thread if it is not running and hands it the
// sound.
void AddStream(Streamer* streamer, StreamedSound* sound);
// Main thread. Hands the sound back to be freed; returns at once, without
// waiting for a decode pass (the thread frees it before its next pass).
// Its voices must be stopped in the mixer first.
void RemoveStream(Streamer* streamer, StreamedSound* sound);
void WakeStreamer(Streamer* streamer);
// Ends the thread and frees every sound left on the list.
void StopStreamer(Streamer* streamer);

// Times the mixer found a playing voice's ring empty, since the start.
std::uint64_t StreamUnderruns();
void CountStreamUnderrun();
