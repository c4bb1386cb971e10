// The frame's wake and the queue of received MIDI messages that sets it:
// a message queued sets it, the frame's drain clears it once nothing
// waits, and the frame's wait ends while it is set (and only when asked
// to watch it). The waits are long and their bounds generous: a wait that
// ends early ends at once, however busy the machine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/desktop/input_wait.h"
#include "platform/midi/midi_received.h"
#include "platform/platform.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kLongWait = 60ull * 1000000000ull;  // never waited out
// Half of the long wait: a wait that ran its full 60 seconds cannot pass for one that ended early,
// and a busy machine still has 30 seconds to wake the thread.
constexpr auto kEndedEarly = std::chrono::seconds(30);
constexpr std::uint64_t kShortWait = 200ull * 1000000ull;
// A wait may end a little before its time as the clock reads it (Windows'
// timer ticks); never this far.
constexpr auto kShortWaitAtLeast = std::chrono::milliseconds(150);

// A note-on for channel 1: note 36 at velocity 100.
const unsigned char kNoteOn[3] = {0x90, 36, 100};

// Drains every queue, which also clears the wake.
int Drain() {
  // The loop has to run on until a take finds nothing, since it is that empty take which clears
  // the wake, not the one that fetches the last message. The count is of the messages removed.
  MidiMessage message;
  int count = 0;
  while (TakeMidiMessage(&message) == 1) ++count;
  return count;
}

Clock::duration TimedWait(std::uint64_t nanoseconds, bool wake) {
  const Clock::time_point start = Clock::now();
  WaitForInput(nanoseconds, -1, -1, wake);
  return Clock::now() - start;
}

class MidiWakeTest : public ::testing::Test {
 protected:
  // The queues and the wake belong to the process, not to the fixture, so whatever an earlier test
  // left would end this test's waits early or upset its counts.
  void SetUp() override {
    Drain();
    ClearInputWake();
    ASSERT_FALSE(InputWakeSet());
  }
  void TearDown() override { Drain(); }
};

TEST_F(MidiWakeTest, SetUntilClearedHoweverOftenSet) {
  SetInputWake();
  EXPECT_TRUE(InputWakeSet());
  EXPECT_TRUE(InputWakeSet()) << "looking at the wake must not clear it";
  for (int i = 0; i < 100; ++i) SetInputWake();
  ClearInputWake();
  EXPECT_FALSE(InputWakeSet()) << "one clear clears however many sets";
  SetInputWake();
  EXPECT_TRUE(InputWakeSet()) << "a set after a clear sets it again";
}

TEST_F(MidiWakeTest, QueuedMessageSetsTheWakeAndTheDrainClearsIt) {
  const unsigned char controller[3] = {0xB0, 7, 64};
  ASSERT_TRUE(QueueMidiMessage(2, kNoteOn, 3));
  EXPECT_TRUE(InputWakeSet());
  ASSERT_TRUE(QueueMidiMessage(2, controller, 3));
  MidiMessage message;
  ASSERT_EQ(TakeMidiMessage(&message), 1);
  EXPECT_EQ(message.input, 2);
  EXPECT_EQ(message.length, 3);
  EXPECT_EQ(message.bytes[1], 36);
  EXPECT_TRUE(InputWakeSet()) << "a message still waits: the wake stays";
  ASSERT_EQ(TakeMidiMessage(&message), 1);
  EXPECT_EQ(message.bytes[0], 0xB0);
  // Both messages are out by now, yet the wake is still set. A reader that stops after the last
  // message without the take that returns 0 leaves the wake set, and its next watched wait ends at
  // once.
  EXPECT_TRUE(InputWakeSet()) << "cleared only once a take finds nothing";
  EXPECT_EQ(TakeMidiMessage(&message), 0);
  EXPECT_FALSE(InputWakeSet());
}

TEST_F(MidiWakeTest, RefusedMessagesNeitherQueueNorWake) {
  const unsigned char four[4] = {0x90, 36, 100, 0};
  struct Case {
    const char* what;
    int input;
    const unsigned char* bytes;
    int length;
  };
  const Case cases[] = {
      {"an input below the first", -1, kNoteOn, 3},
      {"an input past the last", kMidiInputsMost, kNoteOn, 3},
      {"no bytes", 0, kNoteOn, 0},
      {"a negative length", 0, kNoteOn, -3},
      {"longer than a short message", 0, four, 4},
      {"a null message", 0, nullptr, 3},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(QueueMidiMessage(c.input, c.bytes, c.length)) << c.what;
    // Checked for each case in turn, so a refused message that set the wake is caught under its
    // own name; the drain after it would clear the wake and hide it.
    EXPECT_FALSE(InputWakeSet()) << c.what;
    EXPECT_EQ(Drain(), 0) << c.what;
  }
}

TEST_F(MidiWakeTest, FullQueueDropsTheNewestAndKeepsTheOrder) {
  int queued = 0;
  while (queued < 10000) {
    // Each message carries its own number in two data bytes of 7 bits: number 300 goes as 44 and
    // 2, and is read back as 44 + 128 * 2 = 300. Two such bytes count to 16383, so no number
    // repeats below the bound of 10000.
    const unsigned char bytes[3] = {0xB0, static_cast<unsigned char>(queued % 128),
                                    static_cast<unsigned char>((queued / 128) % 128)};
    if (!QueueMidiMessage(5, bytes, 3)) break;
    ++queued;
  }
  ASSERT_GT(queued, 100) << "the queue holds a burst of a fader";
  ASSERT_LT(queued, 10000) << "the queue is bounded";
  const unsigned char clock[1] = {0xF8};
  EXPECT_TRUE(QueueMidiMessage(6, clock, 1)) << "another input has a queue of its own";
  std::vector<int> seen;
  MidiMessage message;
  while (TakeMidiMessage(&message) == 1) {
    // The clock message queued on input 6 comes out in this same drain and is passed over, as it
    // carries no number.
    if (message.input == 5) seen.push_back(message.bytes[1] + 128 * message.bytes[2]);
  }
  // The refused message was not counted, so equal sizes mean that it alone was lost and that no
  // older message made room for it.
  ASSERT_EQ(static_cast<int>(seen.size()), queued);
  for (int i = 0; i < queued; ++i) ASSERT_EQ(seen[i], i) << "in the order received";
  EXPECT_FALSE(InputWakeSet());
  EXPECT_TRUE(QueueMidiMessage(5, kNoteOn, 3)) << "room again once drained";
}

// The wake is set before the wait begins, so the wait must look at its state on entry and not just
// for a change while it sleeps.
TEST_F(MidiWakeTest, WaitEndsAtOnceWhileSet) {
  SetInputWake();
  EXPECT_LT(TimedWait(kLongWait, true), kEndedEarly);
  EXPECT_TRUE(InputWakeSet()) << "the wait leaves the wake to the drain";
}

TEST_F(MidiWakeTest, MessageQueuedDuringTheWaitEndsIt) {
  // The pause lets the wait begin first. Should the message be queued before it all the same, the
  // wake stays set and the wait still ends early, so the test does not hang on which thread is
  // faster.
  std::thread device([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QueueMidiMessage(0, kNoteOn, 3);
  });
  const Clock::duration waited = TimedWait(kLongWait, true);
  device.join();
  EXPECT_LT(waited, kEndedEarly);
  EXPECT_EQ(Drain(), 1);
}

TEST_F(MidiWakeTest, WaitSleepsOnWhenTheWakeIsClearOrNotWatched) {
  EXPECT_GE(TimedWait(kShortWait, true), kShortWaitAtLeast) << "nothing set";
  SetInputWake();
  EXPECT_GE(TimedWait(kShortWait, false), kShortWaitAtLeast) << "set, but not watched";
  ClearInputWake();
  EXPECT_GE(TimedWait(kShortWait, true), kShortWaitAtLeast) << "set, then cleared";
  ASSERT_TRUE(QueueMidiMessage(1, kNoteOn, 3));
  // This drain must clear the wake as well as empty the queue, or the watched wait below would end
  // at once.
  EXPECT_EQ(Drain(), 1);
  EXPECT_GE(TimedWait(kShortWait, true), kShortWaitAtLeast) << "queued, then drained";
}

}  // namespace
