#!/usr/bin/env python3
"""The real program for an hour (or as long as asked), with every window shown.

Not a test: a long run on an X server (run it under scripts/with-xvfb.sh --wm
with a large screen, see bench/program-soak.sh). The feh image viewer shows the
synthetic eye and switches between open and closed at random moments, as
blinks of 1 to 3 seconds; okulon recognises it at 20 frames a second with all
of its windows open (the event log and the structures diagram opened by their
keys) and types into xev ("Event Tester").

It reports, and fails on:
- a key the blinks did not ask for: every switch to the closed eye must give
  exactly one press of Space and every switch back exactly one release, in
  order, and nothing else;
- resident memory that grows by more than the allowed amount after the warm-up;
- a program that ends, writes to its standard output or error, or writes log
  lines other than those of its start.

usage: program_soak.py OKULON REPLAY DEMO_FOLDER FRAMES_FOLDER [--seconds S] [--warm-up S]
                       [--max-growth-mib M] [--screenshot FILE]
"""
import argparse
import os
import random
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "x11"))
import desktop  # noqa: E402
from key_latency import cpu_seconds, rss_kib  # noqa: E402

# Every window the profile can show at start: structure, statistics and video
# in the main window; settings, matrix, stripes and channels windows.
SHOWN = {n: 1 for n in (32, 33, 34, 62, 63, 64, 66)}
# The windows the profile never opens at start: the event log and the
# structures diagram, opened by their keys in the main window.
OPEN_KEYS = ("F6", "F9")
# The viewer and the receiver stay clear of okulon's windows, which open at the
# left of the screen. The two windows opened by keys appear under the settings
# window (always on top): they are moved into sight, so that they paint too.
VIEWER_AT = (1800, 80)
XEV_AT = (1800, 700)
MOVED = (("^(Count of Lines|Event Log)", (1000, 700)), ("^Structures Diagram", (1000, 1100)))
BLINK_SECONDS = (1.0, 3.0)
SAMPLE_SECONDS = 5.0
# Log lines of the start: reading the profile and the matrix, and Start.
START_LINES = ("Reading configuration from the file:", "Loading a sample from the file:", "Start")


def window_titles(pid):
    """The titles of the program's visible windows."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                         capture_output=True, text=True).stdout.split()
    titles = set()
    for window in ids:
        owner = subprocess.run(["xdotool", "getwindowpid", window], capture_output=True, text=True).stdout.strip()
        if owner != str(pid):
            continue
        name = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()
        if name:
            titles.add(name)
    return sorted(titles)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("okulon")
    ap.add_argument("replay")
    ap.add_argument("demo")
    ap.add_argument("frames")
    ap.add_argument("--seconds", type=float, default=3600.0)
    ap.add_argument("--warm-up", type=float, default=300.0, help="seconds before memory is judged")
    ap.add_argument("--max-growth-mib", type=float, default=5.0)
    ap.add_argument("--screenshot", help="a screenshot of the desktop once every window is open")
    args = ap.parse_args()

    matrix = desktop.demo_matrix(args.replay, args.demo, args.frames)
    viewer = desktop.Viewer([os.path.join(args.frames, "frame_000.bmp"),
                             os.path.join(args.frames, "frame_004.bmp")], at=VIEWER_AT)
    xev = desktop.Xev(at=XEV_AT)
    ox, oy = viewer.picture_origin()
    tx, ty = desktop.TARGET_IN_PICTURE
    okulon = desktop.Okulon(args.okulon, os.path.join(args.demo, "okulon.ini"), {
        27: ox + tx, 28: oy + ty, 101: desktop.Xev.TITLE, 102: "P",
        5: 20, 46: 1, 51: matrix, **SHOWN})
    pid = okulon.proc.pid
    failures = []
    samples = []  # (seconds, KiB)
    switches = 0
    try:
        time.sleep(3)  # the automatic start; the open eye releases Space once
        for key in OPEN_KEYS:
            desktop.key(okulon.main, key)
        for title, (x, y) in MOVED:
            desktop.run("xdotool", "windowmove", str(desktop.wait_window(title)), str(x), str(y))
        time.sleep(1)
        print("okulon's windows: " + ", ".join(window_titles(pid)))
        if args.screenshot:
            desktop.run("import", "-window", "root", args.screenshot)
        initial = len(xev.key_events())

        started = time.monotonic()
        cpu0 = cpu_seconds(pid)
        next_sample = started
        closed = False
        while time.monotonic() - started < args.seconds:
            if okulon.proc.poll() is not None:
                failures.append(f"okulon ended with {okulon.proc.returncode} after "
                                f"{time.monotonic() - started:.0f} s")
                break
            now = time.monotonic()
            if now >= next_sample:
                samples.append((now - started, rss_kib(pid)))
                next_sample += SAMPLE_SECONDS
            time.sleep(random.uniform(*BLINK_SECONDS))
            viewer.switch()
            closed = not closed
            switches += 1
        if closed:  # end with the eye open, so that Space is released
            viewer.switch()
            switches += 1
        time.sleep(2)
        elapsed = time.monotonic() - started
        cpu_share = (cpu_seconds(pid) - cpu0) / elapsed * 100

        events = xev.key_events()[initial:]
        expected = [("KeyPress" if i % 2 == 0 else "KeyRelease", "space") for i in range(switches)]
        got = [(kind, name) for _, kind, _, name in events]
        if got != expected:
            first = next((i for i, (g, e) in enumerate(zip(got, expected)) if g != e), min(len(got), len(expected)))
            failures.append(f"{len(got)} key events for {switches} switches; the first difference at event {first}: "
                            f"{got[first:first + 4]} against {expected[first:first + 4]}")

        late = [kib for t, kib in samples if t >= args.warm_up]
        growth = (max(late) - late[0]) / 1024 if len(late) >= 2 else 0.0
        if len(late) < 2:
            failures.append(f"too few memory samples after the warm-up ({len(samples)} in all)")
        elif growth > args.max_growth_mib:
            failures.append(f"resident memory grew by {growth:.2f} MiB after the warm-up")

        # Each log line is "TIME: text"; the log starts with an empty one.
        texts = [line.split(": ", 1)[1] if ": " in line else line for line in okulon.log().splitlines()]
        other = [t for t in texts if t.strip() and not t.startswith(START_LINES)]
        if other:
            failures.append(f"{len(other)} unexpected log lines, first: {other[0]!r}")
        output = okulon.output().strip()
        if output:
            failures.append(f"okulon wrote to its output: {output.splitlines()[0]!r}")

        print(f"ran {elapsed:.0f} s with every window shown: {switches} switches, {len(got)} key events "
              f"(and {initial} before the first switch)")
        if samples:
            print(f"resident memory: {samples[0][1] / 1024:.1f} MiB at start, "
                  f"{(late[0] if late else 0) / 1024:.1f} MiB after {args.warm_up:.0f} s, "
                  f"{max(k for _, k in samples) / 1024:.1f} MiB at most, {samples[-1][1] / 1024:.1f} MiB at the end; "
                  f"growth after the warm-up {growth:.2f} MiB ({len(samples)} samples)")
        print(f"processor share: {cpu_share:.2f}% of one core")
    finally:
        okulon.close()
        viewer.close()
        xev.close()
        okulon.remove()
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
