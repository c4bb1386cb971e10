#!/usr/bin/env python3
"""An OSC client of the tests, in raw OSC over UDP to 127.0.0.1.

  osc_client.py send PORT PATH [ARG...]        ARG: i7, f62.5 (int32, float32)
  osc_client.py ask PORT PATH [ARG...]         prints the first answer
  osc_client.py watch PORT SECONDS PATTERN     subscribes; prints what comes
                                               until a line holds PATTERN
  osc_client.py raw PORT HEX|huge              a datagram as it is
Answers are printed one a line: the path, then each argument.
"""
import socket
import struct
import sys
import time


def padded(data):
    data += b"\0"
    return data + b"\0" * (-len(data) % 4)


def encode(path, args):
    types, values = ",", b""
    for arg in args:
        kind, text = arg[0], arg[1:]
        if kind == "i":
            types += "i"
            values += struct.pack(">i", int(text))
        elif kind == "f":
            types += "f"
            values += struct.pack(">f", float(text))
        else:
            raise SystemExit("bad argument " + arg)
    return padded(path.encode()) + padded(types.encode()) + values


def decode(data):
    end = data.index(b"\0")
    path = data[:end].decode()
    at = (end + 4) & ~3
    end = data.index(b"\0", at)
    types = data[at + 1:end].decode()
    at = (end + 4) & ~3
    values = []
    for kind in types:
        if kind == "i":
            values.append(str(struct.unpack(">i", data[at:at + 4])[0]))
        elif kind == "f":
            values.append("%.3f" % struct.unpack(">f", data[at:at + 4])[0])
        else:
            values.append("?")
        at += 4
    return " ".join([path] + values)


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    board = ("127.0.0.1", port)
    client = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    client.bind(("127.0.0.1", 0))
    if mode == "send":
        client.sendto(encode(sys.argv[3], sys.argv[4:]), board)
    elif mode == "raw":
        data = b"x" * 60000 if sys.argv[3] == "huge" else bytes.fromhex(sys.argv[3])
        client.sendto(data, board)
    elif mode == "ask":
        client.settimeout(20)
        client.sendto(encode(sys.argv[3], sys.argv[4:]), board)
        print(decode(client.recv(2048)))
    elif mode == "watch":
        until = time.monotonic() + float(sys.argv[3])
        pattern = sys.argv[4]
        client.sendto(encode("/zarbelle/subscribe", []), board)
        while time.monotonic() < until:
            client.settimeout(max(0.01, until - time.monotonic()))
            try:
                line = decode(client.recv(2048))
            except socket.timeout:
                break
            print(line, flush=True)
            if pattern in line:
                break
        client.sendto(encode("/zarbelle/unsubscribe", []), board)
    else:
        raise SystemExit(__doc__)


main()
