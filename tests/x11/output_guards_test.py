#!/usr/bin/env python3
"""The output guards of the real program, end to end.

A viewer of our own (eye_viewer.py) closes a synthetic eye for a set time on
its own clock; xev is the receiving program; the profile's [Okulon] section
sets a hold time of 400 ms and F12 as the pause key.

- Closures far shorter than the hold time send nothing; closures far longer
  send one key-down, when the closed eye has lasted the hold time, and one
  key-up, when the open eye has. Short and long closures take turns.
- F12 typed while xev has the keyboard pauses the output (a long closure then
  sends nothing); F12 typed while the viewer has it resumes it. The key never
  reaches the window that has the keyboard, and the event log tells each step.

usage: output_guards_test.py OKULON REPLAY DEMO_FOLDER FRAMES_FOLDER
"""
import sys
import time

import desktop
from desktop import Failure

HOLD_MS = 400
SHORT_MS, LONG_MS = 150, 800
CLOSURES = [SHORT_MS, LONG_MS, LONG_MS, SHORT_MS, SHORT_MS, LONG_MS, SHORT_MS, LONG_MS]
# After the eye opens again: the open eye's hold time, the time frame of 3
# frames at 20 a second, and slack for a machine shared with others.
SETTLE = 1.5
PAUSE_KEY = "VK_F12"
BLINK = [("KeyPress", True, "space"), ("KeyRelease", True, "space")]


def expected_keys(ms):
    return BLINK if ms >= HOLD_MS else []


def closure(viewer, xev, ms):
    """Closes the eye for ms and waits for what it sends. Returns the length
    the closure really had, the keys xev got and when each came, counted from
    the moment the eye closed (the key-down) or opened again (the key-up)."""
    before = len(xev.key_events())
    closed, opened = viewer.close_eye(ms)
    time.sleep(SETTLE)
    events = xev.key_events()[before:]
    delays = [t - (closed if kind == "KeyPress" else opened) for t, kind, _, _ in events]
    return opened - closed, [e[1:] for e in events], delays


def ms(seconds):
    return round(seconds * 1000)


def main():
    viewer, xev, okulon = desktop.blinking_scene(*sys.argv[1:5], {}, {"HoldMs": HOLD_MS, "PauseKey": PAUSE_KEY})
    ok = False
    try:
        okulon.wait_log(f"The pause key {PAUSE_KEY} pauses and resumes the output")
        time.sleep(3)  # the automatic start; the open eye releases the key
        if xev.keys() != [BLINK[1]]:
            raise Failure(f"xev got {xev.keys()} before the first closure, expected {[BLINK[1]]}")

        failures = []
        for n, want in enumerate(CLOSURES):
            length, got, delays = closure(viewer, xev, want)
            print(f"closure {n + 1}: asked {want} ms, shown {ms(length)} ms; xev got " +
                  (", ".join(f"{k[0]} after {ms(d)} ms" for k, d in zip(got, delays)) or "nothing"))
            # The test means nothing unless the closures kept well clear of the hold time.
            if not (ms(length) <= HOLD_MS - 150 if want < HOLD_MS else ms(length) >= HOLD_MS + 200):
                failures.append(f"closure {n + 1} of {want} ms lasted {ms(length)} ms on the screen")
            if got != expected_keys(want):
                failures.append(f"closure {n + 1} of {want} ms brought {got}, expected {expected_keys(want)}")
            # A key goes once its state has lasted the hold time; the frame the
            # state was first seen in may have begun a little before it showed.
            early = [ms(d) for d in delays if d < HOLD_MS / 1000 - 0.05]
            if early:
                failures.append(f"closure {n + 1}: keys came {early} ms after their state began")
        if failures:
            raise Failure("\n".join(failures))

        # Paused from xev, the window that takes the keys: a long closure sends nothing.
        desktop.key(xev.window, "F12")
        okulon.wait_log("Output paused (the pause key)")
        length, got, _ = closure(viewer, xev, LONG_MS)
        print(f"paused: closure of {ms(length)} ms; xev got {got or 'nothing'}")
        if got:
            raise Failure(f"a closure of {ms(length)} ms brought {got} while the output was paused")

        # Resumed from the viewer: the next long closure sends its keys again.
        desktop.key(viewer.window, "F12")
        okulon.wait_log("Output resumed (the pause key)")
        length, got, _ = closure(viewer, xev, LONG_MS)
        print(f"resumed: closure of {ms(length)} ms; xev got {got}")
        if got != BLINK:
            raise Failure(f"a closure of {ms(length)} ms brought {got} after the output resumed, expected {BLINK}")

        others = [k for k in xev.keys() if k[2] != "space"]
        if others:
            raise Failure(f"the pause key reached xev: {others}")
        log = okulon.log()
        for line, times in ((f"The pause key {PAUSE_KEY} pauses", 1), ("Output paused (the pause key)", 1),
                            ("Output resumed (the pause key)", 1)):
            if log.count(line) != times:
                raise Failure(f'"{line}" is {log.count(line)} times in the event log, expected {times}:\n{log}')
        ok = True
    finally:
        ok = okulon.finish(ok, viewer, xev)
    return 0 if ok else 1


if __name__ == "__main__":
    desktop.main_of(main)
