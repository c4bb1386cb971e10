#!/usr/bin/env python3
"""Cases for kill_saves_check.py: the steps of one run (a strip step, a
drop, then a strip step begun right after the drop and cut by the kill) and
the board as it came back; each case says what the judge must find."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
STEPS = """begin 1 100.000 drop 4 s5.wav
done 1 100.010
begin 2 100.020 strip 80 494
done 2 100.290
begin 3 100.300 drop 5 s1.wav
done 3 100.310
begin 4 100.312 strip 338 391
kill 100.400
"""


def level(y):
    return (709.0 - y) / 698.0 * 100.0


def slots(*dropped):
    names = ["no_sound"] * 120
    for slot, name in dropped:
        names[slot - 1] = name
    return names


# volume, slots, window, expected (whole one_save latest late)
CASES = [
    ("every step, the kill in the last strip", level(338), slots((4, "s5.wav"), (5, "s1.wav")),
     10, "1 1 1 0"),
    ("the last drop still copying when the next press was saved", level(338),
     slots((4, "s5.wav")), 10, "1 1 0 0"),
    ("the same, but that drop began longer ago than the window", level(338),
     slots((4, "s5.wav")), 0.05, "1 0 0 1"),
    ("a drop kept with a level from before the step ahead of it", level(80),
     slots((4, "s5.wav"), (5, "s1.wav")), 10, "1 0 0 1"),
    ("the first drop lost with every later step kept", level(338), slots((5, "s1.wav")), 10,
     "1 0 0 1"),
]

failures = 0
for name, volume, names, window, expected in CASES:
    with tempfile.TemporaryDirectory() as work:
        board, sources = os.path.join(work, "board"), os.path.join(work, "sources")
        os.makedirs(os.path.join(board, "se"))
        os.makedirs(sources)
        for k in (1, 5):
            for folder in (sources, os.path.join(board, "se")):
                with open(os.path.join(folder, "s%d.wav" % k), "w") as f:
                    f.write("sound %d\n" % k)
        with open(os.path.join(work, "steps"), "w") as f:
            f.write(STEPS)
        with open(os.path.join(board, "config.txt"), "w") as f:
            f.write("%f\n50.000000\n1\n" % volume)
        with open(os.path.join(board, "se_list.txt"), "w") as f:
            f.write("\n".join(names) + "\n")
        args = [sys.executable, os.path.join(here, "kill_saves_check.py"),
                os.path.join(work, "steps"), board, sources, str(window),
                os.path.join(board, "config.txt"), os.path.join(board, "se_list.txt")]
        verdict = " ".join(subprocess.run(args, capture_output=True, text=True,
                                          check=True).stdout.split()[:4])
        if verdict != expected:
            failures += 1
            print("FAIL: %s: %s, expected %s" % (name, verdict, expected))
        else:
            print("ok: %s" % name)
sys.exit(1 if failures else 0)
