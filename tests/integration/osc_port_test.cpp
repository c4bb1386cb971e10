// The OSC port over a real UDP socket on 127.0.0.1: messages encoded here
// by hand, as a client would, read by the board's port; its answers read
// back; garbage, huge datagrams and a port in use.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/udp_port.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Writes an OSC string: the text, at least one zero, then zeros up to a multiple of 4. The 14
// characters of "/zarbelle/play" take 16 bytes, and a text of 4 takes 8, since the do loop adds
// its zero before it looks at the size. The size is that of the whole buffer, so the buffer must
// stand at a multiple of 4 beforehand.
void AddPadded(Bytes* bytes, const std::string& text) {
  bytes->insert(bytes->end(), text.begin(), text.end());
  do {
    bytes->push_back(0);
  } while (bytes->size() % 4 != 0);
}

// Highest byte first, as OSC wants it on every machine: 7 becomes 00 00 00 07.
void AddBigEndian(Bytes* bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes->push_back((value >> shift) & 0xFF);
}

// The type is 'i' for a 32-bit int; Encode writes the value of other types as a 32-bit float.
struct Argument {
  char type;
  double value;
};

// Path, type string with its leading comma, then 4 bytes for each argument. "/zarbelle/play" with
// one int is 16 + 4 + 4 = 24 bytes; with no arguments the comma is still written.
Bytes Encode(const std::string& path, const std::vector<Argument>& arguments) {
  Bytes bytes;
  AddPadded(&bytes, path);
  std::string types = ",";
  for (const Argument& argument : arguments) types += argument.type;
  AddPadded(&bytes, types);
  for (const Argument& argument : arguments) {
    if (argument.type == 'i') {
      // Through a signed int first: turning a negative double straight into an unsigned one is
      // undefined.
      AddBigEndian(&bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(argument.value)));
    } else {
      const float value = static_cast<float>(argument.value);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &value, sizeof bits);
      AddBigEndian(&bytes, bits);
    }
  }
  return bytes;
}

class OscPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so test runs side by side do not collide; the
    // number is then asked for, as Send needs it.
    ASSERT_EQ(OpenOscPort(0, false), 0);
    boardPort_ = OscPortNumber();
    ASSERT_GT(boardPort_, 0);
    client_ = OpenUdpPort(0, false);
    ASSERT_GE(client_, 0);
    clientPort_ = UdpPortNumber(client_);
  }
  void TearDown() override {
    CloseUdpPort(client_);
    CloseOscPort();
  }
  void Send(const Bytes& bytes) {
    ASSERT_EQ(SendDatagram(client_, bytes.data(), static_cast<int>(bytes.size()), kLoopbackAddress,
                           boardPort_),
              0);
  }
  // The next datagram's outcome at the board's port, waiting for it to come
  // (tens of seconds at most).
  int Take(OscMessage* message) {
    const long long until = GetNowMilliseconds() + 30000;
    for (;;) {
      const int got = TakeOscMessage(message);
      // Both 1 (a message) and -1 (a datagram dropped) end the wait; 0 means that nothing has come
      // yet, and is also what a timeout returns.
      if (got != 0 || GetNowMilliseconds() > until) return got;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The next datagram the client receives.
  Bytes Receive(unsigned* address, int* port) {
    unsigned char data[2048];
    const long long until = GetNowMilliseconds() + 30000;
    for (;;) {
      const int got = ReceiveDatagram(client_, data, sizeof data, address, port);
      // A length of 0 counts as received, since UDP can carry an empty datagram. A timeout gives
      // empty bytes too, which cannot equal an encoded answer.
      if (got >= 0) return Bytes(data, data + got);
      if (GetNowMilliseconds() > until) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  int boardPort_ = 0;
  int client_ = -1;
  int clientPort_ = 0;
};

TEST_F(OscPortTest, MessagesOfIntsAndFloatsAreReadWithTheirSender) {
  struct Case {
    std::string path;
    std::vector<Argument> arguments;
    const char* types;
  };
  const Case cases[] = {
      {"/zarbelle/play", {{'i', 7}}, "i"},
      {"/zarbelle/level", {{'f', 62.5}}, "f"},
      {"/zarbelle/button/level", {{'i', 120}, {'f', -6}}, "if"},
      {"/zarbelle/stop_all", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Send(Encode(c.path, c.arguments));
    OscMessage message{};
    ASSERT_EQ(Take(&message), 1);
    EXPECT_EQ(std::string(message.path), c.path);
    EXPECT_STREQ(message.types, c.types);
    ASSERT_EQ(message.count, static_cast<int>(c.arguments.size()));
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
      // The floats used, 62.5 and -6, are exact in 32 bits, so they come back equal as doubles.
      EXPECT_DOUBLE_EQ(message.values[i], c.arguments[i].value);
    }
    EXPECT_EQ(message.from.address, kLoopbackAddress);
    EXPECT_EQ(message.from.port, clientPort_);
  }
}

TEST_F(OscPortTest, AnswersGoToTheSenderAsOscMessages) {
  Send(Encode("/zarbelle/state", {{'i', 45}}));
  OscMessage message{};
  ASSERT_EQ(Take(&message), 1);
  // One double for each letter of the type string, ints included.
  const double values[] = {45, 1, 7.5, 1};
  ASSERT_EQ(SendOscMessage(message.from, "/zarbelle/state", "iifi", values), 0);
  unsigned address = 0;
  int port = 0;
  const Bytes answer = Receive(&address, &port);
  EXPECT_EQ(answer, Encode("/zarbelle/state", {{'i', 45}, {'i', 1}, {'f', 7.5}, {'i', 1}}));
  EXPECT_EQ(address, kLoopbackAddress);
  EXPECT_EQ(port, boardPort_) << "from the board's own port";
  EXPECT_EQ(SendOscMessage(message.from, "/zarbelle/state", "s", values), -1) << "numbers only";
}

TEST_F(OscPortTest, GarbageAndHugeDatagramsAreDroppedAndTheNextMessageIsRead) {
  Bytes truncated = Encode("/zarbelle/play", {{'i', 7}});
  // Leaves 22 of the 24 bytes, so the int ends halfway.
  truncated.resize(truncated.size() - 2);
  Bytes noTypes;
  AddPadded(&noTypes, "/zarbelle/play");
  AddBigEndian(&noTypes, 7);
  Bytes lying = Encode("/zarbelle/play", {{'i', 7}, {'i', 8}});
  lying.resize(lying.size() - 4);  // says two ints, holds one
  // No zero anywhere: a reader looking for the end of the path must stop at the end of the
  // datagram.
  Bytes unterminated(64, 'x');
  Bytes bundle;
  AddPadded(&bundle, "#bundle");
  AddBigEndian(&bundle, 0);
  AddBigEndian(&bundle, 1);
  // Begins with a whole, valid message, so a reader that looked at the first 24 bytes alone would
  // take it. 60000 bytes still fit in one UDP datagram.
  Bytes huge = Encode("/zarbelle/play", {{'i', 7}});
  huge.resize(60000, 'y');
  const Bytes garbage[] = {
      Bytes{}, Bytes{0xFF, 0x00, 0x13}, truncated, noTypes, lying, unterminated, bundle, huge};
  for (const Bytes& datagram : garbage) {
    SCOPED_TRACE(datagram.size());
    Send(datagram);
    OscMessage message{};
    // Sent and taken one by one, so each -1 belongs to the datagram just sent. The empty one must
    // give -1 as well, not the 0 of an idle port.
    EXPECT_EQ(Take(&message), -1);
  }
  Send(Encode("/zarbelle/toggle", {{'i', 3}}));
  OscMessage message{};
  ASSERT_EQ(Take(&message), 1);
  EXPECT_STREQ(message.path, "/zarbelle/toggle");
  EXPECT_EQ(TakeOscMessage(&message), 0) << "nothing else waits";
}

TEST_F(OscPortTest, APortInUseIsRefusedAndAClosedPortTakesNothing) {
  // The client's port is taken: the board cannot open it too.
  EXPECT_EQ(OpenOscPort(clientPort_, false), -1);
  // The port that SetUp opened is gone too: a failed open leaves the board with no port, not with
  // its former one.
  EXPECT_EQ(OscPortNumber(), 0);
  OscMessage message{};
  EXPECT_EQ(TakeOscMessage(&message), 0);
  const double values[] = {1};
  // The peer is the client's real, open port, so the refusal comes from the board having no port
  // of its own.
  EXPECT_EQ(SendOscMessage(OscPeer{kLoopbackAddress, clientPort_}, "/zarbelle/page", "i", values),
            -1);
  // Every address of the machine: messages to 127.0.0.1 still come.
  ASSERT_EQ(OpenOscPort(0, true), 0);
  // The new port has a number of its own, and Send goes by this field.
  boardPort_ = OscPortNumber();
  Send(Encode("/zarbelle/page", {{'i', 2}}));
  ASSERT_EQ(Take(&message), 1);
  EXPECT_STREQ(message.path, "/zarbelle/page");
}

}  // namespace
