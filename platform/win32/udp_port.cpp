/*
 * Keeps up to four IPv4 UDP sockets in a table and hands out their indices as handles. Opening
 * starts Winsock on first use, sets the socket up, binds it and ties an event to it; the table
 * entry is filled only once all of that has worked. The other calls look the handle up through
 * SocketOf, so one that is out of range or closed is turned away before Winsock is called.
 * Addresses and ports pass in and out in host byte order.
 */
#include "platform/desktop/udp_port.h"

#include <winsock2.h>
// After winsock2.h, whose types they use.
#include <mswsock.h>
#include <ws2tcpip.h>

namespace {

// A handle is the socket's index here.
constexpr int kPorts = 4;
SOCKET sockets[kPorts] = {INVALID_SOCKET, INVALID_SOCKET, INVALID_SOCKET, INVALID_SOCKET};
// Set when a datagram arrives at the socket, for the frame's pacing.
WSAEVENT events[kPorts] = {WSA_INVALID_EVENT, WSA_INVALID_EVENT, WSA_INVALID_EVENT,
                           WSA_INVALID_EVENT};
bool started = false;

SOCKET SocketOf(int handle) {
  return handle >= 0 && handle < kPorts ? sockets[handle] : INVALID_SOCKET;
}

}  // namespace

int OpenUdpPort(int port, bool everyAddress) {
  // Port 0 passes: bind then lets the system pick a free port, which UdpPortNumber reports.
  if (port < 0 || port > 65535) return -1;
  if (!started) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return -1;
    started = true;
  }
  // The lowest free index is reused: with 0 and 2 open, the next port gets 1.
  int handle = 0;
  while (handle < kPorts && sockets[handle] != INVALID_SOCKET) ++handle;
  if (handle == kPorts) return -1;
  SOCKET socket =
      WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) return -1;
  // No other program may bind the same port beside the board.
  BOOL exclusive = TRUE;
  // Has to come before bind to count for this port.
  setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
             sizeof exclusive);
  // A reply to a sender that has gone must not fail the next read.
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
           nullptr);
  u_long nonBlocking = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(everyAddress ? INADDR_ANY : kLoopbackAddress);
  if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0 ||
      bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    closesocket(socket);
    return -1;
  }
  // The event is set when a datagram arrives (the socket stays non-blocking).
  const WSAEVENT event = WSACreateEvent();
  if (event == WSA_INVALID_EVENT || WSAEventSelect(socket, event, FD_READ) != 0) {
    if (event != WSA_INVALID_EVENT) WSACloseEvent(event);
    closesocket(socket);
    return -1;
  }
  sockets[handle] = socket;
  events[handle] = event;
  return handle;
}

int UdpPortNumber(int handle) {
  sockaddr_in address{};
  int length = sizeof address;
  const SOCKET socket = SocketOf(handle);
  if (socket == INVALID_SOCKET ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

int ReceiveDatagram(int handle, void* data, int size, unsigned* address, int* port) {
  const SOCKET socket = SocketOf(handle);
  if (socket == INVALID_SOCKET) return kUdpNothing;
  for (;;) {
    sockaddr_in from{};
    int length = sizeof from;
    const int got = recvfrom(socket, static_cast<char*>(data), size, 0,
                             reinterpret_cast<sockaddr*>(&from), &length);
    if (got == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      // The datagram was larger than the buffer: dropped by the system.
      if (error == WSAEMSGSIZE) return kUdpTooLong;
      // A reset tells of an earlier send, not of a datagram, so the loop goes on to the next read.
      if (error == WSAECONNRESET) continue;
      return kUdpNothing;
    }
    *address = ntohl(from.sin_addr.s_addr);
    *port = ntohs(from.sin_port);
    return got;
  }
}

int SendDatagram(int handle, const void* data, int size, unsigned address, int port) {
  const SOCKET socket = SocketOf(handle);
  if (socket == INVALID_SOCKET) return -1;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<u_short>(port));
  to.sin_addr.s_addr = htonl(address);
  const int sent = sendto(socket, static_cast<const char*>(data), size, 0,
                          reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return sent == size ? 0 : -1;
}

void* UdpPortEvent(int handle) {
  return SocketOf(handle) != INVALID_SOCKET ? events[handle] : nullptr;
}

// The event stays set until it is reset, so a true answer is given once. Winsock sets it again
// only after a receive call, at once if that call leaves datagrams behind; so follow true with
// ReceiveDatagram.
bool UdpDatagramWaiting(int handle) {
  const HANDLE event = static_cast<HANDLE>(UdpPortEvent(handle));
  if (event == nullptr || WaitForSingleObject(event, 0) != WAIT_OBJECT_0) return false;
  ResetEvent(event);
  return true;
}

// Frees the index for the next OpenUdpPort, so a handle kept after this may come to mean another
// port.
void CloseUdpPort(int handle) {
  const SOCKET socket = SocketOf(handle);
  if (socket == INVALID_SOCKET) return;
  closesocket(socket);
  WSACloseEvent(events[handle]);
  sockets[handle] = INVALID_SOCKET;
  events[handle] = WSA_INVALID_EVENT;
}
