#!/usr/bin/env python3
"""Turns the benchmarks' raw notes into figures.

  analyse.py clicks PRESSES TRACE [BOARD]  click-to-sound latency
  analyse.py server PRESSES TRACE RAW STAMPS SINK_US UNDERRUNS BUFFER_US ASKED
                                           press to heard through the sound server
  analyse.py presses PRESSES RAW STAMPS SINK_US UNDERRUNS BUFFER_US
                                           the same from the presses alone (Wine)
  analyse.py gaps RAW                      continuity of a 997 Hz sine
  analyse.py summary RESULTS_DIR           docs-ready Markdown of every result

Clock values are monotonic nanoseconds, from the click driver, the program's
timing trace (ZARBELLE_TIMING_TRACE) and launch_timed.
"""
import array
import bisect
import json
import math
import os
import sys

BUFFER_FRAMES = 128  # the device buffer a mixed frame waits in (kMixBufferFrames)
BUFFER_MS = BUFFER_FRAMES / 48000 * 1000


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    return (ordered[n // 2] + ordered[(n - 1) // 2]) / 2


def percentile(values, p):
    ordered = sorted(values)
    rank = max(0, math.ceil(p / 100 * len(ordered)) - 1)
    return ordered[rank]


def read_trace(path):
    events = []
    with open(path) as trace:
        for line in trace:
            kind, *numbers = line.split()
            events.append((kind, [int(n) for n in numbers]))
    return events


def clicks(presses_path, trace_path, board):
    presses = []
    with open(presses_path) as notes:
        for line in notes:
            _, tag, when = line.split()
            if tag in ("start", "setup"):
                presses.append((tag, int(when)))
    events = read_trace(trace_path)
    starts = [e[1] for e in events if e[0] == "start"]
    mixes = {e[1][0]: e[1] for e in events if e[0] == "first_mix"}
    if len(starts) != len(presses):
        sys.exit(f"{len(presses)} starting clicks but {len(starts)} starts in the trace")
    parts = {"frame": [], "audio": [], "mix": [], "total": []}
    for (tag, pressed), (serial, started, _) in zip(presses, starts):
        if tag != "start":
            continue
        _, begun, mixed = mixes[serial]
        parts["frame"].append((started - pressed) / 1e6)
        parts["audio"].append((begun - started) / 1e6)
        parts["mix"].append((mixed - begun) / 1e6)
        parts["total"].append((mixed - pressed) / 1e6 + BUFFER_MS)
    result = {"clicks": len(parts["total"]), "buffer_ms": BUFFER_MS, "board": board}
    callbacks = [e[1] for e in events if e[0] == "callbacks"]
    if callbacks:
        result["callbacks"] = callbacks[0][0]
        result["worst_callback_ms"] = callbacks[0][1] / 1e6
    for name, values in parts.items():
        result[name] = {"median": median(values), "p99": percentile(values, 99),
                        "min": min(values), "max": max(values)}
    print(json.dumps(result))


def monitor_clock(stamps_path, rate=48000, window_s=0.25):
    """When each frame of the recording reached the recorder, at the
    earliest: after each read, every frame read so far had arrived, and a
    frame n frames before the last of a read was made n / rate before it at
    the latest. The lowest such bound over the reads of the next window_s
    gives, for the frames of each read, offset + frame / rate."""
    reads = []
    with open(stamps_path) as stamps:
        for line in stamps:
            when, frames = line.split()
            reads.append((int(when), int(frames)))
    offsets = [when - frames * 1e9 / rate for when, frames in reads]
    ends = [frames for _, frames in reads]
    lowest = []
    reach = int(window_s * rate)
    window = []  # (index, offset), offsets rising
    for i in range(len(reads) - 1, -1, -1):
        while window and window[-1][1] >= offsets[i]:
            window.pop()
        window.append((i, offsets[i]))
        # The read after this one always counts, however far it reaches
        # (the recorder may have been held up).
        while window[0][0] > i + 1 and ends[window[0][0]] - ends[i] > reach:
            window.pop(0)
        lowest.append(window[0][1])
    lowest.reverse()
    return ends, lowest


def server(presses_path, trace_path, raw_path, stamps_path, sink_latency_us, underruns,
           buffer_latency_us, asked):
    rate = 48000
    presses = []
    with open(presses_path) as notes:
        for line in notes:
            _, tag, when = line.split()
            if tag in ("start", "setup"):
                presses.append((tag, int(when)))
    events = read_trace(trace_path)
    starts = [e[1] for e in events if e[0] == "start"]
    mixes = {e[1][0]: e[1] for e in events if e[0] == "first_mix"}
    if len(starts) != len(presses):
        sys.exit(f"{len(presses)} starting clicks but {len(starts)} starts in the trace")
    samples = array.array("h")
    with open(raw_path, "rb") as raw:
        samples.frombytes(raw.read())
    left = samples[0::2]
    ends, offsets = monitor_clock(stamps_path, rate)
    # When the last frame of each read arrived, never earlier than that of
    # the read before.
    times = []
    for end, offset in zip(ends, offsets):
        times.append(max(offset + end * 1e9 / rate, times[-1] if times else 0))

    def frame_time(n):
        k = min(bisect.bisect_left(ends, n + 1), len(ends) - 1)
        return times[k] - (ends[k] - n) * 1e9 / rate

    sink_ms = sink_latency_us / 1000
    parts = {"frame": [], "audio": [], "server": [], "total": []}
    missed = 0
    for (tag, pressed), (serial, started, _) in zip(presses, starts):
        if tag != "start":
            continue
        _, begun, mixed = mixes[serial]
        k = min(bisect.bisect_left(times, pressed), len(ends) - 1)
        first = max(1, ends[k] - int((times[k] - pressed) * rate / 1e9))
        # The click's first loud frame after the press: a frame above the
        # threshold after one below it (the square wave stays above).
        onset = None
        for n in range(first, min(first + rate // 5, len(left))):
            if abs(left[n]) > 1000 and abs(left[n - 1]) <= 1000:
                onset = n
                break
        if onset is None:
            missed += 1
            continue
        heard = frame_time(onset)
        parts["frame"].append((started - pressed) / 1e6)
        parts["audio"].append((begun - started) / 1e6)
        parts["server"].append((heard - begun) / 1e6 + sink_ms)
        parts["total"].append((heard - pressed) / 1e6 + sink_ms)
    callbacks = [e[1] for e in events if e[0] == "callbacks"]
    stream_underruns = [e[1][0] for e in events if e[0] == "underruns"]
    result = {"clicks": len(parts["total"]), "missed": missed, "sink_latency_ms": sink_ms,
              "buffer_latency_ms": buffer_latency_us / 1000, "asked": asked,
              "server_underruns": underruns,
              "stream_underruns": stream_underruns[0] if stream_underruns else -1,
              "worst_callback_ms": callbacks[0][1] / 1e6 if callbacks else -1,
              "callbacks": callbacks[0][0] if callbacks else -1}
    for name, values in parts.items():
        result[name] = {"median": median(values), "p99": percentile(values, 99),
                        "min": min(values), "max": max(values)}
    print(json.dumps(result))


def presses_only(presses_path, raw_path, stamps_path, sink_latency_us, underruns,
                 buffer_latency_us):
    """Press to heard from the presses and the recording alone."""
    rate = 48000
    presses = []
    with open(presses_path) as notes:
        for line in notes:
            _, tag, when = line.split()
            if tag == "start":
                presses.append(int(when))
    samples = array.array("h")
    with open(raw_path, "rb") as raw:
        samples.frombytes(raw.read())
    left = samples[0::2]
    ends, offsets = monitor_clock(stamps_path, rate)
    times = []
    for end, offset in zip(ends, offsets):
        times.append(max(offset + end * 1e9 / rate, times[-1] if times else 0))
    totals = []
    missed = 0
    for pressed in presses:
        k = min(bisect.bisect_left(times, pressed), len(ends) - 1)
        first = max(1, ends[k] - int((times[k] - pressed) * rate / 1e9))
        onset = next((n for n in range(first, min(first + rate // 5, len(left)))
                      if abs(left[n]) > 1000 and abs(left[n - 1]) <= 1000), None)
        if onset is None:
            missed += 1
            continue
        k = min(bisect.bisect_left(ends, onset + 1), len(ends) - 1)
        heard = times[k] - (ends[k] - onset) * 1e9 / rate
        totals.append((heard - pressed) / 1e6 + sink_latency_us / 1000)
    result = {"clicks": len(totals), "missed": missed, "server_underruns": underruns,
              "sink_latency_ms": sink_latency_us / 1000,
              "buffer_latency_ms": buffer_latency_us / 1000}
    if totals:
        result["total"] = {"median": median(totals), "p99": percentile(totals, 99),
                           "min": min(totals), "max": max(totals)}
    print(json.dumps(result))


def gaps(raw_path):
    samples = array.array("h")
    with open(raw_path, "rb") as raw:
        samples.frombytes(raw.read())
    left = samples[0::2]
    # The tone's own amplitude (16384 as made; lower when the board plays
    # it at a level), from its loudest sample.
    amplitude = max((abs(x) for x in left), default=0)
    loud = [i for i in range(0, len(left), 97) if amplitude > 1000 and abs(left[i]) > amplitude / 2]
    if not loud:
        print(json.dumps({"frames": 0, "glitches": -1}))
        return
    # From just after the tone starts to just before it is stopped.
    begin, end = loud[0] + 200, loud[-1] - 200
    coefficient = 2 * math.cos(2 * math.pi * 997 / 48000)
    worst = 0.0
    glitches = 0
    at = []  # the first glitches' places, seconds from the recording's start
    for n in range(begin + 2, end):
        residual = abs(left[n] - coefficient * left[n - 1] + left[n - 2])
        worst = max(worst, residual)
        # Decoders leave well under 0.01; one frame dropped or repeated
        # gives about 0.07, a sample of silence up to 1.
        if residual > 0.02 * amplitude:
            glitches += 1
            if len(at) < 10:
                at.append(round(n / 48000, 3))
    print(json.dumps({"frames": end - begin, "seconds": (end - begin) / 48000,
                      "worst_residual": worst / amplitude, "glitches": glitches,
                      "glitches_at_s": at}))


def load_lines(path):
    with open(path) as lines:
        return [json.loads(line) for line in lines if line.strip()]


def spread(values, unit="", digits=1):
    return (f"{median(values):.{digits}f}{unit} "
            f"({min(values):.{digits}f}–{max(values):.{digits}f})")


def summary(results):
    out = []
    machine = load_lines(os.path.join(results, "machine.json"))[0]
    out.append(f"Run of {machine['date']} on {machine['cpu']}, {machine['cores']} cores, "
               f"{machine['memory']}, {machine['os']}; median (range) unless said.\n")

    clicks_runs = load_lines(os.path.join(results, "clicks.json"))
    c = clicks_runs[0]
    out.append("### 1. Click to sound\n")
    what = {"songs": "the board of 120 songs (2 min 50 s, MP3 and Ogg, every slot played from "
                     "its file)", "board": "the board of 120 sounds of 5 s"}.get(c.get("board"),
                                                                                  "the board")
    out.append(f"{c['clicks']} clicks on {what}, five of them looping, 60 Hz frames, "
               f"48 kHz, {BUFFER_FRAMES}-frame buffer.\n")
    out.append("| part | median | p99 | min | max |")
    out.append("|---|---|---|---|---|")
    names = {"frame": "press to StartSound (waiting for the frame)",
             "audio": "StartSound to the mix (waiting for the audio buffer)",
             "mix": "mixing the buffer", "total": "**press to heard** (+ one buffer)"}
    for key in ("frame", "audio", "mix"):
        p = c[key]
        out.append(f"| {names[key]} | {p['median']:.2f} ms | {p['p99']:.2f} ms | "
                   f"{p['min']:.2f} ms | {p['max']:.2f} ms |")
    out.append(f"| the buffer itself | {c['buffer_ms']:.2f} ms | | | |")
    p = c["total"]
    out.append(f"| {names['total']} | **{p['median']:.2f} ms** | **{p['p99']:.2f} ms** | "
               f"{p['min']:.2f} ms | {p['max']:.2f} ms |\n")

    if "worst_callback_ms" in c:
        out.append(f"The audio callback's longest mix over the run's {c['callbacks']} buffers: "
                   f"{c['worst_callback_ms']:.3f} ms (the buffer lasts {c['buffer_ms']:.2f} ms).\n")

    server_path = os.path.join(results, "server_clicks.json")
    if os.path.exists(server_path):
        out.append("### 1b. Click to sound through a sound server\n")
        out.append("PulseAudio 16 started by the benchmark (a null sink at 48 kHz), its monitor "
                   "recorded with parec; the board of clicks (five silent songs looping from their "
                   "files), 220 clicks. Heard: the click's first loud frame reaching the "
                   "recording, plus the null sink's own configured latency.\n")
        out.append("| stream latency asked | press to StartSound | StartSound to the mix | "
                   "the mix to heard (SDL, the server, the sink) | **press to heard** | "
                   "p99 | max | server underruns | mixer underruns | longest mix |")
        out.append("|---|---|---|---|---|---|---|---|---|---|")
        for r in load_lines(server_path):
            asked = (f"{r['asked']} ms" if r["asked"] != "program" else "the program's (12 ms)")
            out.append(f"| {asked} | {r['frame']['median']:.2f} ms | {r['audio']['median']:.2f} ms | "
                       f"{r['server']['median']:.2f} ms | **{r['total']['median']:.2f} ms** | "
                       f"{r['total']['p99']:.2f} ms | {r['total']['max']:.2f} ms | "
                       f"{r['server_underruns']} | {r['stream_underruns']} | "
                       f"{r['worst_callback_ms']:.3f} ms |")
        out.append("")

    wine_path = os.path.join(results, "wine_clicks.json")
    if os.path.exists(wine_path):
        w = load_lines(wine_path)[0]
        out.append("### 1c. The Windows program under Wine, through the same server\n")
        out.append("| clicks heard | press to heard, median | p99 | min | max | "
                   "server underruns |")
        out.append("|---|---|---|---|---|---|")
        if "total" in w:
            t = w["total"]
            out.append(f"| {w['clicks']} of {w['clicks'] + w['missed']} | "
                       f"**{t['median']:.2f} ms** | {t['p99']:.2f} ms | {t['min']:.2f} ms | "
                       f"{t['max']:.2f} ms | {w['server_underruns']} |")
        out.append("")

    runs = load_lines(os.path.join(results, "startup.json"))
    ours = [r["ours_ms"] for r in runs]
    reference = [r["reference_ms"] for r in runs]
    ratios = [r["ours_ms"] / r["reference_ms"] for r in runs]
    empty = [r["empty_ms"] for r in runs]
    songs = [r["songs_ms"] for r in runs]
    baseline = all(r.get("baseline_ms", 0) > 0 for r in runs)
    out.append("### 2. Start-up\n")
    out.append(f"{len(runs)} rounds, each running the reference loader, the board of 5 s "
               "sounds, the board of songs"
               + (", the earlier program on the board of 5 s sounds" if baseline else "")
               + " and the empty board one after another (the first two in alternating "
               "order).\n")
    out.append("| | time to first frame / all loaded |")
    out.append("|---|---|")
    out.append(f"| reference loader (Mix_LoadWAV_RW, one after another, the 5 s sounds) | "
               f"{spread(reference, ' ms', 0)} |")
    out.append(f"| the board, 120 sounds of 5 s | {spread(ours, ' ms', 0)} |")
    out.append(f"| the board, 120 songs of 2 min 50 s (MP3, Ogg) | {spread(songs, ' ms', 0)} |")
    out.append(f"| the board, empty | {spread(empty, ' ms', 0)} |")
    if baseline:
        out.append(f"| the earlier program, 120 sounds of 5 s | "
                   f"{spread([r['baseline_ms'] for r in runs], ' ms', 0)} |")
    songs_ratio = [r["songs_ms"] / r["ours_ms"] for r in runs]
    empty_ratio = [r["ours_ms"] / r["empty_ms"] for r in runs]
    out.append(f"| **songs / 5 s sounds** (per round) | **{spread(songs_ratio, '', 3)}** |")
    out.append(f"| **5 s sounds / empty board** (per round) | **{spread(empty_ratio, '', 3)}** |")
    out.append(f"| ratio board of 5 s sounds / reference (per round) | {spread(ratios, '', 3)} |")
    loading = [(r["ours_ms"] - r["empty_ms"]) / r["reference_load_ms"] for r in runs]
    out.append(f"| loading alone: (board − empty board) / reference's loading after its "
               f"device opened | {spread(loading, '', 3)} |")
    cpu = [r["ours_cpu_ms"] / r["reference_cpu_ms"] for r in runs]
    out.append(f"| processor time to first frame: board of 5 s sounds | "
               f"{spread([r['ours_cpu_ms'] for r in runs], ' ms', 0)} |")
    out.append(f"| processor time: board of songs | "
               f"{spread([r['songs_cpu_ms'] for r in runs], ' ms', 0)} |")
    out.append(f"| processor time: empty board | "
               f"{spread([r['empty_cpu_ms'] for r in runs], ' ms', 0)} |")
    out.append(f"| processor time: reference loader | "
               f"{spread([r['reference_cpu_ms'] for r in runs], ' ms', 0)} |")
    out.append(f"| processor time ratio board / reference | {spread(cpu, '', 3)} |")
    out.append(f"| load average (1 min, the benchmark itself included) during the rounds | "
               f"{spread([r['load_average'] for r in runs], '', 2)} |\n")
    per = runs[0]["reference_formats"]
    out.append("Reference loader per file (first round): " + ", ".join(
        f"{ext} {per[ext]['ms'] / per[ext]['count']:.2f} ms" for ext in sorted(per)) + ".\n")

    out.append("### 3. Memory\n")
    base = [r["empty_rss_kb"] / 1024 for r in runs]
    full = [r["ours_rss_kb"] / 1024 for r in runs]
    song_rss = [r["songs_rss_kb"] / 1024 for r in runs]
    per_slot = [(r["songs_rss_kb"] - r["empty_rss_kb"]) / 1024 / 120 for r in runs]
    out.append("| | resident a second after the first frame | decoded samples held |")
    out.append("|---|---|---|")
    out.append(f"| empty board (base) | {spread(base, ' MiB')} | |")
    out.append(f"| 120 sounds of 5 s | {spread(full, ' MiB')} | "
               f"{runs[0]['decoded_bytes'] / 2**20:.1f} MiB |")
    if baseline:
        out.append(f"| 120 sounds of 5 s, the earlier program | "
                   f"{spread([r['baseline_rss_kb'] / 1024 for r in runs], ' MiB')} | "
                   f"{runs[0]['baseline_bytes'] / 2**20:.1f} MiB |")
    out.append(f"| 120 songs of 2 min 50 s | {spread(song_rss, ' MiB')} | "
               f"{runs[0]['songs_bytes'] / 2**20:.1f} MiB |")
    out.append(f"| **songs: (resident − base) a slot** | **{spread(per_slot, ' MiB', 3)}** | |")
    if baseline:
        change = [r["ours_rss_kb"] / r["baseline_rss_kb"] for r in runs]
        out.append(f"| **5 s sounds: resident / the earlier program's** (per round) | "
                   f"**{spread(change, '', 3)}** | |")
    out.append("")

    out.append("### 4. Long sounds (60 minutes each)\n")
    loads = load_lines(os.path.join(results, "long_load.json"))
    out.append("| file | LoadSound | resident added, loaded | resident added, playing |")
    out.append("|---|---|---|---|")
    for fmt in ("wav", "ogg", "mp3", "opus"):
        rows = [r for r in loads if r["format"] == fmt]
        out.append(f"| long.{fmt} ({rows[0]['size_mb']:.0f} MB) | "
                   f"{spread([r['ms'] for r in rows], ' ms')} | "
                   f"{spread([r['loaded_kb'] / 1024 for r in rows], ' MiB', 2)} | "
                   f"{spread([r['playing_kb'] / 1024 for r in rows], ' MiB', 2)} |")
    out.append("")
    out.append("| heard (the other three at level 0, short sounds starting and stopping) | "
               "seconds checked | glitches | worst step | underruns | long sounds still playing |")
    out.append("|---|---|---|---|---|---|")
    for g in load_lines(os.path.join(results, "long_gaps.json")):
        out.append(f"| long.{g['format']} | {g['seconds']:.1f} | {g['glitches']} | "
                   f"{g['worst_residual']:.4f} | {g['underruns']} | {g['long_playing']} of 4 |")
    out.append("")

    out.append("### 5. Idle cost and sounds playing from their files\n")
    idle = load_lines(os.path.join(results, "idle.json"))
    out.append("| 20 s under Xvfb, no input | share of one core |")
    out.append("|---|---|")
    out.append(f"| board of 5 s sounds shown | {spread([r['idle_pct'] for r in idle], ' %', 2)} |")
    out.append(f"| 20 sounds of 5 s looping | {spread([r['playing_pct'] for r in idle], ' %', 2)} |")
    out.append(f"| **20 songs looping** (MP3 and Ogg at 44.1 kHz) | "
               f"**{spread([r['songs_pct'] for r in idle], ' %', 2)}** |")
    out.append(f"| underruns with 20 songs looping (each round) | "
               f"{', '.join(str(r['songs_underruns']) for r in idle)} |")
    if all(r.get("baseline_idle_pct", -1) >= 0 for r in idle):
        out.append(f"| the earlier program, board of 5 s sounds shown | "
                   f"{spread([r['baseline_idle_pct'] for r in idle], ' %', 2)} |")
        out.append(f"| the earlier program, 20 songs looping | "
                   f"{spread([r['baseline_songs_pct'] for r in idle], ' %', 2)} |")
    if all("load_average" in r for r in idle):
        out.append(f"| load average (1 min) at the end of each round | "
                   f"{', '.join(str(r['load_average']) for r in idle)} |")
    out.append("")

    load_path = os.path.join(results, "load.json")
    if os.path.exists(load_path):
        out.append("### 6. A busy machine\n")
        for r in load_lines(load_path):
            out.append(f"{r['busy_loops']} busy loops (one a core) for the whole run. 20 songs "
                       f"looping through the benchmark's PulseAudio daemon for {r['seconds']} s "
                       f"(load average {r['load_average'][0]} at the start, "
                       f"{r['load_average'][1]} at the end):\n")
            out.append("| mixer underruns | server underruns of the stream | share of one core |")
            out.append("|---|---|---|")
            out.append(f"| {r['stream_underruns']} | {r['server_underruns']} | "
                       f"{r['share_pct']:.2f} % |\n")
        gaps_path = os.path.join(results, "load_gaps.json")
        if os.path.exists(gaps_path):
            out.append("The long sounds' gap check (figure 4) under the same load:\n")
            out.append("| heard | seconds checked | glitches | worst step | underruns |")
            out.append("|---|---|---|---|---|")
            for g in load_lines(gaps_path):
                out.append(f"| long.{g['format']} | {g['seconds']:.1f} | {g['glitches']} | "
                           f"{g['worst_residual']:.4f} | {g['underruns']} |")
            out.append("")

    server_gaps_path = os.path.join(results, "server_gaps.json")
    if os.path.exists(server_gaps_path):
        out.append("### 6b. Heard through the server on a busy machine\n")
        out.append("The 997 Hz sine and 19 silent songs looping through the benchmark's "
                   "PulseAudio daemon, one busy loop a core; the sink's monitor recorded "
                   "and checked for gaps:\n")
        out.append("| stream latency asked | queued | seconds checked | glitches | worst step | "
                   "server underruns | mixer underruns | load average |")
        out.append("|---|---|---|---|---|---|---|---|")
        for g in load_lines(server_gaps_path):
            asked = "the program's" if g["asked"] == "program" else f"{g['asked']} ms"
            out.append(f"| {asked} | {g['queued_ms']:.1f} ms | {g.get('seconds', 0):.1f} | "
                       f"{g['glitches']} | {g.get('worst_residual', 0):.4f} | "
                       f"{g['server_underruns']} | {g.get('stream_underruns', '–')} | "
                       f"{g['load_average'][0]}–{g['load_average'][1]} |")
        out.append("")

    stall_path = os.path.join(results, "stall.json")
    if os.path.exists(stall_path):
        out.append("### 7. A decode thread held up\n")
        out.append("| stall (ms / every ms) | starts clicked | sounds started | mixer underruns |")
        out.append("|---|---|---|---|")
        for r in load_lines(stall_path):
            out.append(f"| {r['stall']} | {r['clicks']} | {r['sounds_started']} | "
                       f"{r['stream_underruns']} |")
        out.append("")
    print("\n".join(out))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "clicks":
        clicks(sys.argv[2], sys.argv[3], sys.argv[4] if len(sys.argv) > 4 else "board")
    elif command == "server":
        server(*sys.argv[2:6], float(sys.argv[6]), int(sys.argv[7]), float(sys.argv[8]),
               sys.argv[9])
    elif command == "presses":
        presses_only(*sys.argv[2:5], float(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7]))
    elif command == "gaps":
        gaps(sys.argv[2])
    elif command == "summary":
        summary(sys.argv[2])
    else:
        sys.exit(__doc__)
