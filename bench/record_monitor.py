#!/usr/bin/env python3
"""record_monitor.py RAW STAMPS: copies what parec writes to stdin into RAW
and notes, after each read, the monotonic clock (ns) and the frames read so
far ("ns frames" a line) into STAMPS, so that a frame of the recording can
be placed on the same clock as the presses and the program's trace."""
import sys
import time

FRAME_BYTES = 4  # 16-bit stereo


def main():
    raw = open(sys.argv[1], "wb")
    stamps = open(sys.argv[2], "w")
    source = sys.stdin.buffer
    total = 0
    pending = b""
    while True:
        chunk = source.read1(65536)
        now = time.monotonic_ns()
        if not chunk:
            break
        raw.write(chunk)
        pending += chunk
        whole = len(pending) // FRAME_BYTES * FRAME_BYTES
        total += whole // FRAME_BYTES
        pending = pending[whole:]
        stamps.write(f"{now} {total}\n")
    raw.close()
    stamps.close()


if __name__ == "__main__":
    main()
