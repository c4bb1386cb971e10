// OSC remote control: a Stream Deck (through Companion) or any OSC client
// plays the board over UDP, through the same actions as the command line,
// and reads back which buttons play, the time they have left and the page.
//
//   /zarbelle/play N, /zarbelle/stop N, /zarbelle/toggle N   N = 1..120
//   /zarbelle/stop_all, /zarbelle/fade_all
//   /zarbelle/page P       P = 1..6; without P: answered with /zarbelle/page P
//   /zarbelle/level L      percent 0..100, the strip of the page shown
//   /zarbelle/level/main L, /zarbelle/level/page6 L   the strip of slots 1-100, of 101-120
//   /zarbelle/button/level N DB   the button's own level, -40..+12 dB
//   /zarbelle/state N      answered with /zarbelle/state N PLAYING LEFT LOADED
//   /zarbelle/subscribe    the sender is sent every change of state and page
//   /zarbelle/unsubscribe
//
// Numbers come as int32 or float32 (or double, int64): a button or a page
// must be whole. Anything else is ignored and counted.
#pragma once

#include "board/remote_command.h"
#include "platform/platform.h"

struct SoundBoard;

constexpr int kOscDefaultPort = 9000;
constexpr int kOscLowestPort = 1024;
constexpr int kOscHighestPort = 65535;
// Messages handled in one frame at most: the rest wait for the next frames.
constexpr int kOscMessagesPerFrame = 64;
// Clients that may subscribe at once, and how long a subscription lasts
// unless renewed by another /zarbelle/subscribe.
constexpr int kOscSubscribers = 8;
constexpr int kOscSubscriptionSeconds = 600;
// State messages sent to one subscriber in one frame at most.
constexpr int kOscStatesPerFrame = 40;

enum class OscRequestKind {
  kCommand,      // command: as the command line's
  kButtonLevel,  // button and levelDb
  kState,        // button: its state sent back
  kPageAsked,    // the page shown sent back
  kSubscribe,
  kUnsubscribe,
};

struct OscRequest {
  OscRequestKind kind = OscRequestKind::kCommand;
  RemoteCommand command;  // kCommand
  int button = 0;         // 1..120: kButtonLevel, kState
  int levelDb = 0;        // kButtonLevel
  int strip = 0;          // a level command's strip: 0 the page shown's, 1 main, 6 page 6
};

// What the message asks for; false for anything the board does not take
// (unknown address, wrong number or types of arguments, out of range).
bool ReadOscRequest(const OscMessage& message, OscRequest* request);

// Every frame: opens or closes the port as the settings say, acts on the
// messages that came since the last frame (kOscMessagesPerFrame at most),
// answers the ones that ask, and tells the subscribers what changed.
void RunOscRemote(SoundBoard* board);
// At the end, and for a new board: the port closed, every subscriber gone.
void CloseOscRemote();
void ResetOscRemote();

// For the panel: whether the port is open, and the port last refused (0
// none) while the settings ask for one.
bool OscRemoteListening();
int OscRemoteRefusedPort();
// True once the port was asked for in a build without OSC.
bool OscRemoteNotBuilt();
// Messages and datagrams ignored since the board started.
int IgnoredOscMessages();
int OscSubscriberCount();
