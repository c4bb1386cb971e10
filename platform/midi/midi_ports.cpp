// The MIDI ports over RtMidi. RtMidi reports errors by throwing; every call
// into it is made here, on the worker, and caught here: the rest of the
// program sees a port that is open or not.
#include "platform/desktop/midi_ports.h"

#include <RtMidi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/common/midi_names.h"
#include "platform/midi/midi_port_make.h"
#include "platform/midi/midi_received.h"
#include "platform/platform.h"
#ifndef _WIN32
#include "platform/midi/jack/jack_server.h"
#endif

namespace {

// The board's own ports carry this client name; they are left out of the
// lists, so the board never listens to itself.
constexpr const char* kClientName = "Zarbelle";
constexpr auto kListEvery = std::chrono::milliseconds(1000);
constexpr std::size_t kOutgoingMost = 2048;

struct Outgoing {
  int input;
  int length;
  unsigned char bytes[kMidiBytesMost];
};

struct Input {
  std::string name;  // stable name asked for; empty: none
  RtMidiIn* in = nullptr;
  RtMidiOut* out = nullptr;
  std::atomic<int> open{0};
  std::atomic<int> openings{0};
  std::atomic<int> lights{0};
};

struct Ports {
  std::mutex lock;  // guards the fields below up to the worker's own
  std::condition_variable wake;
  bool started = false;
  bool stopping = false;
  int system = kMidiSystemAuto;
  std::vector<std::string> wanted;
  bool wantedChanged = false;
  std::vector<std::string> offered;  // stable names of the inputs offered
  std::deque<Outgoing> outgoing;
  std::thread worker;
  // The worker's own.
  RtMidi::Api api = RtMidi::UNSPECIFIED;
  RtMidiIn* probeIn = nullptr;
  RtMidiOut* probeOut = nullptr;
};

Ports ports;
Input inputs[kMidiInputsMost];

bool OwnPort(const std::string& name) {
  return name.compare(0, std::strlen(kClientName), kClientName) == 0;
}

std::string Stable(const std::string& name) {
  char stable[kMidiNameLength];
  StableMidiName(name.c_str(), stable, sizeof stable);
  return stable;
}

std::string DeviceOf(const std::string& name) {
  char device[kMidiNameLength];
  MidiDeviceOf(name.c_str(), device, sizeof device);
  return device;
}

// On RtMidi's thread of the input: into the input's queue for the frame.
void Received(double, std::vector<unsigned char>* message, void* user) {
  const int input = static_cast<int>(reinterpret_cast<std::intptr_t>(user));
  if (message == nullptr || message->size() > static_cast<std::size_t>(kMidiBytesMost)) return;
  QueueMidiMessage(input, message->data(), static_cast<int>(message->size()));
}

RtMidi::Api ApiOf(int system) {
#ifdef _WIN32
  (void)system;
  return RtMidi::WINDOWS_MM;
#else
  if (system == kMidiSystemAlsa) return RtMidi::LINUX_ALSA;
  if (system == kMidiSystemJack) return RtMidi::UNIX_JACK;
  return access("/dev/snd/seq", R_OK | W_OK) == 0 ? RtMidi::LINUX_ALSA : RtMidi::UNIX_JACK;
#endif
}

template <typename Port>
std::vector<std::string> PortNames(Port* probe) {
  std::vector<std::string> names;
  if (probe == nullptr) return names;
  try {
    const unsigned count = probe->getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(probe->getPortName(i));
  } catch (const RtMidiError&) {
    names.clear();
  }
  return names;
}

// The port's number by its stable name, or -1.
int FindPort(const std::vector<std::string>& names, const std::string& stable) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!OwnPort(names[i]) && Stable(names[i]) == stable) return static_cast<int>(i);
  }
  return -1;
}

int FindOutputOfDevice(const std::vector<std::string>& names, const std::string& device) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!OwnPort(names[i]) && DeviceOf(names[i]) == device) return static_cast<int>(i);
  }
  return -1;
}

#ifndef _WIN32
// The ports of a JACK server that ended went with it: closing one would
// unregister it from a server that is gone (and crash in libjack), so they
// are kept unclosed to the end, a little memory each time a server ends
// (in a list never destroyed: they are still held when the program ends).
std::vector<RtMidi*>* portsOfEndedServers = nullptr;

void Keep(RtMidi* port) {
  if (port == nullptr) return;
  if (portsOfEndedServers == nullptr) portsOfEndedServers = new std::vector<RtMidi*>;
  portsOfEndedServers->push_back(port);
}
#endif

// A port is closed only while its system answers: a JACK server may have
// ended since the last look, and its ports are then kept.
template <typename Port>
void Close(Port* port) {
  if (port == nullptr) return;
#ifndef _WIN32
  if (ports.api == RtMidi::UNIX_JACK && !JackServerStillAnswers()) {
    Keep(port);
    return;
  }
#endif
  try {
    delete port;
  } catch (const RtMidiError&) {
  }
}

void CloseLights(int index) {
  Input& input = inputs[index];
  input.lights.store(0);
  Close(input.out);
  input.out = nullptr;
}

void ClosePorts(int index) {
  Input& input = inputs[index];
  input.open.store(0);
  CloseLights(index);
  Close(input.in);
  input.in = nullptr;
}

// The number of the port of that name in the new port's own list, made now.
// A port is opened by its number, and the lists of the look may no longer
// hold the same ports at the same numbers: the board's own lights, listed
// among the inputs' sources, are closed and made during the look, and a
// controller's ports come and go. -1 when it is not there.
template <typename Port>
int NumberNow(Port* port, const std::string& name) {
  const std::vector<std::string> names = PortNames(port);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The input's device's own output (its lights), when the system offers one.
void OpenLights(int index, const std::vector<std::string>& outputs) {
  Input& input = inputs[index];
  const int outPort = FindOutputOfDevice(outputs, DeviceOf(input.name));
  if (outPort < 0) return;
  input.out = MakeMidiOut(ports.api, kClientName);
  try {
    const int number = input.out != nullptr
                           ? NumberNow(input.out, outputs[static_cast<std::size_t>(outPort)])
                           : -1;
    if (number >= 0) input.out->openPort(static_cast<unsigned>(number), "lights");
  } catch (const RtMidiError&) {
  }
  if (input.out != nullptr && !input.out->isPortOpen()) {
    Close(input.out);
    input.out = nullptr;
  }
}

void OpenPorts(int index, const std::string& port, const std::vector<std::string>& outputs) {
  Input& input = inputs[index];
  input.in = MakeMidiIn(ports.api, kClientName);
  if (input.in == nullptr) return;
  try {
    input.in->ignoreTypes(true, true, true);
    input.in->setCallback(Received, reinterpret_cast<void*>(static_cast<std::intptr_t>(index)));
    const int number = NumberNow(input.in, port);
    if (number >= 0) input.in->openPort(static_cast<unsigned>(number), "in");
  } catch (const RtMidiError&) {
    ClosePorts(index);
    return;
  }
  if (!input.in->isPortOpen()) {
    ClosePorts(index);
    return;
  }
  OpenLights(index, outputs);
  input.lights.store(input.out != nullptr ? 1 : 0);
  input.openings.fetch_add(1);
  input.open.store(1);
}

void CloseEveryPort() {
  for (int i = 0; i < kMidiInputsMost; ++i) ClosePorts(i);
  Close(ports.probeIn);
  Close(ports.probeOut);
  ports.probeIn = nullptr;
  ports.probeOut = nullptr;
  ports.api = RtMidi::UNSPECIFIED;
}

#ifndef _WIN32
void LetGoOfEveryPort() {
  for (Input& input : inputs) {
    input.open.store(0);
    input.lights.store(0);
    Keep(input.in);
    Keep(input.out);
    input.in = nullptr;
    input.out = nullptr;
  }
  Keep(ports.probeIn);
  Keep(ports.probeOut);
  ports.probeIn = nullptr;
  ports.probeOut = nullptr;
  ports.api = RtMidi::UNSPECIFIED;
}
#endif

// The system's ports can be asked for: false for JACK while no JACK server
// answers, when every port is closed (those of a server that ended with
// it) and none is offered until one does.
bool SystemAnswers(RtMidi::Api api) {
#ifdef _WIN32
  (void)api;
  return true;
#else
  if (api != RtMidi::UNIX_JACK) {
    // JACK's ports closed while the watch still asks its server.
    if (ports.api == RtMidi::UNIX_JACK) CloseEveryPort();
    ForgetJackServer();
    return true;
  }
  bool ended = false;
  const bool answers = JackServerAnswers(&ended);
  if (ended && ports.api == RtMidi::UNIX_JACK) LetGoOfEveryPort();
  if (answers) return true;
  CloseEveryPort();
  std::lock_guard<std::mutex> hold(ports.lock);
  ports.offered.clear();
  return false;
#endif
}

// Whether an open input's port has lost its join to the board: it went away
// and came back between two looks (a controller replugged at once, a
// client started again), and is opened anew. Known for JACK's ports.
bool Unjoined(const std::string& port) {
#ifdef _WIN32
  (void)port;
  return false;
#else
  if (ports.api != RtMidi::UNIX_JACK) return false;
  return !JackPortJoinedTo(port.c_str(), kClientName);
#endif
}

// Whether an input's lights have lost their port while the input kept its
// own: the device's output is no longer offered, or it came back between
// two looks and is joined to nothing (a controller's ports leave and come
// one at a time as it is replugged: the lights may have been joined to a
// port on its way out).
bool LightsLost(const Input& input, const std::vector<std::string>& outputs) {
  const int port = FindOutputOfDevice(outputs, DeviceOf(input.name));
  return port < 0 || Unjoined(outputs[static_cast<std::size_t>(port)]);
}

// Looks at what the system offers and opens or closes the inputs to match.
void Refresh(const std::vector<std::string>& wanted, bool changed, int system) {
  const RtMidi::Api api = ApiOf(system);
  if (!SystemAnswers(api)) return;
  if (api != ports.api || ports.probeIn == nullptr) {
    CloseEveryPort();
    ports.api = api;
    ports.probeIn = MakeMidiIn(api, kClientName);
    ports.probeOut = MakeMidiOut(api, kClientName);
  }
  const std::vector<std::string> ins = PortNames(ports.probeIn);
  const std::vector<std::string> outs = PortNames(ports.probeOut);
  std::vector<std::string> offered;
  for (const std::string& name : ins) {
    if (!OwnPort(name)) offered.push_back(Stable(name));
  }
  {
    std::lock_guard<std::mutex> hold(ports.lock);
    ports.offered = offered;
  }
  for (int i = 0; i < kMidiInputsMost; ++i) {
    Input& input = inputs[i];
    const std::string name = i < static_cast<int>(wanted.size()) ? wanted[i] : std::string();
    const int found = name.empty() ? -1 : FindPort(ins, name);
    // A device that went away, or a different name asked for, closes; a
    // device back again opens anew.
    if (input.in != nullptr && (changed || found < 0 || input.name != name || Unjoined(ins[found])))
      ClosePorts(i);
    input.name = name;
    if (input.in != nullptr && input.out != nullptr && LightsLost(input, outs)) CloseLights(i);
    if (input.in == nullptr && found >= 0) {
      OpenPorts(i, ins[static_cast<std::size_t>(found)], outs);
    } else if (input.in != nullptr && input.out == nullptr) {
      // Its lights offered only after its input (a device's ports may
      // appear one at a time): joined now, and lit anew as a new opening.
      OpenLights(i, outs);
      if (input.out != nullptr) {
        input.lights.store(1);
        input.openings.fetch_add(1);
      }
    }
  }
}

void SendQueued() {
  std::deque<Outgoing> sending;
  {
    std::lock_guard<std::mutex> hold(ports.lock);
    sending.swap(ports.outgoing);
  }
  for (const Outgoing& message : sending) {
    RtMidiOut* out = inputs[message.input].out;
    if (out == nullptr) continue;
    try {
      out->sendMessage(message.bytes, static_cast<std::size_t>(message.length));
    } catch (const RtMidiError&) {
    }
  }
}

void Work() {
  auto nextList = std::chrono::steady_clock::now();
  for (;;) {
    std::vector<std::string> wanted;
    bool changed = false;
    int system = kMidiSystemAuto;
    {
      std::unique_lock<std::mutex> hold(ports.lock);
      ports.wake.wait_until(hold, nextList, [] {
        return ports.stopping || ports.wantedChanged || !ports.outgoing.empty();
      });
      if (ports.stopping) break;
      changed = ports.wantedChanged;
      ports.wantedChanged = false;
      wanted = ports.wanted;
      system = ports.system;
    }
    if (changed || std::chrono::steady_clock::now() >= nextList) {
      Refresh(wanted, changed, system);
      nextList = std::chrono::steady_clock::now() + kListEvery;
    }
    SendQueued();
  }
  CloseEveryPort();
#ifndef _WIN32
  ForgetJackServer();
#endif
}

// The worker starts the first time the ports are asked about.
void StartWorker() {
  if (ports.started) return;
  ports.started = true;
  ports.stopping = false;
  ports.worker = std::thread(Work);
}

}  // namespace

int MidiSystemsToChoose() {
#ifdef _WIN32
  return 0;
#else
  return 1;
#endif
}

int ListMidiInputs(char (*names)[kMidiNameLength], int most) {
  std::lock_guard<std::mutex> hold(ports.lock);
  StartWorker();
  int count = 0;
  for (const std::string& name : ports.offered) {
    if (count >= most) break;
    std::strncpy(names[count], name.c_str(), kMidiNameLength - 1);
    names[count][kMidiNameLength - 1] = '\0';
    ++count;
  }
  return count;
}

void ListenToMidiInputs(int system, const char (*names)[kMidiNameLength], int count) {
  std::vector<std::string> wanted;
  for (int i = 0; i < count && i < kMidiInputsMost; ++i) wanted.emplace_back(names[i]);
  std::lock_guard<std::mutex> hold(ports.lock);
  if (wanted == ports.wanted && system == ports.system && ports.started) return;
  if (wanted.empty() && !ports.started) return;
  ports.wanted = wanted;
  ports.system = system;
  ports.wantedChanged = true;
  StartWorker();
  ports.wake.notify_one();
}

int MidiInputOpen(int input, int* openings) {
  if (input < 0 || input >= kMidiInputsMost) return 0;
  if (openings != nullptr) *openings = inputs[input].openings.load();
  return inputs[input].open.load();
}

int MidiInputHasLights(int input) {
  if (input < 0 || input >= kMidiInputsMost) return 0;
  return inputs[input].lights.load();
}

void SendMidiToInput(int input, const unsigned char* bytes, int length) {
  if (input < 0 || input >= kMidiInputsMost || length <= 0 || length > kMidiBytesMost) return;
  if (inputs[input].lights.load() == 0) return;
  Outgoing message{};
  message.input = input;
  message.length = length;
  std::memcpy(message.bytes, bytes, static_cast<std::size_t>(length));
  std::lock_guard<std::mutex> hold(ports.lock);
  if (ports.outgoing.size() >= kOutgoingMost) return;
  ports.outgoing.push_back(message);
  ports.wake.notify_one();
}

void StopMidiPorts() {
  {
    std::lock_guard<std::mutex> hold(ports.lock);
    if (!ports.started) return;
    ports.stopping = true;
    ports.wake.notify_one();
  }
  ports.worker.join();
  std::lock_guard<std::mutex> hold(ports.lock);
  ports.started = false;
  ports.wanted.clear();
  ports.offered.clear();
  ports.outgoing.clear();
}
