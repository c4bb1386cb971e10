/*
 * Lets other programs drive the board over OSC and keeps subscribers told of its state. Each frame
 * RunOscRemote first brings the port in line with the settings, then takes a bounded number of
 * messages, which ReadOscRequest checks and RunOscRequest carries out, and last sends each
 * subscriber what differs from what it was last sent. The port, the retry time and the subscribers
 * share one static state that goes back to its defaults on closing. Button and page numbers count
 * from 1 in messages and from 0 in the board's arrays.
 */
#include "board/osc_remote.h"

#include <cmath>
#include <cstring>

#include "board/board.h"
#include "slots/slot.h"

namespace {

constexpr const char* kStatePath = "/zarbelle/state";
constexpr const char* kPagePath = "/zarbelle/page";
// After a port was refused, how long before it is tried again.
constexpr int kRetryMilliseconds = 2000;

struct OscAddress {
  const char* path;
  RemoteAction action;
};

constexpr OscAddress kButtonAddresses[] = {
    {"/zarbelle/play", RemoteAction::kPlay},
    {"/zarbelle/stop", RemoteAction::kStop},
    {"/zarbelle/toggle", RemoteAction::kToggle},
};
constexpr OscAddress kBoardAddresses[] = {
    {"/zarbelle/stop_all", RemoteAction::kStopAll},
    {"/zarbelle/fade_all", RemoteAction::kFadeAll},
};

struct OscStrip {
  const char* path;
  int strip;
};
// Strip 0 leaves the level to RunRemoteCommand, while the other two go to SetStripLevel, which
// takes kPageCount as page 6 and any other number as the main strip.
constexpr OscStrip kStripAddresses[] = {
    {"/zarbelle/level", 0},
    {"/zarbelle/level/main", 1},
    {"/zarbelle/level/page6", kPageCount},
};

// A button as a subscriber last heard of it.
struct ButtonState {
  int loaded;       // 1 with a sound
  int playing;      // 1 while it plays
  int leftMs;       // time left while it plays (the fade's while fading), else 0
  int shownSecond;  // leftMs in whole seconds, rounded up: sent again when it changes
};

// One place in the fixed table of subscribers. known and sent are indexed by slot from 0, and an
// entry changes only after its message was sent, so a failed send is tried again.
struct Subscriber {
  bool used;
  OscPeer peer;
  long long until;
  bool known[kSlotCount];  // false: not sent yet
  ButtonState sent[kSlotCount];
  int pageSent;  // 0 not sent yet
};

struct OscRemote {
  bool open;
  // The port and network setting last tried, whether or not it opened.
  int port;
  bool network;
  // 0 when no refusal stands.
  int refusedPort;
  bool refusedNetwork;
  bool notBuilt;  // this build of the board has no OSC
  long long retryAt;
  Subscriber subscribers[kOscSubscribers];
};

OscRemote remote;
// Kept outside remote, so closing or resetting the port does not clear the count.
int ignoredMessages = 0;

bool IsNumber(char type) {
  return type == 'i' || type == 'f' || type == 'd' || type == 'h';
}

// Leaves *value alone unless the argument exists, is a number and lies within the bounds, both
// included.
bool NumberArgument(const OscMessage& message, int index, double lowest, double highest,
                    double* value) {
  if (index >= message.count || index >= kOscArguments) return false;
  if (!IsNumber(message.types[index])) return false;
  const double read = message.values[index];
  // NaN needs its own test, because it would pass both range comparisons.
  if (!std::isfinite(read) || read < lowest || read > highest) return false;
  *value = read;
  return true;
}

bool WholeArgument(const OscMessage& message, int index, int lowest, int highest, int* value) {
  double read = 0.0;
  // Accepts a whole number sent as a float, so 7.0 names button 7 and 7.5 is refused.
  if (!NumberArgument(message, index, lowest, highest, &read) || read != std::floor(read))
    return false;
  *value = static_cast<int>(read);
  return true;
}

bool SamePeer(const OscPeer& a, const OscPeer& b) {
  return a.address == b.address && a.port == b.port;
}

void ForgetSubscribers() {
  // Clearing used is enough, since Subscribe resets a place in full before it is taken again.
  for (Subscriber& subscriber : remote.subscribers) subscriber.used = false;
}

ButtonState StateOf(const SoundBoard* board, int index) {
  ButtonState state{};
  const SoundSlot* slot = board->slots[index];
  if (slot == nullptr || slot->soundHandle == -1) return state;
  state.loaded = 1;
  SoundTimes times{};
  if (GetSoundTimes(slot->soundHandle, &times) != 0 || times.playing != 1) return state;
  state.playing = 1;
  int left = times.fadeLeftMs;
  // A negative fade time means the time left comes from length and position; with a negative
  // length as well, it is 0.
  if (left < 0) left = times.lengthMs >= 0 ? times.lengthMs - times.positionMs : 0;
  state.leftMs = left > 0 ? left : 0;
  // Rounding up keeps 0 for a sound with no time left: 1 ms shows as 1 second, 1000 as 1 and 1001
  // as 2.
  state.shownSecond = (state.leftMs + 999) / 1000;
  return state;
}

bool SendState(const OscPeer& peer, int index, const ButtonState& state) {
  // The order must match the type string "iifi": button number, playing, seconds left, loaded.
  // 2500 ms is sent as 2.5.
  const double values[] = {static_cast<double>(index + 1), static_cast<double>(state.playing),
                           state.leftMs / 1000.0, static_cast<double>(state.loaded)};
  return SendOscMessage(peer, kStatePath, "iifi", values) == 0;
}

bool SendPage(const OscPeer& peer, const SoundBoard* board) {
  const double values[] = {static_cast<double>(board->pageIndex + 1)};
  return SendOscMessage(peer, kPagePath, "i", values) == 0;
}

// Ends the subscriptions that ran out, telling each subscriber so with
// "/zarbelle/subscribed 0": a client that shows the board's state knows
// that it is no longer kept up to date.
void EndExpiredSubscribers(long long now) {
  for (Subscriber& subscriber : remote.subscribers) {
    if (!subscriber.used || subscriber.until > now) continue;
    // Cleared whether or not the notice can be sent, so the peer is told at most once.
    subscriber.used = false;
    const double none[] = {0};
    SendOscMessage(subscriber.peer, "/zarbelle/subscribed", "i", none);
  }
}

// Any message from a subscriber keeps its subscription for another while.
void RenewSubscriber(const OscPeer& peer) {
  const long long now = GetNowMilliseconds();
  // Expired subscriptions end first, so a message that comes too late does not revive one; that
  // peer has to subscribe again.
  EndExpiredSubscribers(now);
  for (Subscriber& subscriber : remote.subscribers) {
    if (subscriber.used && SamePeer(subscriber.peer, peer)) {
      subscriber.until = now + kOscSubscriptionSeconds * 1000LL;
    }
  }
}

bool Subscribe(const OscPeer& peer) {
  const long long now = GetNowMilliseconds();
  EndExpiredSubscribers(now);
  Subscriber* place = nullptr;
  for (Subscriber& subscriber : remote.subscribers) {
    if (subscriber.used && SamePeer(subscriber.peer, peer)) {
      place = &subscriber;
      break;
    }
    // The first free place is only remembered and the search goes on, because the same peer may
    // sit further along and would otherwise be entered twice.
    if (!subscriber.used && place == nullptr) place = &subscriber;
  }
  // With every place taken the peer gets no answer, and the request counts as ignored.
  if (place == nullptr) return false;
  // Renewed or new: the whole state is sent again, a little each frame.
  *place = Subscriber{};
  place->used = true;
  place->peer = peer;
  place->until = now + kOscSubscriptionSeconds * 1000LL;
  // The answer carries the number of seconds the subscription lasts without another message.
  const double seconds[] = {static_cast<double>(kOscSubscriptionSeconds)};
  SendOscMessage(peer, "/zarbelle/subscribed", "i", seconds);
  return true;
}

void Unsubscribe(const OscPeer& peer) {
  for (Subscriber& subscriber : remote.subscribers) {
    if (subscriber.used && SamePeer(subscriber.peer, peer)) subscriber.used = false;
  }
}

void SetStripLevel(SoundBoard* board, int strip, float level) {
  if (strip == kPageCount) {
    board->page6Volume = level;
    ApplyPage6Volume(board);
  } else {
    board->mainVolume = level;
    ApplyMainVolume(board);
  }
}

// False when the request could not be carried out.
bool RunOscRequest(SoundBoard* board, const OscPeer& from, const OscRequest& request) {
  switch (request.kind) {
    case OscRequestKind::kCommand:
      if (request.command.action == RemoteAction::kLevel && request.strip != 0) {
        SetStripLevel(board, request.strip, request.command.level);
      } else {
        RunRemoteCommand(board, request.command);
      }
      return true;
    case OscRequestKind::kButtonLevel: {
      // request.button is at least 1 and at most kSlotCount when it comes from ReadOscRequest, so
      // the index stays within the slots.
      SoundSlot* slot = board->slots[request.button - 1];
      if (slot == nullptr || slot->soundHandle == -1) return false;
      // Given to its sound in this frame's pass over the levels.
      slot->levelDb = request.levelDb;
      return true;
    }
    case OscRequestKind::kState:
      // Answers only the one who asked and leaves the record of what subscribers were sent as it
      // is. A failed send is not counted as an ignored message.
      SendState(from, request.button - 1, StateOf(board, request.button - 1));
      return true;
    case OscRequestKind::kPageAsked:
      SendPage(from, board);
      return true;
    case OscRequestKind::kSubscribe:
      return Subscribe(from);
    case OscRequestKind::kUnsubscribe:
      Unsubscribe(from);
      return true;
  }
  return false;
}

// Opens, moves or closes the port as the board's settings ask.
void FollowSettings(const SoundBoard* board) {
  const bool moved = remote.port != board->oscPort || remote.network != board->oscNetwork;
  // A changed port or network setting closes the old port here and opens the new one further down
  // in the same call. Subscribers are dropped without notice and must subscribe again.
  if (remote.open && (!board->oscEnabled || moved)) {
    CloseOscPort();
    ForgetSubscribers();
    remote.open = false;
  }
  if (!board->oscEnabled) {
    // Forgets the refusal, so switching OSC off and on again tries the port at once.
    remote.refusedPort = 0;
    return;
  }
  if (remote.open) return;
  const long long now = GetNowMilliseconds();
  // The wait holds only for the very settings that were refused; another port or network choice is
  // tried at once.
  if (remote.refusedPort == board->oscPort && remote.refusedNetwork == board->oscNetwork &&
      now < remote.retryAt)
    return;
  remote.port = board->oscPort;
  remote.network = board->oscNetwork;
  const int opened = OpenOscPort(board->oscPort, board->oscNetwork);
  // Set anew at each attempt, so it tells of the latest one only.
  remote.notBuilt = opened == kOscNotBuilt;
  if (opened == 0) {
    remote.open = true;
    remote.refusedPort = 0;
  } else {
    remote.refusedPort = board->oscPort;
    remote.refusedNetwork = board->oscNetwork;
    remote.retryAt = now + kRetryMilliseconds;
  }
}

void TellSubscribers(const SoundBoard* board) {
  // Needed here as well, because a subscriber that has gone quiet may expire in a frame without
  // messages.
  EndExpiredSubscribers(GetNowMilliseconds());
  bool any = false;
  for (const Subscriber& subscriber : remote.subscribers) any = any || subscriber.used;
  if (!any) return;
  // Worked out once and shared by all subscribers, and not at all when there are none.
  ButtonState states[kSlotCount];
  for (int i = 0; i < kSlotCount; ++i) states[i] = StateOf(board, i);
  for (Subscriber& subscriber : remote.subscribers) {
    if (!subscriber.used) continue;
    // pageSent moves on only when the send succeeds, so a failed page message is repeated next
    // frame.
    if (subscriber.pageSent != board->pageIndex + 1 && SendPage(subscriber.peer, board))
      subscriber.pageSent = board->pageIndex + 1;
    // Each subscriber has its own budget. Changes beyond it stay marked as different and go out in
    // later frames, lower buttons first.
    int budget = kOscStatesPerFrame;
    for (int i = 0; i < kSlotCount && budget > 0; ++i) {
      const ButtonState& now_state = states[i];
      const ButtonState& sent = subscriber.sent[i];
      // leftMs is left out of the comparison, since it changes all the time while a sound plays.
      // The whole second stands for it, which gives about one message a second for each playing
      // button.
      if (subscriber.known[i] && sent.loaded == now_state.loaded &&
          sent.playing == now_state.playing && sent.shownSecond == now_state.shownSecond)
        continue;
      --budget;
      // After a failed send the rest waits for the next frame, and this button is still seen as
      // changed then.
      if (!SendState(subscriber.peer, i, now_state)) break;
      subscriber.sent[i] = now_state;
      subscriber.known[i] = true;
    }
  }
}

}  // namespace

bool ReadOscRequest(const OscMessage& message, OscRequest* request) {
  const char* path = message.path;
  // Copied to *request only once the path and all its arguments have been accepted, so a refused
  // message leaves the caller's request as it was.
  OscRequest read;
  for (const OscAddress& address : kButtonAddresses) {
    if (std::strcmp(path, address.path) != 0) continue;
    read.command.action = address.action;
    // The argument count must match exactly: a missing or an extra argument refuses the message.
    if (message.count != 1 || !WholeArgument(message, 0, 1, kSlotCount, &read.command.number))
      return false;
    *request = read;
    return true;
  }
  for (const OscAddress& address : kBoardAddresses) {
    if (std::strcmp(path, address.path) != 0) continue;
    if (message.count != 0) return false;
    read.command.action = address.action;
    *request = read;
    return true;
  }
  for (const OscStrip& address : kStripAddresses) {
    if (std::strcmp(path, address.path) != 0) continue;
    double level = 0.0;
    if (message.count != 1 || !NumberArgument(message, 0, 0.0, 100.0, &level)) return false;
    read.command.action = RemoteAction::kLevel;
    read.command.level = static_cast<float>(level);
    read.strip = address.strip;
    *request = read;
    return true;
  }
  if (std::strcmp(path, kPagePath) == 0) {
    // The same path asks and sets: without an argument it asks for the page, with one it turns to
    // that page.
    if (message.count == 0) {
      read.kind = OscRequestKind::kPageAsked;
    } else if (message.count != 1 ||
               !WholeArgument(message, 0, 1, kPageCount, &read.command.number)) {
      return false;
    }
    if (message.count == 1) read.command.action = RemoteAction::kPage;
    *request = read;
    return true;
  }
  if (std::strcmp(path, "/zarbelle/button/level") == 0) {
    double level = 0.0;
    if (message.count != 2 || !WholeArgument(message, 0, 1, kSlotCount, &read.button) ||
        !NumberArgument(message, 1, kLowestLevelDb, kHighestLevelDb, &level))
      return false;
    read.kind = OscRequestKind::kButtonLevel;
    // Rounded to whole decibels after the range check; halves go away from zero, so -3.5 becomes
    // -4.
    read.levelDb = static_cast<int>(std::lround(level));
    *request = read;
    return true;
  }
  if (std::strcmp(path, kStatePath) == 0) {
    if (message.count != 1 || !WholeArgument(message, 0, 1, kSlotCount, &read.button)) return false;
    read.kind = OscRequestKind::kState;
    *request = read;
    return true;
  }
  // With an argument this path matches nothing below either, and the message is refused.
  if (message.count == 0 && std::strcmp(path, "/zarbelle/subscribe") == 0) {
    read.kind = OscRequestKind::kSubscribe;
    *request = read;
    return true;
  }
  if (message.count == 0 && std::strcmp(path, "/zarbelle/unsubscribe") == 0) {
    read.kind = OscRequestKind::kUnsubscribe;
    *request = read;
    return true;
  }
  return false;
}

void RunOscRemote(SoundBoard* board) {
  FollowSettings(board);
  if (!remote.open) return;
  // The limit keeps a flood of messages from holding up the frame.
  for (int taken = 0; taken < kOscMessagesPerFrame; ++taken) {
    OscMessage message{};
    const int got = TakeOscMessage(&message);
    if (got == 0) break;
    // Comes before the request is run, so an unsubscribe still has the last word. Even a message
    // that is then refused renews its sender's subscription.
    if (got > 0) RenewSubscriber(message.from);
    OscRequest request;
    // The order of the tests matters: a failed take is never read, and a request is run only after
    // it was read whole.
    if (got < 0 || !ReadOscRequest(message, &request) ||
        !RunOscRequest(board, message.from, request))
      ++ignoredMessages;
  }
  // Comes after the requests, so changes they made to the page or the sounds can go out in the
  // same frame.
  TellSubscribers(board);
}

void CloseOscRemote() {
  if (remote.open) CloseOscPort();
  // Drops the subscribers without telling them. The next RunOscRemote opens the port again if the
  // settings still ask for it.
  remote = OscRemote{};
}

void ResetOscRemote() {
  CloseOscRemote();
}

bool OscRemoteListening() {
  return remote.open;
}

bool OscRemoteNotBuilt() {
  return remote.notBuilt;
}

int OscRemoteRefusedPort() {
  return remote.refusedPort;
}

int IgnoredOscMessages() {
  return ignoredMessages;
}

int OscSubscriberCount() {
  int count = 0;
  const long long now = GetNowMilliseconds();
  for (const Subscriber& subscriber : remote.subscribers) {
    // Compares the time itself, because an expired subscriber stays marked as used until the next
    // pass that ends it.
    if (subscriber.used && subscriber.until > now) ++count;
  }
  return count;
}
