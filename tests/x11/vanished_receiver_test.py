#!/usr/bin/env python3
"""The receiving program goes away while Okulon types into it.

xev receives the keys of the synthetic eye's blinks (shown by feh); then xev
is ended while the eye keeps blinking. Okulon must go on recognising without
a crash, say so exactly once in its event log, and, after Stop and Start,
type into a new xev.

usage: vanished_receiver_test.py OKULON REPLAY DEMO_FOLDER FRAMES_FOLDER METHOD
"""
import os
import sys
import time

import desktop
from desktop import Failure

SETTLE = 1.2  # seconds for a state to be recognised and its key sent
GONE = "no longer takes keys"


def blink(viewer, times):
    for _ in range(times):
        viewer.switch()
        time.sleep(SETTLE)


def main():
    okulon_path, replay, demo, frames, method = sys.argv[1:6]
    matrix = desktop.demo_matrix(replay, demo, frames)
    viewer = desktop.Viewer([os.path.join(frames, "frame_000.bmp"), os.path.join(frames, "frame_004.bmp")],
                            at=(600, 80))
    first = desktop.Xev(at=(600, 600))
    ox, oy = viewer.picture_origin()
    tx, ty = desktop.TARGET_IN_PICTURE
    okulon = desktop.Okulon(okulon_path, os.path.join(demo, "okulon.ini"), {
        27: ox + tx, 28: oy + ty, 101: desktop.Xev.TITLE, 102: method,
        46: 1,       # starts recognising by itself
        51: matrix,
        62: 0,
    })
    second = None
    ok = False
    try:
        time.sleep(3)  # the automatic start
        blink(viewer, 2)
        if len(first.keys()) < 2:
            raise Failure(f"the first xev got {first.keys()}")
        first.close()

        blink(viewer, 4)  # keys for a window that is gone
        if okulon.proc.poll() is not None:
            raise Failure(f"okulon ended with {okulon.proc.returncode} when its receiver went away")
        told = [line for line in okulon.log().splitlines() if GONE in line]
        if len(told) != 1:
            raise Failure(f"the vanished receiver was told {len(told)} times:\n{okulon.log()}")

        second = desktop.Xev(at=(600, 600))
        desktop.key(okulon.main, "F2")  # stop
        time.sleep(0.5)
        desktop.key(okulon.main, "F2")  # start: the receiver is looked up again
        time.sleep(SETTLE)
        before = len(second.keys())
        blink(viewer, 2)
        got = second.keys()[before:]
        if len(got) != 2 or any(k[2] != "space" or not k[1] for k in got):
            raise Failure(f"the new xev got {got} after two blinks")
        print(f"receiver gone ({method}): told once, recognition went on; the new xev got {got}")
        ok = True
    finally:
        ok = okulon.finish(ok, viewer, second)
    return 0 if ok else 1


if __name__ == "__main__":
    desktop.main_of(main)
