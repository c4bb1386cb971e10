#!/usr/bin/env python3
"""Judges one run of kill_saves.sh: the steps the script took (and when),
the board folder after the next start, and the files as the kill left them.

Prints: whole one_save latest late lag steps
  whole     1 when both files as the kill left them were whole (old or new)
  one_save  1 when the board came back as it was after one of the steps
  latest    1 when it came back with every finished step
  late      1 when a step finished more than WINDOW s before the kill was lost
  lag       how old the oldest lost step was at the kill (s)
  steps     steps the script began before the kill
With a seventh argument, says why instead."""
import os
import sys

log, folder, sources, window, config_before, list_before = sys.argv[1:7]
explain = len(sys.argv) > 7
window = float(window)


def level(y):
    return (709.0 - y) / 698.0 * 100.0


kill_at = None
steps = {}
for line in open(log):
    part = line.split()
    if part[0] == "kill":
        kill_at = float(part[1])
    elif part[0] == "begin":
        steps[int(part[1])] = {"begin": float(part[2]), "what": part[3:], "done": None}
    elif part[0] == "done":
        steps[int(part[1])]["done"] = float(part[2])
if kill_at is None:
    kill_at = float("inf")

# Every state the board went through: after each step (a strip move passes
# through the level where it was pressed first).
volume, slots = 50.0, ["no_sound"] * 20
states = [(volume, tuple(slots), 0, 0.0)]  # volume, slots, step, finished at
for number in sorted(steps):
    step = steps[number]
    if step["begin"] >= kill_at:
        continue
    finished = step["done"] if step["done"] is not None and step["done"] <= kill_at else None
    what = step["what"]
    if what[0] == "drop":
        slots[int(what[1]) - 1] = what[2]
    else:
        volume = level(float(what[1]))
        states.append((volume, tuple(slots), number, None))
        volume = level(float(what[2]))
    states.append((volume, tuple(slots), number, finished))


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace")
    except OSError:
        return None


def settings_of(text):
    """The main level of a whole config.txt, None for an empty one, False
    when it is not whole."""
    if text == "":
        return None
    lines = text.split("\n")
    if len(lines) != 4 or lines[3] != "":
        return False
    try:
        float(lines[0]), float(lines[1]), int(lines[2])
    except ValueError:
        return False
    return float(lines[0])


def list_of(text):
    if text == "":
        return None
    lines = text.split("\n")
    if len(lines) != 121 or lines[120] != "":
        return False
    return tuple(lines[:20])


reasons = []
# A file the first start made but never flushed is not there after a
# power cut: as before the first save.
config_text, list_text = read(config_before) or "", read(list_before) or ""
whole = 1
if settings_of(config_text) is False:
    whole = 0
    reasons.append("config.txt as the kill left it: %r" % (config_text,))
if list_of(list_text) is False:
    whole = 0
    reasons.append("se_list.txt as the kill left it is not whole")

restored_volume = settings_of(read(os.path.join(folder, "config.txt")) or "")
restored_slots = list_of(read(os.path.join(folder, "se_list.txt")) or "")
# A dropped file names its slot only once its copy into the sound folder
# has ended, so a save can hold the level of a strip step begun after a
# drop without that drop: the level from state i, the slots from an
# earlier state j, where every drop in between began within WINDOW s of
# the kill (an older one must have landed). Never the other way round:
# the level is set in the frame that sees the pointer.
def drop_between(j, i):
    return [k for k in range(j + 1, i + 1)
            if steps[states[k][2]]["what"][0] == "drop"]


pairs = []  # (i, j): the level of state i, the slots of state j
if restored_volume not in (None, False) and restored_slots not in (None, False):
    for i, (v, _, _, _) in enumerate(states):
        if abs(v - restored_volume) >= 0.0005:
            continue
        for j in range(i + 1):
            if states[j][1] != restored_slots:
                continue
            if all(steps[states[k][2]]["begin"] > kill_at - window for k in drop_between(j, i)):
                pairs.append((i, j))
one_save = 1 if pairs else 0
if not pairs:
    reasons.append("the board came back as no step left it: %s %s" %
                   (restored_volume, restored_slots))

# Every sound the list names is in the sound folder, whole.
for name in restored_slots or ():
    if name == "no_sound":
        continue
    kept = read(os.path.join(folder, "se", name))
    if kept is None or kept != read(os.path.join(sources, name)):
        one_save = 0
        reasons.append("se/%s is not the file dropped" % name)

reached, slots_reached = max(pairs) if pairs else (-1, -1)
finished = [i for i, state in enumerate(states) if state[3] is not None]
last_finished = max(finished) if finished else 0
required = max([i for i in finished if states[i][3] <= kill_at - window] or [0])
waiting = set(drop_between(slots_reached, reached)) if pairs else set()
latest = 1 if reached >= last_finished and not (waiting & set(finished)) else 0
late = 1 if reached < required else 0
lost = [states[i][3] for i in finished if i > reached or i in waiting]
lag = max(0.0, kill_at - min(lost)) if lost and kill_at != float("inf") else 0.0
if late:
    reasons.append("came back as after state %d, state %d was finished %.2fs before the kill" %
                   (reached, required, kill_at - states[required][3]))
if explain:
    print("\n".join(reasons) or "fine")
else:
    print(whole, one_save, latest, late, "%.2f" % lag, len([s for s in steps.values()
                                                            if s["begin"] < kill_at]))
