#!/usr/bin/env python3
"""Okulon's windows as the window manager shows them to a new user.

A first start without a profile puts the main window's title bar on the
screen, and the place it saves comes back unchanged at the next start; the
event log that F6 shows is not hidden under the settings window, which stays
on top; an error box (F11 without a calibration script) opens above the settings
window, whole on the screen.

usage: windows_test.py OKULON
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import desktop
from desktop import Failure, run


def start(folder):
    env = dict(os.environ, XDG_RUNTIME_DIR=folder)
    out = open(os.path.join(folder, "stdout.txt"), "a")
    proc = subprocess.Popen([os.path.join(folder, "okulon")], cwd=folder, env=env, stdout=out,
                            stderr=subprocess.STDOUT)
    main = desktop.wait_window(desktop.Okulon.MAIN_TITLE, timeout=40)
    time.sleep(1.0)
    return proc, main


def stop(proc, main):
    desktop.key(main, "F10")
    if proc.wait(10) != 0:
        raise Failure(f"okulon ended with {proc.returncode}")


def outer_frame(window):
    """The window manager's frame around a client window."""
    tree = run("xwininfo", "-children", "-id", str(window))
    parent = int(re.search(r"Parent window id: (0x[0-9a-f]+)", tree).group(1), 16)
    root = int(re.search(r"Root window id: (0x[0-9a-f]+)", tree).group(1), 16)
    return window if parent == root else parent


def frame_geometry(window):
    info = run("xwininfo", "-id", str(outer_frame(window)))
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    w = int(re.search(r"Width:\s+(\d+)", info).group(1))
    h = int(re.search(r"Height:\s+(\d+)", info).group(1))
    return x, y, w, h


def intersects(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def stacking():
    """Managed windows from the bottom to the top."""
    out = run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def wait_new_top(known, timeout=15.0):
    """A window that was not among the known ones, once it is on the top."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        order = stacking()
        if order and order[-1] not in known:
            return order[-1]
        time.sleep(0.1)
    raise Failure("no new window came to the top")


def screen_size():
    out = run("xdpyinfo")
    w, h = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", out).groups()
    return int(w), int(h)


def stored_place(folder):
    with open(os.path.join(folder, "okulon.ini"), encoding="utf-8") as f:
        text = f.read()
    left = int(re.search(r"^RaspGlaz_Left=(-?\d+)", text, re.M).group(1))
    top = int(re.search(r"^RaspGlaz_Top=(-?\d+)", text, re.M).group(1))
    return left, top


def main():
    okulon = sys.argv[1]
    folder = tempfile.mkdtemp(prefix="okulon-windows-")
    shutil.copy(okulon, os.path.join(folder, "okulon"))
    sw, sh = screen_size()
    ok = False
    proc = None
    try:
        # A first start: no profile.
        proc, main_window = start(folder)
        first = frame_geometry(main_window)
        if first[0] < 0 or first[1] < 0:
            raise Failure(f"the main window's frame starts at {first[:2]}, off the screen")

        # The settings window stays on top; the event log opens clear of it.
        settings = desktop.wait_window("^Settings$", timeout=40)
        desktop.key(main_window, "F6")
        log = desktop.wait_window("^(Count of Lines|Event Log)")
        time.sleep(0.5)
        if intersects(frame_geometry(log), frame_geometry(settings)):
            raise Failure(f"the event log {frame_geometry(log)} lies under the settings {frame_geometry(settings)}")
        order = stacking()
        if order.index(log) < order.index(main_window):
            raise Failure("the event log was shown behind the main window")

        # An error box: F11 without a calibration script beside the program.
        known = set(stacking())
        desktop.key(main_window, "F11")
        box = wait_new_top(known)
        time.sleep(0.5)
        if run("xdotool", "getwindowname", str(box)).strip() != "Okulon":
            raise Failure(f"the window on the top is not the error box: {run('xdotool', 'getwindowname', str(box))}")
        order = stacking()
        if order.index(box) < order.index(settings):
            raise Failure("the error box opened under the settings window")
        bx, by, bw, bh = frame_geometry(box)
        if bx < 0 or by < 0 or bx + bw > sw or by + bh > sh:
            raise Failure(f"the error box {bx},{by} {bw}x{bh} is not whole on the {sw}x{sh} screen")
        desktop.activate(box)
        run("xdotool", "key", "Return")
        time.sleep(0.3)
        stop(proc, main_window)
        saved = stored_place(folder)
        with open(os.path.join(folder, "okulon.ini"), encoding="utf-8") as f:
            width = re.search(r"^SGColumnWidth1=(\d+)", f.read(), re.M)
        if not width or int(width.group(1)) < 100:
            raise Failure(f"a first start left the settings' value column {width and width.group(1)} wide")
        if saved != (first[0], first[1]):
            raise Failure(f"the main window was at {first[:2]} and its place was saved as {saved}")

        # The next start: the same place, saved back unchanged.
        proc, main_window = start(folder)
        again = frame_geometry(main_window)
        stop(proc, main_window)
        if again[:2] != first[:2] or stored_place(folder) != saved:
            raise Failure(f"the main window came back at {again[:2]}, saved as {stored_place(folder)}, "
                          f"after {first[:2]}")
        ok = True
    except Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
    finally:
        if proc and proc.poll() is None:
            proc.kill()
        if not ok:
            with open(os.path.join(folder, "stdout.txt"), errors="replace") as f:
                print("--- okulon's output:\n" + f.read(), file=sys.stderr)
        shutil.rmtree(folder, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
