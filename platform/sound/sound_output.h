// The audio devices the mixers play through, and the decode thread's place
// among the system's threads: the one place the sound engine meets SDL.
//
// Two outputs: the main one (the board's sounds) and the cue (previews),
// each with a mixer of its own. An output without a device (none chosen,
// none there, or one that went away) goes on mixing into nothing on a
// clock, so its sounds keep their places in time and end when they would
// have. A keeper thread watches the devices, opens and switches them: the
// main thread only asks and reads, the audio callbacks wait on nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundMixer;

constexpr int kMainOutput = 0;
constexpr int kCueOutput = 1;
constexpr int kOutputCount = 2;

// What an output does now.
enum class OutputStatus {
  kOff,      // the cue with no device chosen
  kPlaying,  // on a device
  kSilent,   // no device: its mixer runs on the clock until one opens
};

struct OutputReport {
  OutputStatus status = OutputStatus::kOff;
  std::string device;     // the device's name while playing
  bool fallback = false;  // the main output on the default: its chosen one is not there
};

// Starts both outputs: the main one on the device chosen with
// ChooseSoundOutput (or the system's default; the default too when the
// chosen one is not there), mixing at the device's rate, or at
// kMixFrequency when there is no device at all. Every later device is
// opened at that rate (SDL converts). Always gives a rate.
void StartSoundOutputs(SoundMixer* mainMixer, SoundMixer* cueMixer, int* rate);
// Closes the devices and ends the threads: once this returns no mixer is
// called again. It waits about a second for each device at most: a device
// whose close does not end by then (a hung sound server) is left to end
// with the process.
void StopSoundOutputs();
// Any thread, any time (before the start too). The main output: a device
// name, or "" for the system's default. The cue: a device name, or "" for
// none. A change is made by the keeper thread: sounds playing move to the
// new device without stopping.
void ChooseSoundOutput(int output, const std::string& device);
std::string ChosenSoundOutput(int output);
OutputReport ReportSoundOutput(int output);
// The system's output devices by name, as the keeper last saw them.
std::vector<std::string> ListSoundOutputs();
// A device went away (SDL's event): the keeper looks at once.
void NoteSoundOutputRemoved();
// True while a close left unfinished has not ended (or the keeper was left
// inside a sound server that hangs): the audio subsystem must then not be
// shut down (it would wait for the same device again).
bool SoundOutputLeftOpen();
// Called by the decode thread on itself: runs it ahead of the system's
// ordinary threads where an unprivileged program may ask for that (a nice
// value of -10, directly or through RealtimeKit, on Linux; the highest
// normal priority on Windows); otherwise it stays as it is. No other
// thread is changed.
void RaiseDecodeThreadPriority();
