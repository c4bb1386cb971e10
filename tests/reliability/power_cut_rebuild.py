#!/usr/bin/env python3
"""The board folder as the disk would show it after a power cut, from what
power_cut_shim.c recorded: every folder with the entries it had when it was
last flushed (none for one never flushed), each file with the bytes it had
when it was last flushed (empty if never).
  power_cut_rebuild.py STORE OUT"""
import os
import sys

store, out = sys.argv[1:3]


def rebuild(rel):
    target = os.path.join(out, rel) if rel else out
    os.makedirs(target, exist_ok=True)
    name = "dir-" + (rel.replace("/", "%") if rel else ".")
    try:
        lines = open(os.path.join(store, name), encoding="utf-8", errors="surrogateescape")
    except OSError:
        return
    for line in lines:
        inode, seq, entry = line.rstrip("\n").split(" ", 2)
        if inode == "d":
            rebuild(os.path.join(rel, entry) if rel else entry)
            continue
        data = b""
        if seq != "-1":
            with open(os.path.join(store, "data-%s-%s" % (inode, seq)), "rb") as f:
                data = f.read()
        with open(os.path.join(target, entry), "wb") as f:
            f.write(data)


rebuild("")
# The sound folder is there from the start.
os.makedirs(os.path.join(out, "se"), exist_ok=True)
