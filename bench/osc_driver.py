#!/usr/bin/env python3
"""Sends the plan's OSC messages to the board on 127.0.0.1, as the click
driver sends clicks: for each line "BUTTON GAP_MS TAG" it notes
"press TAG NS" (monotonic clock) just before /zarbelle/play BUTTON (TAG
start or setup) or /zarbelle/stop BUTTON (TAG stop) leaves, then waits
GAP_MS.
  osc_driver.py PORT PLAN_FILE NOTE_FILE
"""
import socket
import struct
import sys
import time


def message(path, button):
    def padded(data):
        data += b"\0"
        return data + b"\0" * (-len(data) % 4)
    return padded(path.encode()) + padded(b",i") + struct.pack(">i", button)


def main():
    port, plan, notes = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    client = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    with open(plan) as lines, open(notes, "w") as out:
        for line in lines:
            button, gap, tag = line.split()
            path = "/zarbelle/stop" if tag == "stop" else "/zarbelle/play"
            data = message(path, int(button))
            now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
            client.sendto(data, ("127.0.0.1", port))
            out.write(f"press {tag} {now}\n")
            time.sleep(int(gap) / 1000)


main()
