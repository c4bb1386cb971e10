// The narrow layer between the board and the machine: window, frame pacing,
// 2D drawing, fonts, sounds, input, the current directory and the file-open
// dialog. Every operation returns -1 (or 0 where a sound is not playing) on
// failure and never throws. Handles are plain ints; -1 means none.
//
// Each section names the folder of platform/ that implements it: one
// folder for both systems, or the Linux one and the Windows one.
#pragma once

#include <cstdint>

#ifdef _WIN32
// Windows: the system's own DWORD, OPENFILENAMEA, OFN_*, MAX_PATH, file
// attributes and CSIDL_* stand where the other systems get this header's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// windows.h first
#include <commdlg.h>
#include <shlobj.h>
// The calls below keep their Win32 names in the board's code, but are this
// layer's own (paths in UTF-8, the dialog owned by the board's window, a
// copy that appears whole), so the names lead to the layer's functions, as
// <windows.h> itself leads its plain names to the A or W forms.
#undef GetCurrentDirectory
#undef SetCurrentDirectory
#define GetCurrentDirectoryA BoardGetCurrentDirectoryA
#define SetCurrentDirectoryA BoardSetCurrentDirectoryA
#define GetOpenFileNameA BoardGetOpenFileNameA
#define CopyFileA BoardCopyFileA
#define GetFullPathNameA BoardGetFullPathNameA
#define GetFileAttributesA BoardGetFileAttributesA
#define CreateDirectoryA BoardCreateDirectoryA
#define SHGetFolderPathA BoardSHGetFolderPathA
// The formatted-text calls take the C99 forms (%zu, %lld) on every system.
#define BOARD_PRINTF_FORMAT gnu_printf
#else
#define BOARD_PRINTF_FORMAT printf
#endif

using Colour = unsigned int;

// ---- configuration, before InitKit (sdl/) ---------------------------------

// 0 switches the diagnostic log off: the layer then writes no files.
int SetLogOutput(int enabled);
// Selects the embedded icon image with this resource id as the window icon.
int SetWindowIcon(int resourceId);
// UTF-8 caption of the window.
int SetWindowTitle(const char* title);
int SetScreenMode(int width, int height, int colourBits, int refreshRate);
// The colour ClearDrawTarget fills the back buffer with.
int SetBackgroundColour(int r, int g, int b);
// 1: a movable, minimisable, fixed-size window, about centred.
int ChangeWindowMode(int windowed);

// ---- life cycle (sdl/) ----------------------------------------------------

// 0, or -1 when a copy already runs or no window can be made. A missing
// sound device is no failure.
int InitKit();
// Begins decoding these files in the background (paths from the current
// directory) so that the LoadSound calls for them that follow return
// sooner, each with what it would have given alone. What no LoadSound took
// by the next PresentFrame is dropped; asking again for the same paths
// while they are pending changes nothing. May come before InitKit: the
// sound device is then opened at once. With no paths (nullptr, 0) it only
// opens the device. 0, or -1 without a sound device or when another copy of
// the program runs (InitKit will refuse to start).
int PrefetchSounds(const char* const* paths, int count);
// 1: frames and sounds go on while the window is inactive or minimised.
int SetRunInBackground(int enabled);
// Handles all pending window events without waiting; -1 once closed.
int PumpMessages();
// Once PumpMessages has said the window was closed: the close asked for
// with the window's close button (or Alt+F4) is refused, the window stays
// and PumpMessages returns 0 until the next close. 0, or -1 when the end
// was asked for by the system (a signal, a session's end), which stands.
int RefuseWindowClose();
// Shows the back buffer, paced to the display's refresh.
int PresentFrame();
int EndKit();

// ---- the window on the screen (sdl/) --------------------------------------

// The board is drawn at the screen mode's size and shown scaled to fit
// where the screen is smaller than that (the mouse then reads in the
// board's own pixels, as if unscaled); at the screen mode's size or larger
// every pixel is shown as drawn. 1: full screen, the board scaled to fill
// it whole; 0: back in the window. 0, or -1 when it cannot change.
int SetFullScreen(int on);
// 1 while the board is shown full screen, else 0.
int GetFullScreen();

// ---- input (sdl/) ---------------------------------------------------------

// Key codes name key positions (scan codes), not the letters a layout puts
// on them: the key code of Q is that of the key right of Tab.
constexpr int kKeyEscape = 0x01;
constexpr int kKey1 = 0x02;  // to kKey5 = 0x06, the top row
constexpr int kKeyBackspace = 0x0E;
constexpr int kKeyQ = 0x10;  // Q W E R T: 0x10 to 0x14
constexpr int kKeyLeftCtrl = 0x1D;
constexpr int kKeyA = 0x1E;  // A S D F G: 0x1E to 0x22
constexpr int kKeyLeftShift = 0x2A;
constexpr int kKeyZ = 0x2C;  // Z X C V B: 0x2C to 0x30
constexpr int kKeyRightShift = 0x36;
constexpr int kKeyRightCtrl = 0x9D;
constexpr int kKeyPageUp = 0xC9;
constexpr int kKeyPageDown = 0xD1;
constexpr int kKeyTab = 0x0F;
constexpr int kKeyEnter = 0x1C;
constexpr int kKeyL = 0x26;
constexpr int kKeySpace = 0x39;
constexpr int kKeyF2 = 0x3C;
constexpr int kKeyF11 = 0x57;
constexpr int kKeyKeypadEnter = 0x9C;
constexpr int kKeyUp = 0xC8;
constexpr int kKeyLeft = 0xCB;
constexpr int kKeyRight = 0xCD;
constexpr int kKeyDown = 0xD0;
// 1 while the key is held, or when it was pressed since the last
// PumpMessages (a tap shorter than a frame still counts for that frame);
// else 0. Keys are seen while the window has the keyboard focus.
int IsKeyHeld(int keyCode);
// Window pixels, not clamped: outside the window they run past the edges.
int GetMousePosition(int* x, int* y);
constexpr int kMouseLeft = 1;
constexpr int kMouseRight = 2;
constexpr int kMouseMiddle = 4;
// Bit set of the buttons held now.
int GetMouseButtons();
// Notches the mouse wheel turned over the window since the last
// PumpMessages: positive away from the user (up), negative towards.
int GetMouseWheel();

// ---- drawing (sdl/) -------------------------------------------------------

constexpr int kBackBuffer = -2;
constexpr int kBlendNone = 0;
constexpr int kBlendAlpha = 1;

Colour MakeColour(int r, int g, int b);
// filled: x1 <= x < x2, y1 <= y < y2; not filled: the 1-pixel border of it.
int DrawRect(int x1, int y1, int x2, int y2, Colour colour, int filled);
// kBlendAlpha with alpha a: result = new * a/255 + old * (1 - a/255).
int SetBlendMode(int mode, int alpha);
int MakeImage(int width, int height, int withAlpha);
// kBackBuffer or an image handle; drawing is clipped to the target.
int SetDrawTarget(int target);
// Back buffer: background colour. Image with alpha: fully transparent.
int ClearDrawTarget();
int DrawImage(int x, int y, int image, int transparent);
int DeleteAllImages();

// ---- text (sdl/) ----------------------------------------------------------

constexpr int kFontAntialiased = 2;
// size is the character height in pixels; thickness -1 is the default (600).
// A face that is not installed is replaced by a substitute with Japanese
// glyphs.
int CreateFontToHandle(const char* face, int size, int thickness, int type, int charSet = -1,
                       int edgeSize = -1, int italic = 0);
// Width in pixels of the formatted UTF-8 text: the sum of glyph advances.
int FormattedTextWidth(int font, const char* format, ...)
    __attribute__((format(BOARD_PRINTF_FORMAT, 2, 3)));
// (x, y) is the top-left of the first character cell; clipped, never wrapped.
int DrawFormattedText(int x, int y, Colour colour, int font, const char* format, ...)
    __attribute__((format(BOARD_PRINTF_FORMAT, 5, 6)));

// ---- sound (sound/) -------------------------------------------------------

constexpr int kPlayOnce = 1;  // plays in the background, ends by itself
constexpr int kPlayLoop = 3;  // plays until stopped

// WAV, Ogg Vorbis, Ogg Opus or MP3, recognised by content; -1 otherwise.
// A sound of more than a second plays from its file, which it keeps open
// (renaming or deleting the file does not stop it): only its first half
// second is decoded at load, the rest while it plays.
int LoadSound(const char* path, int playbackBuffers);
int StartSound(int sound, int playType, int fromStart);
// 1 playing, 0 not playing, -1 invalid handle.
int GetSoundState(int sound);
// Stops the sound; GetSoundState reads 0 at once. The sound ends with a
// ramp of a few milliseconds, never with a click.
int StopSound(int sound);
// Lets the playing sound fall to silence over the time given, in a straight
// line, then stops it; GetSoundState reads 1 until then. 0 or less stops it
// as StopSound does. A sound that is not playing is left unchanged.
int FadeOutSound(int sound, int milliseconds);
// level 0..255; attenuation 5000 * log10(level / 255) hundredths of a dB.
int SetSoundVolume(int level, int sound);
// A gain of its own for the sound, in dB (-100 to +24), on top of the
// level SetSoundVolume gives it; 0 at first. Heard at once on a playing
// sound, without a click, and on later starts. The mix of all sounds never
// goes past full scale: a sum that would is turned down, never clipped.
int SetSoundGainDb(int sound, double decibels);

// Where a sound is, as the mixer plays it: its length and, while it plays,
// the place of its current start. Milliseconds.
struct SoundTimes {
  int lengthMs;     // the whole sound; -1 when not known
  int lengthExact;  // 0 while lengthMs is the file's own estimate (an MP3
                    // whose frames are being counted in the background)
  int playing;      // 1 while it plays (as GetSoundState)
  int looping;      // 1 when the start playing loops
  int positionMs;   // how far the current pass has played; 0 when not playing
  int fadeLeftMs;   // the fade-out's time left; -1 when not fading
};
// 0 with times filled, or -1 for an invalid handle.
int GetSoundTimes(int sound, SoundTimes* times);

// A sound file's loudness as EBU R128 measures it, and the file's size and
// modification time when it was measured.
struct SoundLoudness {
  double loudnessLufs;  // integrated; -HUGE_VAL for a file that is silent
  double truePeakDb;    // true peak, dBTP
  long long size;
  long long modified;  // seconds since 1970
};
// Measures the file at path (from the current directory) on a thread of the
// sound engine, once the board has shown its first frame, one file after
// another: a request number (1 or more), or -1 when the file cannot be
// opened.
int RequestSoundLoudness(const char* path);
// 1 with loudness filled once measured, 0 while the request waits or runs,
// -1 when the file could not be measured or the request is unknown. A
// request answered with 1 or -1 is forgotten.
int TakeSoundLoudness(int request, SoundLoudness* loudness);
int DeleteSound(int sound);
int DeleteAllSounds();

// ---- sound outputs (sound/) -----------------------------------------------

// The main output plays the board's sounds; the cue output plays previews
// on a device of its own (headphones), off until a device is chosen for it.
constexpr int kSoundOutputMain = 0;
constexpr int kSoundOutputCue = 1;
// The system's output devices, by name (UTF-8), as last seen: the list is
// looked at again about twice a second.
int CountSoundOutputs();
// 0, or -1 for no such index or a name cut to fit size.
int GetSoundOutputName(int index, char* name, int size);
// Chooses the output's device by name: "" is the system's default for the
// main output and no device for the cue. May come before InitKit. The
// change is made in the background: sounds playing move to the new device
// without stopping. A chosen device that is not there (or goes away) is
// looked for again about twice a second; meanwhile the main output plays
// on the system's default, or, when there is none, on no device at all.
int SetSoundOutput(int output, const char* name);
constexpr int kOutputPlaying = 1;  // on a device
constexpr int kOutputSilent = 0;   // no device: sounds go on and end in time, unheard
constexpr int kOutputOff = -1;     // the cue without a device chosen
// What the output does now; the device's name into device (when not null)
// while it plays, and *fallback (when not null) 1 when the main output
// plays on the default because the chosen device is not there.
int GetSoundOutputState(int output, char* device, int size, int* fallback);
// A preview: the sound on the cue output, from its start, once; the main
// output is left as it is. 0, or -1 for an invalid handle.
int StartSoundPreview(int sound);
int StopSoundPreview(int sound);
// 1 while the sound's preview plays, 0 when it does not, -1 for an
// invalid handle.
int GetSoundPreviewState(int sound);
int StopAllSoundPreviews();

// ---- current directory (posix/, win32/) -----------------------------------

// Returns the length written (without the NUL), or 0 on failure.
unsigned GetCurrentDirectoryA(unsigned bufferLength, char* buffer);
// Non-zero on success.
int SetCurrentDirectoryA(const char* path);

// ---- file-open dialog (gtk/, commdlg/) ------------------------------------

#ifndef _WIN32
using DWORD = std::uint32_t;
using WORD = std::uint16_t;

constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

struct OPENFILENAMEA {
  DWORD lStructSize;
  void* hwndOwner;
  void* hInstance;
  const char* lpstrFilter;  // pairs of label / pattern, double-NUL ended
  char* lpstrCustomFilter;  // label / last pattern the user confirmed with
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 0: the custom filter, 1..n: the pairs above
  char* lpstrFile;     // in: initial file; out: the chosen full path
  DWORD nMaxFile;
  char* lpstrFileTitle;  // out: the chosen file's name
  DWORD nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  const char* lpstrDefExt;
  std::intptr_t lCustData;
  void* lpfnHook;
  const char* lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
#endif

// Modal. Non-zero with lpstrFile set on confirm; 0 on cancel or when no
// dialog can be shown.
int GetOpenFileNameA(OPENFILENAMEA* record);

// ---- files dropped on the window (sdl/) -----------------------------------

constexpr int kMaxDragFiles = 20;
constexpr int kDragPathLength = 4096;  // a full path as long as the system allows

// One drop: the files let go on the window at once, in their order.
struct DragFiles {
  int x;  // where they were let go, in the board's pixels as the mouse reads
  int y;
  int count;                                   // at most kMaxDragFiles
  char paths[kMaxDragFiles][kDragPathLength];  // empty where a path does not fit
};

// 1: the window takes files dropped on it (the default); 0: it refuses them.
int SetDragFileValidFlag(int enabled);
// Takes the oldest drop not taken yet into drop: 1, or 0 when none waits.
int GetDragFiles(DragFiles* drop);

// ---- files (posix/, win32/) -----------------------------------------------

// Replaces the file at path with data, whole: written to a new file beside
// it, flushed to disk, then renamed over the old one. 0, or -1 with the old
// file left as it was.
int SaveFileWhole(const char* path, const char* data, unsigned size);
// Copies existingPath to newPath whole, as SaveFileWhole writes: nothing
// appears at newPath until the copy is complete and flushed. With
// failIfExists, a file already at newPath is never replaced. Non-zero on
// success; 0 with nothing left behind.
int CopyFileA(const char* existingPath, const char* newPath, int failIfExists);
// The absolute form of path with every link resolved, into buffer: its
// length, or 0 when the path does not exist or does not fit.
unsigned GetFullPathNameA(const char* path, unsigned bufferLength, char* buffer, char** filePart);

// The size and modification time (seconds since 1970) of the regular file
// at path: 0, or -1 when there is none.
int GetFileStamp(const char* path, long long* size, long long* modified);

// Reads the file at path from its start, handing each piece read to take
// (which returns 0 to stop there). Only a regular file is read: anything
// else (a FIFO, a device) is never opened for reading in a way that could
// wait. 0 when read; kReadMissing when nothing is at path; kReadRefused when
// something is there that cannot be read (no permission, not a regular
// file, a read error).
constexpr int kReadMissing = -1;
constexpr int kReadRefused = -2;
int ReadFileByParts(const char* path, int (*take)(const char* part, unsigned size, void* context),
                    void* context);

// ---- work off the frame (posix/, win32/) ----------------------------------

// Runs job(data) on a thread of its own and returns at once: 0, or -1 when
// the job handed over before has not ended yet or no thread can be made
// (the job has not run then). One job at a time.
int RunInBackground(void (*job)(void* data), void* data);
// 1 while the job handed to RunInBackground runs, else 0.
int BackgroundBusy();
// Waits until no job runs, at most milliseconds: 0, or -1 when one still runs.
int WaitForBackground(int milliseconds);

// ---- time and ending (sdl/) -----------------------------------------------

// Milliseconds on a steady clock from an arbitrary start; never goes back.
long long GetNowMilliseconds();
// handler runs once, on the thread that found it, when the window system is
// gone for good (the display's connection broke): the program ends right
// after it returns, with the exit code it returns. The board saves there.
// (SIGHUP, SIGTERM and SIGINT, and their Windows forms, are seen instead
// as the window being closed: PumpMessages returns -1.)
int SetDisplayLostHandler(int (*handler)());

// ---- text (posix/, win32/) ------------------------------------------------

// text in code page 932 (Shift_JIS, as Japanese Windows writes it) as UTF-8
// into buffer: its length, or -1 when text is not valid CP932 or does not fit.
int ConvertCp932ToUtf8(const char* text, char* buffer, unsigned bufferLength);

// ---- folders (posix/, win32/) ---------------------------------------------

#ifndef _WIN32
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
#endif
// The attributes of the file or folder at path (FILE_ATTRIBUTE_DIRECTORY
// for a folder), or INVALID_FILE_ATTRIBUTES when nothing is there.
DWORD GetFileAttributesA(const char* path);
// Makes one folder, private to the user (its parent must exist). Non-zero
// on success; 0 when it cannot be made or is there already.
int CreateDirectoryA(const char* path, void* securityAttributes);

#ifndef _WIN32
constexpr unsigned MAX_PATH = 260;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
#endif
// The user's folder for program data into path (MAX_PATH bytes): with
// CSIDL_LOCAL_APPDATA, $XDG_DATA_HOME, else ~/.local/share (on Windows, the
// user's local application data folder). 0, or -1 when
// there is no such folder to name (it need not exist yet).
int SHGetFolderPathA(void* owner, int folder, void* token, DWORD flags, char* path);

// ---- commands from other programs (sdl/) ----------------------------------

// The outcomes of SendRemoteLine.
constexpr int kRemoteTaken = 0;      // the running board took the line
constexpr int kRemoteNoBoard = 1;    // no board runs: nothing was started
constexpr int kRemoteNoAnswer = -1;  // a board runs but did not take it in time
// The next line another program of this user's sent the running board (one
// line, without its line break) into line, never waiting: its length, or
// -1 when none waits.
int TakeRemoteLine(char* line, int length);
// From a program that is not the board: hands the line to the board that
// runs for this user, waiting at most a few seconds for it to be taken.
int SendRemoteLine(const char* line);

// ---- OSC remote control ------------------------------------------------------

// Who sent a message: an IPv4 address (host byte order) and a UDP port.
struct OscPeer {
  unsigned address;
  int port;
};
constexpr int kOscPathLength = 64;  // a longer address is no message the board takes
constexpr int kOscArguments = 4;    // arguments kept of a message
// One message as read from the port: its address, the type tags of its
// first arguments and the values of those that are numbers.
struct OscMessage {
  char path[kOscPathLength];
  int count;                      // all its arguments, kept or not
  char types[kOscArguments + 1];  // 'i', 'f', 'd', 'h', 's', ...: NUL ended
  double values[kOscArguments];   // each number's value; 0 for the rest
  OscPeer from;
};
// Opens the port for OSC messages over UDP: on 127.0.0.1 alone, or on every
// address of the machine when network is true; port 0 takes a free one. An
// open port is closed first. 0, -1 when it cannot be opened (in use), or
// kOscNotBuilt in a build without OSC.
constexpr int kOscNotBuilt = -2;
int OpenOscPort(int port, bool network);
void CloseOscPort();
// The port open now, 0 when none is.
int OscPortNumber();
// The next datagram, never waiting: 1 with message filled, 0 when none
// waits, -1 for one that is no OSC message or is too large (dropped).
int TakeOscMessage(OscMessage* message);
// Sends one message to peer from the open port: its arguments are numbers,
// of the types given ('i' or 'f'), one value each. 0, or -1.
int SendOscMessage(const OscPeer& peer, const char* path, const char* types, const double* values);
// ---- MIDI controllers ----------------------------------------------------

constexpr int kMidiNameLength = 128;  // a port's name, with its end
constexpr int kMidiInputsMost = 8;    // inputs listened to at once
constexpr int kMidiBytesMost = 3;     // a message's bytes handed over (no sysex)
// The system's MIDI service the ports come from (Linux; Windows has WinMM).
constexpr int kMidiSystemAuto = 0;  // the ALSA sequencer where it exists, else JACK
constexpr int kMidiSystemAlsa = 1;
constexpr int kMidiSystemJack = 2;

struct MidiMessage {
  int input;  // which of the inputs listened to: 0..kMidiInputsMost-1
  int length;
  unsigned char bytes[kMidiBytesMost];
};

// The MIDI inputs the system offers now, by name, as last seen (the list is
// looked at again every second or two, away from the frame): their count.
int ListMidiInputs(char (*names)[kMidiNameLength], int most);
// 1 where the MIDI service may be chosen (kMidiSystemAlsa or
// kMidiSystemJack), 0 where the system has only one.
int MidiSystemsToChoose();
// The inputs to listen to, by name, in place of those before: each is
// opened when the system offers it, and again after it went away and came
// back. Returns at once; the ports open in the background.
void ListenToMidiInputs(int system, const char (*names)[kMidiNameLength], int count);
// 1 while input (an index into the names given) is open, else 0; openings
// counts how often it was opened (a device plugged back in counts again).
int MidiInputOpen(int input, int* openings);
// 1 when the input's device also has an output the pad lights go to.
int MidiInputHasLights(int input);
// The oldest message received and not yet taken, never waiting: 1, or 0
// when none waits.
int TakeMidiMessage(MidiMessage* message);
// Sends a short message to the output of the input's device; dropped when
// it has none. Never waits.
void SendMidiToInput(int input, const unsigned char* bytes, int length);
