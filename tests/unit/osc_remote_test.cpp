// OSC messages: what each address with its arguments asks of the board,
// the board acting on them in its frames, the answers and the subscribers.
#include "board/osc_remote.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/show_file.h"
#include "board/settings_panel.h"
#include "board_fixture.h"
#include "persistence/show_text.h"
#include "slots/slot.h"

namespace {

// The OSC remote is tested at three depths: ReadOscRequest is called directly on hand-built
// messages, a board on a fake platform runs frame by frame with messages queued in
// fake.oscWaiting, and the OSC settings go through the show text and back. In the board tests
// queuing a message does nothing by itself; the next Frame takes it, acts on it and leaves its
// traces in the fake's sounds, draws and oscSent. Changes to the board's OSC fields likewise take
// effect in the next frame, so each change is followed by one before it is checked.
constexpr OscPeer kClient = {0x7F000001, 40000};

// A message as the port hands it over; types "i", "f", "s", ... one per
// value (a string's value is not used).
OscMessage Message(const char* path, const char* types = "", std::vector<double> values = {}) {
  // Zeroed first, and strncpy leaves the last byte alone, so even a path that is too long ends in
  // a zero.
  OscMessage message{};
  std::strncpy(message.path, path, sizeof message.path - 1);
  // The count comes from the types and not from the values, so "s" without a value is still a
  // message with one argument. A type that has no value beside it gets 0.0.
  message.count = static_cast<int>(std::strlen(types));
  for (int i = 0; i < message.count && i < kOscArguments; ++i) {
    message.types[i] = types[i];
    message.values[i] = i < static_cast<int>(values.size()) ? values[i] : 0.0;
  }
  message.from = kClient;
  return message;
}

// One row of the table below. Which fields are compared depends on the kind: a level command uses
// value and strip, other commands use number, a button level uses number and value, a state
// request number alone. The remaining fields are fillers.
struct ReadCase {
  OscMessage message;
  OscRequestKind kind;
  RemoteAction action;
  int number;    // the command's, or the request's button
  double value;  // a level, or levelDb
  int strip;
};

TEST(OscRequests, EachAddressWithIntsOrFloatsIsRead) {
  using K = OscRequestKind;
  using A = RemoteAction;
  // Strip 0 means that the address named none, 1 is the main strip and 6 that of page 6. A
  // button's level is kept in whole dB, so -6.4 is expected as -6, while a strip's level keeps its
  // fraction, as 62.5 does.
  const ReadCase cases[] = {
      {Message("/zarbelle/play", "i", {1}), K::kCommand, A::kPlay, 1, 0, 0},
      {Message("/zarbelle/play", "f", {120}), K::kCommand, A::kPlay, 120, 0, 0},
      {Message("/zarbelle/play", "d", {7}), K::kCommand, A::kPlay, 7, 0, 0},
      {Message("/zarbelle/play", "h", {8}), K::kCommand, A::kPlay, 8, 0, 0},
      {Message("/zarbelle/stop", "i", {45}), K::kCommand, A::kStop, 45, 0, 0},
      {Message("/zarbelle/toggle", "f", {101}), K::kCommand, A::kToggle, 101, 0, 0},
      {Message("/zarbelle/stop_all"), K::kCommand, A::kStopAll, 0, 0, 0},
      {Message("/zarbelle/fade_all"), K::kCommand, A::kFadeAll, 0, 0, 0},
      {Message("/zarbelle/page", "i", {6}), K::kCommand, A::kPage, 6, 0, 0},
      {Message("/zarbelle/page", "f", {1}), K::kCommand, A::kPage, 1, 0, 0},
      {Message("/zarbelle/page"), K::kPageAsked, A::kNone, 0, 0, 0},
      {Message("/zarbelle/level", "f", {62.5}), K::kCommand, A::kLevel, 0, 62.5, 0},
      {Message("/zarbelle/level", "i", {100}), K::kCommand, A::kLevel, 0, 100, 0},
      {Message("/zarbelle/level/main", "i", {0}), K::kCommand, A::kLevel, 0, 0, 1},
      {Message("/zarbelle/level/page6", "f", {30}), K::kCommand, A::kLevel, 0, 30, 6},
      {Message("/zarbelle/button/level", "if", {3, -6.4}), K::kButtonLevel, A::kNone, 3, -6, 0},
      {Message("/zarbelle/button/level", "fi", {120, 12}), K::kButtonLevel, A::kNone, 120, 12, 0},
      {Message("/zarbelle/button/level", "ii", {1, -40}), K::kButtonLevel, A::kNone, 1, -40, 0},
      {Message("/zarbelle/state", "i", {9}), K::kState, A::kNone, 9, 0, 0},
      {Message("/zarbelle/subscribe"), K::kSubscribe, A::kNone, 0, 0, 0},
      {Message("/zarbelle/unsubscribe"), K::kUnsubscribe, A::kNone, 0, 0, 0},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.message.path) + " " + c.message.types);
    OscRequest request;
    // An ASSERT, since a refused message would leave nothing worth comparing in the request. It
    // ends the whole test, so the rows after a refused one are not run.
    ASSERT_TRUE(ReadOscRequest(c.message, &request));
    EXPECT_EQ(request.kind, c.kind);
    if (c.kind == K::kCommand) {
      EXPECT_EQ(request.command.action, c.action);
      if (c.action == A::kLevel) {
        EXPECT_FLOAT_EQ(request.command.level, static_cast<float>(c.value));
        EXPECT_EQ(request.strip, c.strip);
      } else {
        EXPECT_EQ(request.command.number, c.number);
      }
    } else if (c.kind == K::kButtonLevel) {
      EXPECT_EQ(request.button, c.number);
      EXPECT_EQ(request.levelDb, static_cast<int>(c.value));
    } else if (c.kind == K::kState) {
      EXPECT_EQ(request.button, c.number);
    }
  }
}

TEST(OscRequests, WrongTypesCountsRangesAndAddressesAreRefused) {
  // Several rows sit just past a limit, where converting before checking would let them in: 12.5
  // and -40.5 would be cut to the permitted 12 and -40, and 4294967297 is 2^32 + 1, which becomes
  // button 1 if narrowed to 32 bits. NAN compares false with both limits, so a check that only
  // asks whether a value lies outside them would accept it.
  const OscMessage cases[] = {
      Message("/zarbelle/play"),
      Message("/zarbelle/play", "i", {0}),
      Message("/zarbelle/play", "i", {121}),
      Message("/zarbelle/play", "i", {-3}),
      Message("/zarbelle/play", "f", {7.5}),
      Message("/zarbelle/play", "f", {NAN}),
      Message("/zarbelle/play", "f", {INFINITY}),
      Message("/zarbelle/play", "s"),
      Message("/zarbelle/play", "b"),
      Message("/zarbelle/play", "T"),
      Message("/zarbelle/play", "ii", {1, 2}),
      Message("/zarbelle/stop", "h", {4294967297.0}),
      Message("/zarbelle/toggle", "s"),
      Message("/zarbelle/stop_all", "i", {1}),
      Message("/zarbelle/fade_all", "f", {1}),
      Message("/zarbelle/page", "i", {0}),
      Message("/zarbelle/page", "i", {7}),
      Message("/zarbelle/page", "f", {2.5}),
      Message("/zarbelle/page", "s"),
      Message("/zarbelle/level", "f", {100.01}),
      Message("/zarbelle/level", "f", {-0.5}),
      Message("/zarbelle/level", "f", {NAN}),
      Message("/zarbelle/level", "s"),
      Message("/zarbelle/level"),
      Message("/zarbelle/level/page6", "ff", {1, 2}),
      Message("/zarbelle/button/level", "i", {3}),
      Message("/zarbelle/button/level", "if", {0, 0}),
      Message("/zarbelle/button/level", "if", {3, 12.5}),
      Message("/zarbelle/button/level", "if", {3, -40.5}),
      Message("/zarbelle/button/level", "fs", {3, 0}),
      Message("/zarbelle/state"),
      Message("/zarbelle/state", "i", {121}),
      Message("/zarbelle/subscribe", "i", {1}),
      Message("/zarbelle/unsubscribe", "s"),
      Message("/zarbelle/Play", "i", {1}),
      Message("/zarbelle/play/", "i", {1}),
      Message("/zarbelle", "i", {1}),
      Message("/zarbelle/*", "i", {1}),
      Message("play", "i", {1}),
      Message(""),
  };
  for (const OscMessage& message : cases) {
    SCOPED_TRACE(std::string(message.path) + " " + message.types);
    OscRequest request;
    EXPECT_FALSE(ReadOscRequest(message, &request));
  }
}

// The board in its frames, with messages arriving as from the port.
class OscBoard : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::string list;
    // Buttons 1, 45 and 101 get a sound, and the other lines are empty. They lie on pages 1, 3 and
    // 6, so the tests have a sound on the page shown, one out of sight and one under page 6's own
    // strip.
    for (int i = 1; i <= 120; ++i) list += i == 1 || i == 45 || i == 101 ? "s.wav\n" : "\n";
    WriteFile("se_list.txt", list);
    Loadable("s.wav");
    StartBoard();
    board_->oscEnabled = true;
    // The port is opened in a frame, so one runs here; the tests then begin with OSC already
    // listening.
    Frame();
  }
  void Send(const OscMessage& message) { fake.oscWaiting.push_back(message); }
  // An empty optional is something that arrived but could not be read as a message; the board
  // counts it as ignored.
  void SendGarbage() { fake.oscWaiting.push_back(std::nullopt); }
  void Frame() { BoardTest::Frame(5, 5, 0); }
  bool Playing(int number) const { return fake.sounds[HandleOf(number)].playing; }
  // The replies sent to peer with this path, in order.
  std::vector<FakeOscSent> SentTo(const OscPeer& peer, const std::string& path) const {
    std::vector<FakeOscSent> found;
    for (const FakeOscSent& sent : fake.oscSent) {
      // Address and port must both match. The two clients used in the tests share an address and
      // differ in the port alone.
      if (sent.to.address == peer.address && sent.to.port == peer.port && sent.path == path)
        found.push_back(sent);
    }
    return found;
  }
};

// Leaves OSC as the board starts with it, unlike OscBoard, whose SetUp turns it on. The test must
// call StartBoard itself.
class OscFreshBoard : public BoardTest {
 protected:
  void Frame() { BoardTest::Frame(5, 5, 0); }
};

TEST_F(OscFreshBoard, OffAtFirstOnlyLoopbackUntilOpenedAndClosedWhenTurnedOff) {
  StartBoard();
  EXPECT_FALSE(board_->oscEnabled);
  EXPECT_EQ(board_->oscPort, kOscDefaultPort);
  EXPECT_FALSE(board_->oscNetwork);
  Frame();
  EXPECT_EQ(fake.oscOpens, 0) << "no port is opened while OSC is off";

  board_->oscEnabled = true;
  Frame();
  EXPECT_EQ(fake.oscPort, kOscDefaultPort);
  EXPECT_FALSE(fake.oscNetwork) << "127.0.0.1 alone";
  board_->oscNetwork = true;
  Frame();
  EXPECT_TRUE(fake.oscNetwork);
  // Changed while the port is open: the board has to notice the new number and move there without
  // being turned off and on.
  board_->oscPort = 9100;
  Frame();
  EXPECT_EQ(fake.oscPort, 9100);
  board_->oscEnabled = false;
  Frame();
  EXPECT_EQ(fake.oscPort, 0);
  EXPECT_FALSE(OscRemoteListening());
}

TEST_F(OscBoard, APortInUseIsShownTriedAgainLaterAndTheBoardGoesOn) {
  // SetUp has left the port open. It is closed first, so that turning OSC on again makes a new
  // attempt that the fake can refuse.
  board_->oscEnabled = false;
  Frame();
  fake.oscPortFree = false;
  board_->oscEnabled = true;
  // A command by the other remote, taken in the same frame as the failed opening, shows that the
  // failure does not cut the frame short.
  fake.remoteLines.push_back("play 1");
  Frame();
  EXPECT_FALSE(OscRemoteListening());
  EXPECT_EQ(OscRemoteRefusedPort(), kOscDefaultPort);
  EXPECT_TRUE(Playing(1)) << "the board goes on";
  const int opens = fake.oscOpens;
  Frame();
  EXPECT_EQ(fake.oscOpens, opens) << "not tried again in every frame";
  fake.oscPortFree = true;
  // The clock is in milliseconds. Five seconds are enough for the wait between two attempts to be
  // over.
  fake.now += 5000;
  Frame();
  EXPECT_TRUE(OscRemoteListening()) << "opened once the port is free";
  EXPECT_EQ(OscRemoteRefusedPort(), 0);
}

TEST_F(OscBoard, ABuildWithoutOscSaysSoInThePanel) {
  board_->oscEnabled = false;
  Frame();
  fake.oscBuilt = false;
  board_->oscEnabled = true;
  OpenSettingsPanel(board_);
  Frame();
  EXPECT_FALSE(OscRemoteListening());
  EXPECT_TRUE(OscRemoteNotBuilt());
  bool said = false;
  for (const DrawCall& d : fake.draws) {
    if (d.kind == DrawKind::Text && d.text == "この版のボードには OSC がありません") said = true;
  }
  EXPECT_TRUE(said);
  // Whether the panel is open is asked without naming a board, so it is closed here and cannot
  // stay open into a later test.
  CloseSettingsPanel(board_);
}

TEST_F(OscBoard, MessagesActAsTheCommandLineDoes) {
  Send(Message("/zarbelle/play", "i", {45}));
  Frame();
  EXPECT_TRUE(Playing(45));
  EXPECT_EQ(board_->pageIndex, 0) << "the page shown stays";
  Send(Message("/zarbelle/play", "f", {45}));
  Frame();
  EXPECT_EQ(fake.sounds[HandleOf(45)].starts, 1) << "play leaves a playing sound playing";
  // Both toggles fall in one frame and each goes by the state of its own button: 45 is playing and
  // stops, 1 is silent and starts.
  Send(Message("/zarbelle/toggle", "i", {45}));
  Send(Message("/zarbelle/toggle", "i", {1}));
  Frame();
  EXPECT_FALSE(Playing(45));
  EXPECT_TRUE(Playing(1));
  Send(Message("/zarbelle/fade_all"));
  Frame();
  EXPECT_EQ(fake.sounds[HandleOf(1)].fades, 1);
  Send(Message("/zarbelle/stop_all"));
  Frame();
  EXPECT_EQ(FakePlayingCount(), 0);

  Send(Message("/zarbelle/level", "i", {20}));
  Frame();
  EXPECT_FLOAT_EQ(board_->mainVolume, 20.0f) << "page 1 shows the main strip";
  // A level without a strip goes to the strip of the page shown, a named one to its own strip
  // whatever the page. Here page 1 is still shown, and button 101's sound must take the new level
  // although it is not playing.
  Send(Message("/zarbelle/level/page6", "f", {75.5}));
  Frame();
  EXPECT_FLOAT_EQ(board_->page6Volume, 75.5f) << "the other strip, its page not shown";
  EXPECT_EQ(fake.sounds[HandleOf(101)].level, PlatformLevel(75.5f)) << "applied at once";
  // The page turns before the level is set, so the main strip is reached by its name while page 6
  // is shown. Pages are counted from 1 in messages and from 0 in pageIndex, hence 6 and 5.
  Send(Message("/zarbelle/page", "i", {6}));
  Send(Message("/zarbelle/level/main", "f", {33}));
  Frame();
  EXPECT_EQ(board_->pageIndex, 5);
  EXPECT_FLOAT_EQ(board_->mainVolume, 33.0f);
  EXPECT_EQ(fake.sounds[HandleOf(1)].level, PlatformLevel(33.0f));

  Send(Message("/zarbelle/button/level", "if", {45, -6.0}));
  Frame();
  EXPECT_EQ(board_->slots[44]->levelDb, -6);
  EXPECT_NEAR(fake.sounds[HandleOf(45)].gainDb, -6.0, 0.01) << "given to its sound";
}

TEST_F(OscBoard, BadMessagesAndGarbageAreCountedAndTheRestStillActs) {
  // The counter is not reset for each test, so only the difference is checked.
  const int before = IgnoredOscMessages();
  SendGarbage();
  Send(Message("/zarbelle/play", "s"));
  Send(Message("/zarbelle/play", "i", {500}));
  Send(Message("/nothing/here"));
  // This one is well formed and passes ReadOscRequest; it is the board that turns it down, as
  // button 2 has no sound, and it counts as ignored like the unreadable ones.
  Send(Message("/zarbelle/button/level", "if", {2, 3}));  // an empty button
  Send(Message("/zarbelle/play", "i", {1}));
  Frame();
  EXPECT_EQ(IgnoredOscMessages() - before, 5);
  EXPECT_TRUE(Playing(1));
}

TEST_F(OscBoard, AFloodIsTakenOverSeveralFramesWithoutLoss) {
  for (int i = 0; i < 3 * kOscMessagesPerFrame + 1; ++i)
    Send(Message("/zarbelle/toggle", "i", {1}));
  Frame();
  // With a limit of 64, say, 193 messages are queued, and after one frame 193 - 64 = 129 are left,
  // which is 2 * 64 + 1.
  EXPECT_EQ(fake.oscWaiting.size(), 2u * kOscMessagesPerFrame + 1)
      << "a frame takes a bounded number";
  int frames = 1;
  // The limit of 100 frames ends the test should the queue stop draining.
  while (!fake.oscWaiting.empty() && frames < 100) {
    Frame();
    ++frames;
  }
  // The first, third, fifth and so on of the toggles start the sound, so the starts are half of
  // the messages, rounded up. For 193 messages that is 194 / 2 = 97; one lost toggle would change
  // the count or the final state.
  EXPECT_EQ(fake.sounds[HandleOf(1)].starts, (3 * kOscMessagesPerFrame + 2) / 2);
  EXPECT_TRUE(Playing(1)) << "an odd number of toggles, every one acted on";
}

TEST_F(OscBoard, StateAndPageAreSentBackToTheSenderAlone) {
  fake.sounds[HandleOf(45)].lengthMs = 10000;
  Send(Message("/zarbelle/play", "i", {45}));
  Frame();
  // Set after the frame that started the sound. Of 10000 ms, 2500 are over, which leaves the 7.5 s
  // expected below.
  fake.sounds[HandleOf(45)].positionMs = 2500;
  const OscPeer other = {0x7F000001, 40001};
  Send(Message("/zarbelle/state", "i", {45}));
  Send(Message("/zarbelle/state", "f", {2}));
  OscMessage asked = Message("/zarbelle/page");
  asked.from = other;
  Send(asked);
  Frame();
  const std::vector<FakeOscSent> states = SentTo(kClient, "/zarbelle/state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].types, "iifi");
  // The four values are the button, 1 while it plays, the seconds left, and 1 if it has a sound.
  // The last tells a silent button from an empty one, which answers 0 in all but its number.
  EXPECT_EQ(states[0].values, (std::vector<double>{45, 1, 7.5, 1})) << "playing, 7.5 s left";
  EXPECT_EQ(states[1].values, (std::vector<double>{2, 0, 0, 0})) << "an empty button";
  EXPECT_TRUE(SentTo(kClient, "/zarbelle/page").empty());
  const std::vector<FakeOscSent> pages = SentTo(other, "/zarbelle/page");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].values, std::vector<double>{1});
  EXPECT_EQ(fake.oscSent.size(), 3u) << "nothing else, to no one else";
}

TEST_F(OscBoard, SubscribersHearEveryChangeUntilTheyLeaveOrExpire) {
  Send(Message("/zarbelle/subscribe"));
  // The first report of all 120 buttons is spread over frames, and four must be enough for it.
  // With fewer, the rest would spill into the check for silence below.
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_EQ(SentTo(kClient, "/zarbelle/subscribed").size(), 1u);
  EXPECT_EQ(SentTo(kClient, "/zarbelle/page").size(), 1u);
  ASSERT_EQ(SentTo(kClient, "/zarbelle/state").size(), 120u)
      << "the whole board at first, a part in each frame";
  fake.oscSent.clear();
  Frame();
  EXPECT_TRUE(fake.oscSent.empty()) << "nothing while nothing changes";

  fake.sounds[HandleOf(1)].lengthMs = 3000;
  Send(Message("/zarbelle/play", "i", {1}));
  Frame();
  std::vector<FakeOscSent> states = SentTo(kClient, "/zarbelle/state");
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].values, (std::vector<double>{1, 1, 3, 1}));
  // Progress is told only when the seconds left, rounded up, change. At 500 ms 2.5 s are left,
  // still 3 when rounded up, so nothing is sent; at 1200 ms 1.8 s are left, which rounds to 2, and
  // the message carries the exact 1.8.
  fake.sounds[HandleOf(1)].positionMs = 500;
  Frame();
  EXPECT_EQ(SentTo(kClient, "/zarbelle/state").size(), 1u) << "still 3 s when rounded up";
  fake.sounds[HandleOf(1)].positionMs = 1200;
  Frame();
  states = SentTo(kClient, "/zarbelle/state");
  ASSERT_EQ(states.size(), 2u) << "a second less";
  EXPECT_NEAR(states[1].values[2], 1.8, 1e-9);
  Send(Message("/zarbelle/page", "i", {3}));
  Send(Message("/zarbelle/stop", "i", {1}));
  Frame();
  states = SentTo(kClient, "/zarbelle/state");
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[2].values, (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(SentTo(kClient, "/zarbelle/page").back().values, std::vector<double>{3});

  Send(Message("/zarbelle/unsubscribe"));
  Frame();
  // Cleared after the frame that handled the leaving, so an answer to that message is not taken
  // for news of the toggle.
  fake.oscSent.clear();
  Send(Message("/zarbelle/toggle", "i", {1}));
  Frame();
  EXPECT_TRUE(fake.oscSent.empty()) << "no more after leaving";

  Send(Message("/zarbelle/subscribe"));
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(OscSubscriberCount(), 1);
  // Any message from the subscriber keeps it: a client that only polls
  // is not dropped in the middle of a show.
  fake.now += kOscSubscriptionSeconds * 1000LL - 1000;
  // Asking about an empty button is enough to renew. The two steps of the clock add up to twice
  // the subscription time less two seconds, well past the first end, yet only the time since this
  // message counts, and one second of it remains.
  Send(Message("/zarbelle/state", "i", {2}));
  Frame();
  fake.now += kOscSubscriptionSeconds * 1000LL - 1000;
  Frame();
  EXPECT_EQ(OscSubscriberCount(), 1) << "renewed by the message before it ran out";
  fake.now += 1000;
  fake.oscSent.clear();
  // The last second brings the time since the renewal to exactly the limit, which already ends the
  // subscription. This toggle comes from the same client in the same frame and must not revive it:
  // the client hears of the end, but not of button 1 changing.
  Send(Message("/zarbelle/toggle", "i", {1}));
  Frame();
  const std::vector<FakeOscSent> said = SentTo(kClient, "/zarbelle/subscribed");
  ASSERT_EQ(said.size(), 1u) << "told when it runs out";
  EXPECT_EQ(said[0].values, std::vector<double>{0});
  EXPECT_EQ(fake.oscSent.size(), 1u) << "and then nothing more";
  EXPECT_EQ(OscSubscriberCount(), 0);
}

TEST_F(OscBoard, SubscribersAreBoundedAndForgottenWhenThePortCloses) {
  const int before = IgnoredOscMessages();
  for (int i = 0; i < kOscSubscribers + 2; ++i) {
    OscMessage subscribe = Message("/zarbelle/subscribe");
    subscribe.from.port = 41000 + i;
    Send(subscribe);
  }
  // The same client again renews its place.
  Send(Message("/zarbelle/subscribe"));
  // One frame has to take all kOscSubscribers + 3 messages, so the test relies on
  // kOscMessagesPerFrame being at least that large.
  Frame();
  EXPECT_EQ(OscSubscriberCount(), kOscSubscribers);
  // The first kOscSubscribers ports fill the places. The two after them find none, and neither
  // does kClient, whose port 40000 makes it another peer: 2 + 1 = 3.
  EXPECT_EQ(IgnoredOscMessages() - before, 3) << "no place left for three";
  // A new port number closes the old port, and the subscribers go with it although OSC stays on.
  board_->oscPort = 9001;
  Frame();
  EXPECT_EQ(OscSubscriberCount(), 0);
}

TEST_F(OscBoard, ThePanelShowsTheRowsTheWarningAndTheCounts) {
  board_->oscNetwork = true;
  SendGarbage();
  OpenSettingsPanel(board_);
  Frame();
  ASSERT_TRUE(SettingsPanelOpen());
  // Built after the frame, because the garbage is counted during it. The number in the last text
  // must be the one the panel has just drawn.
  const std::vector<std::string> wanted = {
      "OSC を受け付ける", "OSC のポート", "ネットワークに開く",
      "ネットワーク上の誰でもこのボードを操作できます",
      "無視した OSC メッセージ: " + std::to_string(IgnoredOscMessages())};
  for (const std::string& text : wanted) {
    bool shown = false;
    for (const DrawCall& d : fake.draws) {
      if (d.kind == DrawKind::Text && d.text.find(text) != std::string::npos) shown = true;
    }
    EXPECT_TRUE(shown) << text;
  }
  CloseSettingsPanel(board_);
}

}  // namespace

namespace {

TEST(OscSettings, KeptInTheBoardsOwnFileOnceSetAndHeldToTheirRange) {
  SoundBoard board{};
  // Set by hand, so that the board is like one whose OSC settings were left alone; only then may
  // the text stay free of OSC lines.
  board.oscPort = kOscDefaultPort;
  ShowText untouched;
  ParseShowText("lock = off\n", &untouched);
  FillShowText(&board, &untouched);
  EXPECT_EQ(ShowValue(untouched, "osc.enabled"), nullptr) << "a board that never used OSC";

  struct Case {
    const char* text;
    bool enabled;
    int port;
    bool network;
  };
  // A port out of range is moved to the nearest limit, so 80 becomes kOscLowestPort and 70000
  // kOscHighestPort. A word that cannot be read gives the default for its own setting and does not
  // spoil the others.
  const Case cases[] = {
      {"", false, kOscDefaultPort, false},
      {"osc.enabled = on\nosc.port = 8000\nosc.network = on\n", true, 8000, true},
      {"osc.enabled = on\nosc.port = 80\n", true, kOscLowestPort, false},
      {"osc.enabled = on\nosc.port = 70000\n", true, kOscHighestPort, false},
      {"osc.enabled = maybe\nosc.port = x\nosc.network = ja\n", false, kOscDefaultPort, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ShowText show;
    ParseShowText(c.text, &show);
    SoundBoard read{};
    ApplyShowText(show, &read);
    EXPECT_EQ(read.oscEnabled, c.enabled);
    EXPECT_EQ(read.oscPort, c.port);
    EXPECT_EQ(read.oscNetwork, c.network);
    // Written back, read again: the same.
    ShowText written;
    FillShowText(&read, &written);
    // Going through the formatted text checks the writing and the reading, not just the values in
    // memory. The text is formed before the parse begins, so the same object can serve for both.
    ParseShowText(FormatShowText(written), &written);
    SoundBoard again{};
    ApplyShowText(written, &again);
    EXPECT_EQ(again.oscEnabled, c.enabled);
    EXPECT_EQ(again.oscPort, c.port);
    EXPECT_EQ(again.oscNetwork, c.network);
  }
}

}  // namespace
