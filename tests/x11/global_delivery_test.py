#!/usr/bin/env python3
"""Keys typed into the system's input (Delivery=global), end to end.

A viewer of our own (eye_viewer.py) closes a synthetic eye for a set time;
xev has the keyboard focus and is named nowhere: parameter 101 names no
window at all. A closed eye presses Space (key down and up at once), and
MinKeyDownMs=120 holds the key-up back.

- Each closure brings xev one KeyPress and one KeyRelease of space, not
  synthetic (they came through the server's input, as from a keyboard), the
  release at least 120 ms after the press by the server's own clock.
- While Okulon's main window has the keyboard, a closure types nothing, the
  event log says so once, and recognition goes on: the next closure with xev
  focused types again.

usage: global_delivery_test.py OKULON REPLAY DEMO_FOLDER FRAMES_FOLDER
"""
import re
import sys
import time

import desktop
from desktop import Failure

MIN_KEY_DOWN_MS = 120
CLOSURE_MS = 500
CLOSURES = 4
SETTLE = 1.5
NOBODY = "no window is titled this"
PRESS = [("KeyPress", False, "space"), ("KeyRelease", False, "space")]
SERVER_TIME = re.compile(r"\btime (\d+),")


def server_times(xev, first):
    """The X server's time stamps (ms) of xev's key events from the first-th on."""
    with xev._lock:
        lines = [text for _, text in xev.lines]
    times = []
    for i, line in enumerate(lines):
        if xev.KEY_EVENT.match(line):
            m = SERVER_TIME.search(" ".join(lines[i + 1:i + 3]))
            times.append(int(m.group(1)) if m else None)
    return times[first:]


def closure(viewer, xev):
    before = len(xev.key_events())
    viewer.close_eye(CLOSURE_MS)
    time.sleep(SETTLE)
    return xev.keys()[before:], server_times(xev, before)


def main():
    viewer, xev, okulon = desktop.blinking_scene(*sys.argv[1:5], {
        101: NOBODY,
        112: "1 2",        # the open eye: a key no keyboard has, so that it counts and types nothing
        113: "32 3",       # the closed eye: Space pressed, down and up at once
        114: "32 3",
    }, {"Delivery": "global", "MinKeyDownMs": MIN_KEY_DOWN_MS})
    ok = False
    try:
        okulon.wait_log("Keys are typed into the system's input")
        desktop.activate(xev.window)
        time.sleep(1)
        failures = []
        for n in range(CLOSURES):
            got, times = closure(viewer, xev)
            apart = times[1] - times[0] if len(times) == 2 and None not in times else None
            print(f"closure {n + 1}: xev got {got}; release {apart} ms after the press")
            if got != PRESS:
                failures.append(f"closure {n + 1} brought {got}, expected {PRESS}")
            elif apart is None or apart < MIN_KEY_DOWN_MS:
                failures.append(f"closure {n + 1}: the release came {apart} ms after the press")
        if failures:
            raise Failure("\n".join(failures))

        # Our own window has the keyboard: nothing is typed into it.
        desktop.activate(okulon.main)
        got, _ = closure(viewer, xev)
        print(f"main window focused: xev got {got or 'nothing'}")
        if got:
            raise Failure(f"a closure while Okulon had the keyboard brought xev {got}")
        okulon.wait_log("A key-down of key 32 was not typed")
        desktop.activate(xev.window)
        time.sleep(0.5)
        got, _ = closure(viewer, xev)
        print(f"xev focused again: xev got {got}")
        if got != PRESS:
            raise Failure(f"after the focus came back, a closure brought {got}, expected {PRESS}")
        log = okulon.log()
        if log.count("A key-down of key 32 was not typed") != 1:
            raise Failure(f"the dropped key-down is not told exactly once:\n{log}")
        if NOBODY in log:
            raise Failure(f"the title of parameter 101 was looked for:\n{log}")
        ok = True
    finally:
        ok = okulon.finish(ok, viewer, xev)
    return 0 if ok else 1


if __name__ == "__main__":
    desktop.main_of(main)
