#!/usr/bin/env python3
"""Okulon end to end on an X server with a window manager.

The feh image viewer shows a synthetic eye that the test switches between
open and closed; xev ("Event Tester") is the receiving program. The real
okulon program is driven with real input events: F2 to start, right clicks
on the eye in its video picture and clicks on cells of its matrix window take
the open-eye and closed-eye samples; then every switch of the viewer's
picture must reach xev as exactly one key event, in order, and nothing else.

With --missing-receiver, parameter 101 names a window that does not exist:
recognition must go on, xev must get nothing, and the event log must say so
exactly once.

usage: end_to_end_test.py OKULON DEMO_PROFILE FRAMES_FOLDER METHOD [--missing-receiver]
"""
import os
import sys
import time

import desktop
from desktop import Failure

# The eye lies at (70, 80) of the target area.
EYE_IN_VIDEO = (70, 80)
# The matrix window: 4 x 4 cells of 80 x 40 pixels.
CELL_W, CELL_H = 80, 40
OPEN_CELL = (0, 0)    # cell 1: key 32 up
CLOSED_CELL = (1, 0)  # cell 5: key 32 down
SWITCHES = 6
SETTLE = 1.2  # seconds for a state to be recognised (time frame of 3 frames at 20 a second, and slack)


def cell_centre(row, col):
    return col * CELL_W + CELL_W // 2, row * CELL_H + CELL_H // 2


def main():
    okulon_path, profile, frames, method = sys.argv[1:5]
    missing_receiver = "--missing-receiver" in sys.argv[5:]
    receiver = "No window is titled like this" if missing_receiver else desktop.Xev.TITLE
    open_eye = os.path.join(frames, "frame_000.bmp")
    closed_eye = os.path.join(frames, "frame_004.bmp")
    viewer = desktop.Viewer([open_eye, closed_eye], at=(600, 80))
    xev = desktop.Xev(at=(600, 600))
    ox, oy = viewer.picture_origin()
    tx, ty = desktop.TARGET_IN_PICTURE
    okulon = desktop.Okulon(okulon_path, profile, {
        27: ox + tx, 28: oy + ty,
        101: receiver, 102: method,
        62: 0,   # settings window hidden
        63: 1,   # matrix window shown
    })
    ok = False
    try:
        main_window = okulon.main
        matrix = desktop.wait_window("^Matrix of Samples$")
        desktop.key(main_window, "F2")
        time.sleep(SETTLE)

        vx, vy = okulon.video_origin()
        eye = (vx + EYE_IN_VIDEO[0], vy + EYE_IN_VIDEO[1])
        desktop.click(main_window, *eye, button=3)
        time.sleep(0.5)
        desktop.click(matrix, *cell_centre(*OPEN_CELL))
        time.sleep(SETTLE)
        # The open eye now decides for cell 1, whose action releases the key.
        expected = [("KeyRelease", True, "space")]

        viewer.switch()  # closed
        time.sleep(SETTLE)
        desktop.click(main_window, *eye, button=3)
        time.sleep(0.5)
        desktop.click(matrix, *cell_centre(*CLOSED_CELL))
        time.sleep(SETTLE)
        expected.append(("KeyPress", True, "space"))  # the eye is closed once its sample is there

        closed = True
        for _ in range(SWITCHES):
            viewer.switch()
            closed = not closed
            expected.append(("KeyPress" if closed else "KeyRelease", True, "space"))
            time.sleep(SETTLE)

        desktop.key(main_window, "F2")  # stop
        time.sleep(0.5)
        got = xev.keys()
        if missing_receiver:
            expected = []
            log = okulon.log()
            told = [line for line in log.splitlines() if receiver in line]
            if len(told) != 1:
                raise Failure(f"the missing receiver was told {len(told)} times:\n{log}")
        if got != expected:
            raise Failure(f"xev received {got}\nexpected {expected}")
        log = okulon.log()
        for line in ("Start", "Stop"):
            if line not in log:
                raise Failure(f'"{line}" missing from the event log:\n{log}')
        print(f"xev received the {len(got)} expected key events ({method}): " +
              ", ".join(f"{k[0]} {k[2]}" for k in got))
        ok = True
    finally:
        ok = okulon.finish(ok, viewer, xev)
    return 0 if ok else 1


if __name__ == "__main__":
    desktop.main_of(main)
