/*
 * Wraps non-blocking IPv4 datagram sockets behind int handles, which are the descriptors
 * themselves. Addresses and ports cross these functions in host byte order and are swapped here. A
 * caller opens a port, may check or poll it for a waiting datagram, receives until kUdpNothing,
 * and closes the handle.
 */
#include "platform/desktop/udp_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Port 0 lets the system choose a free port, which UdpPortNumber then reads back.
int OpenUdpPort(int port, bool everyAddress) {
  if (port < 0 || port > 65535) return -1;
  const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (socket < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<unsigned short>(port));
  address.sin_addr.s_addr = htonl(everyAddress ? INADDR_ANY : kLoopbackAddress);
  // No SO_REUSEADDR: a port another program holds is refused.
  if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

int UdpPortNumber(int handle) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (handle < 0 || getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  return ntohs(address.sin_port);
}

int ReceiveDatagram(int handle, void* data, int size, unsigned* address, int* port) {
  for (;;) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // MSG_TRUNC: the datagram's whole length, to tell one cut short.
    const ssize_t got = recvfrom(handle, data, static_cast<size_t>(size), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) {
      if (errno == EINTR) continue;
      // An empty queue and a socket error look the same to the caller.
      return kUdpNothing;
    }
    *address = ntohl(from.sin_addr.s_addr);
    *port = ntohs(from.sin_port);
    // With size 512, a 600-byte datagram gives got = 600 and kUdpTooLong; data holds the first 512
    // bytes and the rest is lost.
    return got > size ? kUdpTooLong : static_cast<int>(got);
  }
}

int SendDatagram(int handle, const void* data, int size, unsigned address, int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<unsigned short>(port));
  to.sin_addr.s_addr = htonl(address);
  const ssize_t sent = sendto(handle, data, static_cast<size_t>(size), MSG_DONTWAIT | MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // A full send buffer gives -1 at once instead of waiting.
  return sent == size ? 0 : -1;
}

int UdpPortDescriptor(int handle) {
  return handle;
}

bool UdpDatagramWaiting(int handle) {
  // The zero timeout below only looks: the datagram stays queued.
  pollfd port = {handle, POLLIN, 0};
  return handle >= 0 && poll(&port, 1, 0) == 1 && (port.revents & POLLIN) != 0;
}

void CloseUdpPort(int handle) {
  if (handle >= 0) close(handle);
}
