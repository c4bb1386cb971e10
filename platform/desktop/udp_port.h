// A UDP port of the board's own, for OSC: bound to 127.0.0.1 or to every
// IPv4 address, read without ever waiting, answering a datagram's sender.
#pragma once

constexpr unsigned kLoopbackAddress = 0x7F000001;  // 127.0.0.1, host byte order

// Opens a port (0: a free one) on 127.0.0.1, or on every address when
// everyAddress is true; no other program may share it. A handle, or -1
// when it cannot be bound (in use, refused).
int OpenUdpPort(int port, bool everyAddress);
// The port number bound, or 0.
int UdpPortNumber(int handle);
// Outcomes of ReceiveDatagram besides a length.
constexpr int kUdpNothing = -1;  // no datagram waits
constexpr int kUdpTooLong = -2;  // one larger than the buffer came: dropped
// The next datagram into data (size bytes at most), never waiting: its
// length (0 or more), kUdpNothing or kUdpTooLong. address (host byte
// order) and port say who sent it.
int ReceiveDatagram(int handle, void* data, int size, unsigned* address, int* port);
// 0 when the datagram was handed to the system, -1 otherwise.
int SendDatagram(int handle, const void* data, int size, unsigned address, int port);
void CloseUdpPort(int handle);
// A datagram waits at the port, without waiting for one (on Windows this
// clears the port's event: the next datagram sets it again).
bool UdpDatagramWaiting(int handle);

// For the frame's pacing, which wakes when a datagram arrives: the port's
// socket (POSIX), or an event set when a datagram arrives (Windows).
#ifdef _WIN32
void* UdpPortEvent(int handle);  // null for none
#else
int UdpPortDescriptor(int handle);  // -1 for none
#endif
// The port the OSC messages come to, -1 while none is open
// (platform/osc/osc_port.cpp).
int OscUdpPort();
