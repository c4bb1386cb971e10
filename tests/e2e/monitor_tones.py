#!/usr/bin/env python3
"""What a sink's monitor heard, for the outputs check (outputs_pulse.sh).

  monitor_tones.py record RAW STAMPS
      copies what parec writes to stdin (16-bit stereo) into RAW and notes,
      after a read that brings a fiftieth of a second more at the least,
      the wall clock (ns) and the frames read so far ("ns frames" a line)
      into STAMPS.
  monitor_tones.py frames STAMPS
      the frames recorded so far.
  monitor_tones.py levels RAW FROM TO FREQ...
      for frames [FROM, TO) of RAW: the amplitude of each frequency (a full
      scale sine is 1.0), "FREQ LEVEL" a line.
  monitor_tones.py loudest RAW FROM TO FREQ...
      the frequency of those that is loudest over the window and its level
      (the one nearest to the window's own pitch, from its zero crossings:
      one tone at a time is what the sinks carry).
  monitor_tones.py worst RAW WINDOW FREQ...
      the loudest level any of the frequencies reaches in a window of
      WINDOW frames, over the whole recording, window by window.
  monitor_tones.py time STAMPS FRAME
      the wall clock (s) when FRAME was recorded (reckoned back from the
      read that brought it).
  monitor_tones.py onset RAW STAMPS WINDOW LEVEL FREQ...
      the wall clock (s) when the first window of WINDOW frames whose
      loudest of the frequencies is above LEVEL was recorded; nan if none.
"""
import array
import math
import os
import sys
import time

FRAME_BYTES = 4
RATE = 48000
STAMP_FRAMES = RATE // 50


def record(raw_path, stamps_path):
    raw = open(raw_path, "wb")
    stamps = open(stamps_path, "w", buffering=1)
    source = sys.stdin.buffer
    total = 0
    stamped = -STAMP_FRAMES
    pending = b""
    while True:
        chunk = source.read1(65536)
        now = time.time_ns()
        if not chunk:
            break
        raw.write(chunk)
        raw.flush()
        pending += chunk
        whole = len(pending) // FRAME_BYTES * FRAME_BYTES
        total += whole // FRAME_BYTES
        pending = pending[whole:]
        # parec hands over a few milliseconds at a time: a line for each
        # would make the file, read on every look, grow by megabytes.
        if total - stamped >= STAMP_FRAMES:
            stamps.write(f"{now} {total}\n")
            stamped = total
    raw.close()
    stamps.close()


def frames(stamps_path):
    # The last whole line: the file is read from its end.
    try:
        with open(stamps_path, "rb") as stamps:
            stamps.seek(0, os.SEEK_END)
            size = stamps.tell()
            stamps.seek(max(0, size - 256))
            tail = stamps.read().decode()
    except FileNotFoundError:
        return 0
    for line in reversed(tail.split("\n")):
        parts = line.split()
        if len(parts) == 2 and line.endswith(parts[1]):
            try:
                return int(parts[1])
            except ValueError:
                continue
    return 0


def mono(raw_path, first, end):
    first = max(0, first)
    with open(raw_path, "rb") as raw:
        raw.seek(first * FRAME_BYTES)
        data = raw.read(max(0, end - first) * FRAME_BYTES)
    values = array.array("h")
    values.frombytes(data[: len(data) // FRAME_BYTES * FRAME_BYTES])
    if sys.byteorder != "little":
        values.byteswap()
    return [(a + b) / 65536.0 for a, b in zip(values[0::2], values[1::2])]


def level(samples, freq):
    # Goertzel: the amplitude of one frequency over the window.
    if not samples:
        return 0.0
    coefficient = 2.0 * math.cos(2.0 * math.pi * freq / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s0 = x + coefficient * s1 - s2
        s2 = s1
        s1 = s0
    power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
    return 2.0 * math.sqrt(max(power, 0.0)) / len(samples)


def pitch(samples):
    # Zero crossings of a tone: two a period.
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0.0) != (b < 0.0))
    return crossings * RATE / (2.0 * max(1, len(samples)))


def loudest(samples, freqs):
    if not samples:
        return freqs[0], 0.0
    heard = pitch(samples)
    nearest = min(freqs, key=lambda f: abs(f - heard))
    return nearest, level(samples, nearest)


def wall_time(stamps_path, frame):
    # A read hands over what came since the one before (parec's first one
    # a good deal of it): the frame was recorded as long before the read
    # as the frames after it in that read last.
    with open(stamps_path) as stamps:
        for line in stamps:
            ns, count = line.split()
            if int(count) >= frame:
                return int(ns) / 1e9 - (int(count) - frame) / RATE
    return float("nan")


def main():
    mode = sys.argv[1]
    if mode == "record":
        record(sys.argv[2], sys.argv[3])
    elif mode == "frames":
        print(frames(sys.argv[2]))
    elif mode == "levels":
        samples = mono(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        for f in sys.argv[5:]:
            print(f"{float(f):g} {level(samples, float(f)):.5f}")
    elif mode == "loudest":
        samples = mono(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
        freq, amount = loudest(samples, [float(f) for f in sys.argv[5:]])
        print(f"{freq:g} {amount:.5f}")
    elif mode == "worst":
        window = int(sys.argv[3])
        freqs = [float(f) for f in sys.argv[4:]]
        worst = 0.0
        start = 0
        while True:
            samples = mono(sys.argv[2], start, start + window)
            if len(samples) < window:
                break
            worst = max(worst, loudest(samples, freqs)[1])
            start += window
        print(f"{worst:.5f}")
    elif mode == "onset":
        window = int(sys.argv[4])
        threshold = float(sys.argv[5])
        freqs = [float(f) for f in sys.argv[6:]]
        start = 0
        found = None
        while found is None:
            samples = mono(sys.argv[2], start, start + window)
            if len(samples) < window:
                break
            if loudest(samples, freqs)[1] > threshold:
                found = start
            start += window // 2
        when = float("nan") if found is None else wall_time(sys.argv[3], found)
        print(f"{when:.3f}")
    elif mode == "time":
        print(f"{wall_time(sys.argv[2], int(sys.argv[3])):.3f}")
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
