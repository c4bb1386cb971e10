// OSC messages over the board's own UDP port (platform/desktop/udp_port.h),
// read and written by liblo. A build without liblo (a Windows prefix that
// lacks it) has no OSC: the port never opens.
#include <cstdint>
#include <cstring>

#include "platform/desktop/udp_port.h"
#include "platform/platform.h"

#if ZARBELLE_OSC
#include <lo/lo_lowlevel.h>
#endif

namespace {

// The largest datagram read: far more than any message the board takes.
constexpr int kDatagramBytes = 1024;

int openPort = -1;

#if ZARBELLE_OSC
void Fill(lo_message parsed, const char* data, int length, OscMessage* message) {
  // A message that liblo read whole starts with its address, NUL ended.
  const std::size_t pathLength = strnlen(data, static_cast<std::size_t>(length));
  message->path[0] = '\0';
  if (pathLength < sizeof message->path) std::memcpy(message->path, data, pathLength + 1);
  const int count = lo_message_get_argc(parsed);
  const char* types = lo_message_get_types(parsed);
  lo_arg** values = lo_message_get_argv(parsed);
  message->count = count;
  int kept = 0;
  for (; kept < count && kept < kOscArguments && types != nullptr && types[kept] != '\0'; ++kept) {
    message->types[kept] = types[kept];
    // liblo packs the arguments four bytes apart: an 8-byte one may not be
    // aligned for lo_arg, so each is copied out byte by byte.
    const char* value = reinterpret_cast<const char*>(values[kept]);
    switch (types[kept]) {
      case LO_INT32: {
        std::int32_t read = 0;
        std::memcpy(&read, value, sizeof read);
        message->values[kept] = read;
        break;
      }
      case LO_FLOAT: {
        float read = 0.0f;
        std::memcpy(&read, value, sizeof read);
        message->values[kept] = read;
        break;
      }
      case LO_DOUBLE: {
        double read = 0.0;
        std::memcpy(&read, value, sizeof read);
        message->values[kept] = read;
        break;
      }
      case LO_INT64: {
        std::int64_t read = 0;
        std::memcpy(&read, value, sizeof read);
        message->values[kept] = static_cast<double>(read);
        break;
      }
      default:
        message->values[kept] = 0.0;
        break;
    }
  }
  message->types[kept] = '\0';
}
#endif

}  // namespace

int OpenOscPort(int port, bool network) {
  CloseOscPort();
#if ZARBELLE_OSC
  openPort = OpenUdpPort(port, network);
  return openPort >= 0 ? 0 : -1;
#else
  (void)port;
  (void)network;
  return kOscNotBuilt;
#endif
}

void CloseOscPort() {
  if (openPort >= 0) CloseUdpPort(openPort);
  openPort = -1;
}

int OscUdpPort() {
  return openPort;
}

int OscPortNumber() {
  return openPort >= 0 ? UdpPortNumber(openPort) : 0;
}

int TakeOscMessage(OscMessage* message) {
  if (openPort < 0) return 0;
  // Room for a NUL after the datagram, whatever it holds.
  char data[kDatagramBytes + 1];
  unsigned address = 0;
  int port = 0;
  const int length = ReceiveDatagram(openPort, data, kDatagramBytes, &address, &port);
  if (length == kUdpNothing) return 0;
  if (length < 0) return -1;
  data[length] = '\0';
#if ZARBELLE_OSC
  int result = 0;
  lo_message read = lo_message_deserialise(data, static_cast<std::size_t>(length), &result);
  if (read == nullptr) return -1;
  Fill(read, data, length, message);
  lo_message_free(read);
  message->from = OscPeer{address, port};
  return 1;
#else
  (void)message;
  return -1;
#endif
}

int SendOscMessage(const OscPeer& peer, const char* path, const char* types, const double* values) {
  if (openPort < 0 || path == nullptr || types == nullptr) return -1;
#if ZARBELLE_OSC
  lo_message message = lo_message_new();
  if (message == nullptr) return -1;
  bool made = true;
  for (int i = 0; types[i] != '\0' && made; ++i) {
    if (types[i] == 'i') {
      made = lo_message_add_int32(message, static_cast<int32_t>(values[i])) == 0;
    } else if (types[i] == 'f') {
      made = lo_message_add_float(message, static_cast<float>(values[i])) == 0;
    } else {
      made = false;
    }
  }
  char data[kDatagramBytes];
  std::size_t size = 0;
  int sent = -1;
  if (made && lo_message_length(message, path) <= sizeof data &&
      lo_message_serialise(message, path, data, &size) != nullptr) {
    sent = SendDatagram(openPort, data, static_cast<int>(size), peer.address, peer.port);
  }
  lo_message_free(message);
  return sent;
#else
  (void)peer;
  (void)values;
  return -1;
#endif
}
