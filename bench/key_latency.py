#!/usr/bin/env python3
"""How fast a blink becomes a key, and what the running program costs.

Not a test: a measurement on an X server (run it under scripts/with-xvfb.sh
--wm, or on a desktop). The feh image viewer shows the synthetic eye, xev
("Event Tester") receives the keys, and the real okulon program recognises
at 20 frames a second with a time frame of 1 and every diagnostic window
hidden (OKULON_BENCH_VIEWS=default: the views of the default profile;
OKULON_BENCH_VIEWS=all: every view and diagram shown). The tool switches the viewer's picture between open and closed at
random moments and measures the time from the switch to xev's key event;
then it measures the program's processor share and resident memory while
it watches an eye that does not move.

usage: key_latency.py OKULON REPLAY DEMO_FOLDER FRAMES_FOLDER [SWITCHES] [IDLE_SECONDS]
"""
import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "x11"))
import desktop  # noqa: E402

FRAME_MS = 50  # 20 frames a second
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def percentile(values, p):
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100
    lo, hi = int(k), min(int(k) + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def main():
    okulon_path, replay, demo, frames = sys.argv[1:5]
    switches = int(sys.argv[5]) if len(sys.argv) > 5 else 200
    idle_seconds = float(sys.argv[6]) if len(sys.argv) > 6 else 30.0

    shown = os.environ.get("OKULON_BENCH_VIEWS", "none")
    if shown not in ("none", "default", "all"):
        print(f"OKULON_BENCH_VIEWS={shown}: none, default or all", file=sys.stderr)
        return 2
    matrix = desktop.demo_matrix(replay, demo, frames)

    # Okulon's own windows must not cover the eye: with views shown the viewer
    # and the receiver stand right of them (a screen 1920 pixels wide:
    # OKULON_XVFB_SCREEN=1920x1080x24).
    left = 600 if shown == "none" else 1300
    viewer = desktop.Viewer([os.path.join(frames, "frame_000.bmp"), os.path.join(frames, "frame_004.bmp")],
                            at=(left, 80))
    xev = desktop.Xev(at=(left, 600))
    ox, oy = viewer.picture_origin()
    tx, ty = desktop.TARGET_IN_PICTURE
    views = (32, 33, 34, 62, 63, 64, 65, 66, 67)
    hidden = {} if shown == "default" else {n: 1 if shown == "all" else 0 for n in views}
    okulon = desktop.Okulon(okulon_path, os.path.join(demo, "okulon.ini"), {
        27: ox + tx, 28: oy + ty, 101: desktop.Xev.TITLE, 102: "P",
        5: 20, 50: 1, 46: 1, 51: matrix, **hidden})
    pid = okulon.proc.pid
    try:
        time.sleep(3)  # the automatic start, and the first decisions
        # The open eye's first decision releases the key once before any switch.
        initial = len(xev.key_events())
        latencies = []
        missed = 0
        for _ in range(switches):
            time.sleep(random.uniform(0.25, 0.45))  # not in step with the frames
            before = len(xev.key_events())
            viewer.switch()
            switched = time.monotonic()
            deadline = switched + 2.0
            while len(xev.key_events()) == before and time.monotonic() < deadline:
                time.sleep(0.001)
            events = xev.key_events()
            if len(events) == before:
                missed += 1
                continue
            latencies.append((events[before][0] - switched) * 1000)
        extra = len(xev.key_events()) - initial - len(latencies)

        cpu0, t0 = cpu_seconds(pid), time.monotonic()
        time.sleep(idle_seconds)
        share = (cpu_seconds(pid) - cpu0) / (time.monotonic() - t0) * 100
        rss = rss_kib(pid)
    finally:
        okulon.close()
        viewer.close()
        xev.close()
        okulon.remove()

    print(f"switches: {switches}, keys: {len(latencies)}, missed: {missed}, other key events: {extra} "
          f"(and {initial} before the first switch)")
    if latencies:
        print(f"latency from the switch to xev's key event: median {statistics.median(latencies):.1f} ms, "
              f"95th percentile {percentile(latencies, 95):.1f} ms, max {max(latencies):.1f} ms "
              f"(goal: 95th percentile <= {FRAME_MS + 10} ms)")
    print(f"views: {shown}")
    print(f"processor share over {idle_seconds:.0f} s of watching a still eye: {share:.2f}% of one core "
          f"(goal < 1.5%)")
    print(f"resident memory: {rss / 1024:.1f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
