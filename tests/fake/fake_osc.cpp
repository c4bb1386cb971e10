// The fake's OSC port: messages queued by the test, replies recorded.
#include <cstring>

#include "fake/fake_platform.h"

// Closes first, so a failed open leaves no port open. Port 0 asks for a free one and gets 50000
// here.
int OpenOscPort(int port, bool network) {
  CloseOscPort();
  ++fake.oscOpens;
  if (!fake.oscBuilt) return kOscNotBuilt;
  if (!fake.oscPortFree) return -1;
  fake.oscPort = port == 0 ? 50000 : port;
  fake.oscNetwork = network;
  return 0;
}

void CloseOscPort() {
  fake.oscPort = 0;
  fake.oscNetwork = false;
}

int OscPortNumber() {
  return fake.oscPort;
}

// An empty entry in the queue is taken off like a message but answered with -1, so a test can put
// a failure between two messages.
int TakeOscMessage(OscMessage* message) {
  if (fake.oscPort == 0 || fake.oscWaiting.empty()) return 0;
  const std::optional<OscMessage> next = fake.oscWaiting.front();
  fake.oscWaiting.pop_front();
  if (!next) return -1;
  *message = *next;
  return 1;
}

// Reads one value for each character of types, so values must hold at least that many.
int SendOscMessage(const OscPeer& peer, const char* path, const char* types, const double* values) {
  if (fake.oscPort == 0) return -1;
  FakeOscSent sent{peer, path, types, {}};
  for (std::size_t i = 0; i < std::strlen(types); ++i) sent.values.push_back(values[i]);
  fake.oscSent.push_back(sent);
  return 0;
}
