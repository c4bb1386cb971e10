// Commands from outside the window: another program of the user's (the
// command line of a second copy) asks the running board to play a button,
// stop it, turn the page or set a level, as a click would.
#pragma once

struct SoundBoard;

enum class RemoteAction {
  kNone,
  kPlay,     // button number: started when it is not playing
  kStop,     // button number: stopped when it is playing
  kToggle,   // button number: as a click on it
  kStopAll,  // as the stop-all button
  kFadeAll,  // as the stop-all button with Shift held
  kPage,     // number: the page shown, 1..kPageCount
  kLevel,    // level: percent of the strip of the page shown
};

struct RemoteCommand {
  RemoteAction action = RemoteAction::kNone;
  int number = 0;      // button 1..120 or page 1..6
  float level = 0.0f;  // 0..100
};

// What the command line asks for.
enum class RemoteArguments {
  kNone,     // no remote option: the board is to start
  kCommand,  // one remote command, in *command
  kBad,      // a remote option misused: *problem says how
};

// Reads the command line for a remote option (--play N, --stop N, --toggle
// N, --stop-all, --fade-all, --page P, --level PERCENT). One such option,
// alone on the line, makes a command; with anything else, with a value out
// of range, or given twice it is refused.
RemoteArguments ReadRemoteArguments(int argc, const char* const* argv, RemoteCommand* command,
                                    const char** problem);

// The command as one line for the socket ("play 7"), without the line
// break; false when it does not fit in length bytes.
bool FormatRemoteLine(const RemoteCommand& command, char* line, int length);
// A line as FormatRemoteLine makes it, without its line break; false for
// anything else (unknown words, values out of range, trailing text).
bool ParseRemoteLine(const char* line, RemoteCommand* command);

// Acts on the command as the board's own controls would.
void RunRemoteCommand(SoundBoard* board, const RemoteCommand& command);

// Every frame: takes the lines that arrived since the last frame and acts
// on them in order. Lines that are no command are dropped and counted.
void RunRemoteCommands(SoundBoard* board);
// The lines dropped so far.
int IgnoredRemoteLines();
