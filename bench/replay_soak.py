#!/usr/bin/env python3
"""A day of use, replayed: okulon-replay on a virtual clock for many hours.

One pass of 30 virtual seconds (600 frames of 50 ms) is played again and again:
an automatic calibration takes the open and the closed sample, recognition runs
over a blinking eye, and meanwhile the matrix of samples is saved and loaded
again, a structure file is loaded and the settings are applied (Set Current).
Then recognition stops and the next pass calibrates afresh.

The run passes when okulon-replay ends with 0 and reports no error, every pass
sends the same keys at the same frames of the pass as the first, and the
resident memory after the warm-up stays within the allowed growth of its value
at the end of the warm-up.

usage: replay_soak.py REPLAY DEMO_FRAMES_FOLDER DEMO_PROFILE [--hours H] [--max-growth-mib M]
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

FRAME_MS = 50
PASS_FRAMES = 600
# The calibration script: step 0 finds the eye, step 1 takes the open sample
# into row 0 at 9 s, step 2 the closed one into row 1 at 12 s; it ends at 13 s.
SCRIPT_NAME = "Eye_2S1P2M.dat"
SCRIPT = "5 1 0 1 1 1\r\n5 4 1 1 1 1\r\n"
CLOSED_DURING_CALIBRATION = (220, 259)
# Blinks once recognition runs (first and last frame closed, in a pass).
BLINKS = ((280, 289), (320, 334), (400, 409), (480, 489), (540, 552))
STOP_AT = 590  # recognition stops here, so that the next pass can calibrate
WARM_UP_SHARE = 0.1
SAMPLE_SECONDS = 0.5

# The demo's frames: the eye open in these, closed in those.
OPEN_FRAMES = (0, 1, 2, 8, 9, 10, 11, 12)
CLOSED_FRAMES = (3, 4, 5, 6, 7, 13, 14, 15)


def closed_at(i):
    lo, hi = CLOSED_DURING_CALIBRATION
    return lo <= i <= hi or any(a <= i <= b for a, b in BLINKS)


def pass_frames(folder):
    """The frame files of one pass: the demo's pictures taken in turn, so that
    noise and small movements vary from frame to frame."""
    frames = []
    for i in range(PASS_FRAMES):
        pool = CLOSED_FRAMES if closed_at(i) else OPEN_FRAMES
        frames.append(os.path.join(folder, f"frame_{pool[i % len(pool)]:03d}.bmp"))
    return frames


def structure_text():
    """A structure of 5 x 4 points spread over the sample."""
    points = [(dx, dy, 0) for dy in (-12, -4, 4, 12) for dx in (-20, -10, 0, 10, 20)]
    return f"{len(points)} soak structure\n" + "".join(f"{dx} {dy} {t}\n" for dx, dy, t in points)


def events_text(folder):
    matrix = os.path.join(folder, "matrix.bmp")
    structure = os.path.join(folder, "structure.dat")
    return "\n".join([
        "0 idle",
        "0 calibrate",
        f"350 save-matrix {matrix}",
        f"360 structure {structure}",
        f"370 load-matrix {matrix}",
        "380 apply",
        f"{STOP_AT} startstop",
    ]) + "\n"


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            m = re.search(r"^VmRSS:\s+(\d+) kB", f.read(), re.MULTILINE)
        return int(m.group(1)) if m else None
    except OSError:
        return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("replay")
    ap.add_argument("frames")
    ap.add_argument("profile")
    ap.add_argument("--hours", type=float, default=24.0, help="virtual hours (default 24)")
    ap.add_argument("--max-growth-mib", type=float, default=2.0,
                    help="resident memory growth allowed after the warm-up (default 2)")
    args = ap.parse_args()

    passes = max(2, round(args.hours * 3600 * 1000 / FRAME_MS / PASS_FRAMES))
    folder = tempfile.mkdtemp(prefix="okulon-soak-")
    try:
        profile = os.path.join(folder, "okulon.ini")
        shutil.copy(args.profile, profile)
        with open(os.path.join(folder, SCRIPT_NAME), "w", newline="") as f:
            f.write(SCRIPT)
        with open(os.path.join(folder, "structure.dat"), "w") as f:
            f.write(structure_text())
        events = os.path.join(folder, "events.txt")
        with open(events, "w") as f:
            f.write(events_text(folder))
        frames = pass_frames(args.frames)
        out_path = os.path.join(folder, "keys.jsonl")
        err_path = os.path.join(folder, "stderr.txt")

        command = [args.replay, "--profile", profile, "--events", events, "--repeat", str(passes), "--keys-only",
                   *frames]
        print(f"{passes} passes of {PASS_FRAMES} frames = {passes * PASS_FRAMES} frames, "
              f"{passes * PASS_FRAMES * FRAME_MS / 3.6e6:.2f} virtual hours", flush=True)
        samples = []  # (seconds since start, KiB)
        started = time.monotonic()
        with open(out_path, "w") as out, open(err_path, "w") as err:
            proc = subprocess.Popen(command, stdout=out, stderr=err)

            def watch():
                while proc.poll() is None:
                    kib = rss_kib(proc.pid)
                    if kib is not None:
                        samples.append((time.monotonic() - started, kib))
                    time.sleep(SAMPLE_SECONDS)

            watcher = threading.Thread(target=watch, daemon=True)
            watcher.start()
            rc = proc.wait()
            watcher.join()
        seconds = time.monotonic() - started

        failures = []
        if rc != 0:
            failures.append(f"okulon-replay ended with {rc}")
        with open(err_path, encoding="utf-8", errors="replace") as f:
            err_lines = f.read().splitlines()
        problems = [line for line in err_lines if not line.startswith("log: ")]
        if problems:
            failures.append(f"{len(problems)} lines other than log lines, first: {problems[0]!r}")
        log_counts = collections.Counter(line[5:] for line in err_lines if line.startswith("log: "))

        keys_by_pass = collections.defaultdict(list)
        with open(out_path) as f:
            for line in f:
                frame = json.loads(line)
                keys_by_pass[frame["frame"] // PASS_FRAMES].append(
                    (frame["frame"] % PASS_FRAMES, [tuple(k) for k in frame["keys"]]))
        first = keys_by_pass.get(0, [])
        if not first:
            failures.append("the first pass sent no keys")
        differing = [p for p in range(passes) if keys_by_pass.get(p, []) != first]
        if differing:
            p = differing[0]
            failures.append(f"{len(differing)} passes sent other keys than the first; pass {p}: "
                            f"{keys_by_pass.get(p, [])} against {first}")

        warm = [kib for t, kib in samples if t >= seconds * WARM_UP_SHARE]
        if len(warm) < 2:
            failures.append(f"too few memory samples ({len(samples)}) for a run of {seconds:.1f} s")
            growth = 0.0
        else:
            growth = (max(warm) - warm[0]) / 1024
            if growth > args.max_growth_mib:
                failures.append(f"resident memory grew by {growth:.2f} MiB after the warm-up")

        print(f"ran {seconds:.0f} s ({passes * PASS_FRAMES / seconds:.0f} frames/s), exit code {rc}")
        if samples:
            print(f"resident memory: {samples[0][1] / 1024:.1f} MiB at start, "
                  f"{(warm[0] if warm else 0) / 1024:.1f} MiB after the warm-up, "
                  f"{max(kib for _, kib in samples) / 1024:.1f} MiB at most; growth after warm-up {growth:.2f} MiB "
                  f"({len(samples)} samples)")
        if warm:
            # The trend after the warm-up: a slow leak shows as a steady climb.
            marks = [warm[min(len(warm) - 1, len(warm) * q // 4)] / 1024 for q in range(5)]
            print("resident memory after the warm-up, at 0, 1/4, 1/2, 3/4 and the end: "
                  + ", ".join(f"{m:.2f}" for m in marks) + " MiB")
        print(f"keys per pass: {sum(len(k) for _, k in first)} at frames {[f for f, _ in first]}")
        print(f"log lines: {sum(log_counts.values())}, {len(log_counts)} distinct")
        for failure in failures:
            print(f"FAILED: {failure}", file=sys.stderr)
        return 1 if failures else 0
    finally:
        if os.environ.get("OKULON_SOAK_KEEP"):
            print(f"kept {folder}")
        else:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
