// A pad controller on JACK for the tests: one client with a MIDI output
// "out" (the pads) and an input "in" (their lights). Lines on standard
// input send: "note N V" a note on (velocity 0: off), "cc N V" a
// controller, on channel 1; every message received is printed as
// "got STATUS DATA1 DATA2" (decimal), a line each, and every message sent as
// "sent STATUS DATA1 DATA2 NANOSECONDS" (the monotonic clock when it left in
// a JACK cycle; the benchmark's press time). Ends at the end of input.
//   midi_pads CLIENT_NAME
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

namespace {

jack_port_t* outPort = nullptr;
std::atomic<jack_port_t*> inPort{nullptr};
jack_ringbuffer_t* toSend = nullptr;    // 3 bytes a message
jack_ringbuffer_t* received = nullptr;  // 3 bytes a message
jack_ringbuffer_t* sent = nullptr;      // 3 bytes and the time a message

long long NowNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int Process(jack_nframes_t frames, void*) {
  void* out = jack_port_get_buffer(outPort, frames);
  jack_midi_clear_buffer(out);
  unsigned char message[3];
  while (jack_ringbuffer_read_space(toSend) >= 3) {
    jack_ringbuffer_read(toSend, reinterpret_cast<char*>(message), 3);
    jack_midi_event_write(out, 0, message, 3);
    const long long when = NowNanoseconds();
    if (jack_ringbuffer_write_space(sent) >= 3 + sizeof when) {
      jack_ringbuffer_write(sent, reinterpret_cast<const char*>(message), 3);
      jack_ringbuffer_write(sent, reinterpret_cast<const char*>(&when), sizeof when);
    }
  }
  jack_port_t* lights = inPort.load();
  if (lights == nullptr) return 0;
  void* in = jack_port_get_buffer(lights, frames);
  const jack_nframes_t count = jack_midi_get_event_count(in);
  for (jack_nframes_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, in, i) != 0 || event.size != 3) continue;
    if (jack_ringbuffer_write_space(received) >= 3) {
      jack_ringbuffer_write(received, reinterpret_cast<const char*>(event.buffer), 3);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // lights-later: the lights' input is made two seconds after the pads'
  // output, as a device whose ports appear one at a time.
  const bool lightsLater = argc == 3 && std::strcmp(argv[2], "lights-later") == 0;
  if (argc != 2 && !lightsLater) {
    std::fprintf(stderr, "usage: midi_pads CLIENT_NAME [lights-later]\n");
    return 2;
  }
  // By its exact name: a client of the same name still leaving (the pads
  // just unplugged) would otherwise make this one "NAME-01", a device the
  // board was never asked for. The script starts it again instead.
  jack_status_t status;
  jack_client_t* client = jack_client_open(
      argv[1], static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
  if (client == nullptr) {
    std::fprintf(stderr, "midi_pads: no JACK server, or the name %s is taken\n", argv[1]);
    return 1;
  }
  toSend = jack_ringbuffer_create(4096);
  received = jack_ringbuffer_create(65536);
  sent = jack_ringbuffer_create(65536);
  outPort = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!lightsLater) {
    inPort = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  }
  jack_set_process_callback(client, Process, nullptr);
  if (outPort == nullptr || (!lightsLater && inPort.load() == nullptr) ||
      jack_activate(client) != 0) {
    std::fprintf(stderr, "midi_pads: the ports could not be made\n");
    return 1;
  }
  if (lightsLater) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    inPort = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (inPort.load() == nullptr) {
      std::fprintf(stderr, "midi_pads: the lights' port could not be made\n");
      return 1;
    }
  }
  std::printf("ready %s\n", jack_get_client_name(client));
  std::fflush(stdout);
  std::atomic<bool> done{false};
  std::thread printer([&done] {
    unsigned char message[3];
    while (!done || jack_ringbuffer_read_space(received) >= 3) {
      long long when = 0;
      if (jack_ringbuffer_read_space(sent) >= 3 + sizeof when) {
        jack_ringbuffer_read(sent, reinterpret_cast<char*>(message), 3);
        jack_ringbuffer_read(sent, reinterpret_cast<char*>(&when), sizeof when);
        std::printf("sent %d %d %d %lld\n", message[0], message[1], message[2], when);
        std::fflush(stdout);
      } else if (jack_ringbuffer_read_space(received) >= 3) {
        jack_ringbuffer_read(received, reinterpret_cast<char*>(message), 3);
        std::printf("got %d %d %d\n", message[0], message[1], message[2]);
        std::fflush(stdout);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  });
  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char kind[8];
    int number = 0;
    int value = 0;
    if (std::sscanf(line, "%7s %d %d", kind, &number, &value) != 3) continue;
    const bool note = std::strcmp(kind, "note") == 0;
    const unsigned char message[3] = {static_cast<unsigned char>(note ? 0x90 : 0xB0),
                                      static_cast<unsigned char>(number & 0x7F),
                                      static_cast<unsigned char>(value & 0x7F)};
    jack_ringbuffer_write(toSend, reinterpret_cast<const char*>(message), 3);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  done = true;
  printer.join();
  jack_client_close(client);
  return 0;
}
