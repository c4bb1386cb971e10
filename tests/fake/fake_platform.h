// A recording stand-in for the platform layer, linked in its place for the
// unit tests. Tests set the inputs (mouse, keys, which files load, what the
// dialog returns) and read back every call the board made.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_work.h"
#include "platform/platform.h"

struct FakeOscSent {
  OscPeer to;
  std::string path;
  std::string types;
  std::vector<double> values;
};

struct FakeSound {
  std::string path;
  bool alive = true;
  bool playing = false;
  bool looped = false;
  int level = 255;
  int starts = 0;
  int stops = 0;
  int fades = 0;             // FadeOutSound calls while it played
  int fadeMilliseconds = 0;  // of the last one
  int volumeCalls = 0;
  bool previewing = false;  // its preview plays on the cue output
  int previewStarts = 0;
  int previewStops = 0;
  double gainDb = 0.0;  // SetSoundGainDb
  // What GetSoundTimes reports, set by the test: its length, how far the
  // start has played, and the fade's time left (-1 none). playing and
  // looped come from above.
  int lengthMs = 60000;
  int lengthExact = 1;
  int positionMs = 0;
  int fadeLeftMs = -1;
};

struct FakeImage {
  int width = 0;
  int height = 0;
  bool alive = true;
  std::vector<std::string> texts;  // drawn into it since its last clear
};

enum class DrawKind { Rect, Text, Image, Blend, Clear };

struct DrawCall {
  DrawKind kind;
  int target;  // kBackBuffer or an image handle
  int x1, y1, x2, y2;
  Colour colour;
  int filled;  // rect: filled; image: transparent; blend: alpha
  int font;
  std::string text;
};

struct FakeDialogCall {
  std::string filter;        // the pairs, NULs shown as '|'
  std::string customFilter;  // as passed in, NULs shown as '|'
  std::string initialFile;
  std::string initialDir;
  DWORD flags = 0;
  DWORD filterIndex = 0;
  DWORD structSize = 0;
  int soundsPlaying = 0;  // how many sounds played while it was open
};

// Work handed to StartWork: run at once, or held until FakeRunWork.
struct FakeWork {
  WorkFunction function = nullptr;
  void* data = nullptr;
  bool done = false;
  bool taken = false;  // WorkFinished said 1: the handle is free
};

struct FakePlatform {
  // inputs
  int mouseX = 0;
  int mouseY = 0;
  int buttons = 0;
  int wheel = 0;  // GetMouseWheel: notches this frame
  std::set<int> keysHeld;
  int initResult = 0;
  int deviceOpenResult = 0;  // PrefetchSounds with no paths: -1 as for a second copy
  int pumpResult = 0;
  bool systemEnd = false;  // the close PumpMessages reports was asked for by the system
  int closeRefusals = 0;   // RefuseWindowClose calls
  int fullScreen = 0;      // SetFullScreen's last state
  std::set<std::string> loadablePaths;
  std::optional<std::string> dialogAnswer;  // nullopt: the user cancels
  std::vector<DragFiles> drops;             // waiting to be taken, oldest first
  bool copyFails = false;                   // CopyFileA fails as on a full disk
  bool holdWork = false;        // StartWork's work waits for FakeRunWork instead of running at once
  bool workFails = false;       // StartWork cannot start a thread
  long long now = 0;            // GetNowMilliseconds
  bool backgroundHeld = false;  // jobs wait for FakeFinishBackground instead of running at once
  std::deque<std::string> remoteLines;  // waiting for TakeRemoteLine, oldest first
  int sendResult = kRemoteTaken;        // SendRemoteLine
  // OSC: whether a port opens, and the datagrams waiting (a message, or
  // nullopt for one that is no OSC message), oldest first.
  bool oscPortFree = true;
  bool oscBuilt = true;  // false: OpenOscPort answers as a build without OSC
  std::deque<std::optional<OscMessage>> oscWaiting;
  std::vector<std::string> midiOffered;    // ListMidiInputs
  std::deque<MidiMessage> midiReceived;    // waiting for TakeMidiMessage
  int midiOpenings[kMidiInputsMost] = {};  // MidiInputOpen: open when above 0
  int midiLights[kMidiInputsMost] = {};    // MidiInputHasLights

  // what the board did
  std::vector<FakeSound> sounds;
  std::vector<FakeImage> images;
  std::vector<DrawCall> draws;
  std::vector<std::string> fonts;  // "face:size"
  std::vector<FakeDialogCall> dialogs;
  std::vector<std::string> directoryChanges;
  std::vector<std::vector<std::string>> prefetches;  // the paths of each PrefetchSounds
  int prefetchesBeforeKit = 0;  // of those, asked while the kit was not running
  int deviceOpensAsked = 0;     // PrefetchSounds with no paths
  int drawTarget = kBackBuffer;
  int blendAlpha = 255;
  int presents = 0;
  int deleteAllImagesCalls = 0;
  int deleteAllSoundsCalls = 0;
  int getMouseButtonsCalls = 0;
  std::vector<std::string> copies;  // "from -> to" of every CopyFileA that copied
  std::vector<FakeWork> works;      // every StartWork, by handle
  int compares = 0;                 // CompareFileContent calls
  int dragFileValid = 1;
  bool kitRunning = false;
  int backgroundJobs = 0;  // handed to RunInBackground
  void (*pendingJob)(void*) = nullptr;
  void* pendingData = nullptr;
  int (*displayLostHandler)() = nullptr;
  // The outputs: the system's devices, what each output was set to, and
  // what GetSoundOutputState reports (the cue is off until set).
  std::vector<std::string> outputDevices;
  std::string outputChosen[2];
  int outputState[2] = {kOutputPlaying, kOutputOff};
  int outputFallback = 0;
  std::string outputInUse[2];
  int outputSets = 0;                  // SetSoundOutput calls
  std::vector<std::string> sentLines;  // every SendRemoteLine
  int oscPort = 0;                     // the port open, 0 none
  bool oscNetwork = false;             // open to every address
  int oscOpens = 0;                    // OpenOscPort calls
  std::vector<FakeOscSent> oscSent;    // every SendOscMessage
  // MIDI: the inputs last asked for, and every message sent, by input.
  int midiSystem = -1;
  std::vector<std::string> midiListened;
  std::vector<std::pair<int, std::vector<unsigned char>>> midiSent;
  // Loudness: the figures of the files that can be measured, by path (size
  // and time come from stamps); the paths asked for, in order; each
  // request is answered at its first TakeSoundLoudness unless held.
  std::map<std::string, SoundLoudness> loudness;
  std::map<std::string, std::pair<long long, long long>> stamps;  // GetFileStamp
  std::vector<std::string> loudnessRequests;
  bool loudnessHeld = false;
};

extern FakePlatform fake;

// Clears every input and record.
void ResetFake();
// Queues a drop of these files at window pixel (x, y).
void FakeDrop(int x, int y, const std::vector<std::string>& paths);
// Runs the work StartWork held (fake.holdWork), in order.
void FakeRunWork();
// Runs the job RunInBackground holds (with backgroundHeld), if any.
void FakeFinishBackground();
// Number of sounds currently playing.
int FakePlayingCount();
// Width the fake reports for text: 10 px per character (UTF-8 code point).
int FakeTextWidth(const std::string& text);
