// The board's watch on the JACK server, against a real server (jackd with
// the dummy driver and a name of its own) that ends under it again and
// again, as a server stopped or restarted during a show. Skipped where
// jackd is missing. Built twice: here, and as jack_untold_tests, where
// libjack never tells the board that a server ended (tests/untold/), so
// that every end must be found by asking.
#include "platform/midi/jack/jack_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/desktop/midi_ports.h"
#include "platform/midi/midi_port_make.h"
#include "platform/platform.h"

namespace {

class JackServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v jackd >/dev/null 2>&1") != 0) GTEST_SKIP() << "jackd is missing";
    name_ = "zarbelle-watch-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  }
  void TearDown() override {
    ForgetJackServer();
    StopServer();
  }

  void StartServer() {
    server_ = fork();
    if (server_ == 0) {
      const char* quiet = "/dev/null";
      freopen(quiet, "w", stdout);
      freopen(quiet, "w", stderr);
      execlp("jackd", "jackd", "--no-realtime", "-n", name_.c_str(), "-d", "dummy", "-r", "48000",
             "-p", "256", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  void StopServer() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
  }
  // Asks until the server answers, for a minute at most.
  bool Answers() {
    for (int i = 0; i < 600; ++i) {
      bool ended = false;
      if (JackServerAnswers(&ended)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::string name_;
  pid_t server_ = -1;
};

// Each time the server ends, the next look says so (once) and finds no
// server; each time it is back, it answers again. The board lives
// through every end (closing the watch of a server that ended crashed
// inside libjack).
TEST_F(JackServerTest, ServerEndedAndStartedAgainIsToldAndSurvived) {
  for (int round = 0; round < 8; ++round) {
    StartServer();
    ASSERT_TRUE(Answers()) << "round " << round;
    StopServer();
    bool ended = false;
    bool answers = true;
    for (int i = 0; i < 600 && answers; ++i) {
      answers = JackServerAnswers(&ended);
      if (answers) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(answers) << "round " << round << ": the ended server still answers";
    EXPECT_TRUE(ended) << "round " << round << ": its end was not told";
    bool again = true;
    EXPECT_FALSE(JackServerAnswers(&again));
    EXPECT_FALSE(again) << "round " << round << ": the end told twice";
  }
}

// The board's inputs through a server that ends and comes back: a pads
// client's port is opened, closed with the server, and opened again on the
// new one, each time, and the ports stop cleanly at the end.
TEST_F(JackServerTest, InputOpenedAgainOnEachNewServer) {
  char wanted[1][kMidiNameLength] = {"pads:out"};
  for (int round = 0; round < 6; ++round) {
    // The watch is the ports' worker's own from here on: the server is
    // waited for by the pads' client alone.
    StartServer();
    jack_client_t* pads = nullptr;
    for (int i = 0; i < 600 && pads == nullptr; ++i) {
      pads = jack_client_open("pads", JackNoStartServer, nullptr);
      if (pads == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(pads, nullptr) << "round " << round;
    ASSERT_NE(jack_port_register(pads, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0),
              nullptr);
    ASSERT_EQ(jack_activate(pads), 0);
    ListenToMidiInputs(kMidiSystemJack, wanted, 1);
    int open = 0;
    for (int i = 0; i < 600 && open == 0; ++i) {
      open = MidiInputOpen(0, nullptr);
      if (open == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(open, 1) << "round " << round << ": the pads not opened";
    // The pads' client goes with its server; closing it then is not safe.
    StopServer();
    for (int i = 0; i < 600 && open == 1; ++i) {
      open = MidiInputOpen(0, nullptr);
      if (open == 1) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(open, 0) << "round " << round << ": still open without a server";
  }
  StopMidiPorts();
}

// A controller replugged quickly can leave its ports one at a time and come
// back the same way: the board may join its lights to a port on its way
// out while its input stays joined to the new one. Here the pads' lights
// port leaves and a new one of the same name comes, the pads' output
// staying: the board joins the new one and lights the pads anew.
TEST_F(JackServerTest, LightsJoinedAgainWhenTheirPortAloneLeavesAndComesBack) {
  StartServer();
  jack_client_t* pads = nullptr;
  for (int i = 0; i < 600 && pads == nullptr; ++i) {
    pads = jack_client_open("pads", JackNoStartServer, nullptr);
    if (pads == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(pads, nullptr);
  ASSERT_NE(jack_port_register(pads, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0), nullptr);
  jack_port_t* lights = jack_port_register(pads, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  ASSERT_NE(lights, nullptr);
  ASSERT_EQ(jack_activate(pads), 0);
  char wanted[1][kMidiNameLength] = {"pads:out"};
  ListenToMidiInputs(kMidiSystemJack, wanted, 1);
  // Until the board has the pads open with their lights joined, as an
  // opening after `after`: a minute at most, looked at every 100 ms.
  auto joined = [&](int after) {
    for (int i = 0; i < 600; ++i) {
      int openings = 0;
      if (MidiInputOpen(0, &openings) == 1 && openings > after && MidiInputHasLights(0) == 1 &&
          jack_port_connected(lights) > 0)
        return openings;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  };
  const int first = joined(0);
  ASSERT_GT(first, 0) << "the pads' lights were never joined";

  ASSERT_EQ(jack_port_unregister(pads, lights), 0);
  lights = jack_port_register(pads, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  ASSERT_NE(lights, nullptr);
  EXPECT_GT(joined(first), 0) << "the new lights' port was never joined and lit anew";
  EXPECT_EQ(MidiInputOpen(0, nullptr), 1) << "the pads' input was lost on the way";

  StopMidiPorts();
  jack_client_close(pads);
}

// A port made just as the JACK server went away (here: none runs at all)
// says nothing on standard error: RtMidi warns there before the board can
// hand it an error callback, and the board says itself that no server runs.
TEST_F(JackServerTest, PortsMadeWithoutAServerSayNothing) {
  const std::string path = ::testing::TempDir() + "ports_stderr_" + std::to_string(getpid());
  std::fflush(stderr);
  const int kept = dup(2);
  const int file = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  ASSERT_GE(kept, 0);
  ASSERT_GE(file, 0);
  dup2(file, 2);
  RtMidiIn* in = MakeMidiIn(RtMidi::UNIX_JACK, "Zarbelle");
  RtMidiOut* out = MakeMidiOut(RtMidi::UNIX_JACK, "Zarbelle");
  std::fflush(stderr);
  dup2(kept, 2);
  close(kept);
  close(file);
  delete in;
  delete out;
  std::ifstream written(path);
  std::stringstream text;
  text << written.rdbuf();
  std::remove(path.c_str());
  EXPECT_EQ(text.str().find("MidiInJack"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("MidiOutJack"), std::string::npos) << text.str();
}

}  // namespace
