#!/usr/bin/env python3
"""The capture frame takes the mouse on its whole rectangle, every time.

Without a compositor the frame shows only its red outline, yet a press
anywhere inside it must start a drag. The real okulon program's frame is
dragged by points inside it again and again, with real mouse events: after
drops, after a size change from the keyboard and from its context menu,
after another window was raised over it, and after Start and Stop. Each drag
must move the frame by the pointer's movement, and the position the program
saves when it ends must be the last one.

A drop hides the frame and shows it again; that must not take the keyboard
from a window the user activated meanwhile: right after a drag, activating
the main window and pressing F7 must toggle the stripes diagram.

usage: capture_frame_test.py OKULON DEMO_PROFILE
"""
import configparser
import re
import subprocess
import sys
import time

import desktop
from desktop import Failure

START = (400, 300)
WIDTH, HEIGHT = 140, 160
WAIT = 3.0  # seconds for the frame to get where it should
SIZE_STEP = 10
STRIPES = "^Stripes Diagram"

# Where a drag takes the frame: the point inside it that is pressed (from
# its top-left corner; None for the centre) and how far the pointer moves.
NEAR_TOP_LEFT = (12, 12)
CENTRE = None
NEAR_BOTTOM_RIGHT = (-12, -12)
DRAGS = [
    (CENTRE, (40, 25)),
    (CENTRE, (-30, 35)),
    (NEAR_TOP_LEFT, (25, -40)),
    (NEAR_BOTTOM_RIGHT, (-25, -15)),
]


def frame_geometry(window):
    """(left, top, width, height, viewable) of a window as the X server has it."""
    # xwininfo fails now and then while the window manager frames the window
    # anew (after a drop, the frame is hidden and shown): ask again then.
    for attempt in range(10):
        done = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, timeout=20)
        if done.returncode == 0:
            break
        time.sleep(0.05)
    else:
        raise Failure(f"xwininfo does not know window {window}: {done.stderr.strip()}")
    info = done.stdout

    def number(label):
        return int(re.search(rf"{label}:\s+(-?\d+)", info).group(1))

    return (number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height"), "IsViewable" in info)


def wait_for(condition, what, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(what())
        time.sleep(0.05)


def wait_shown(frame, place, situation):
    """Waits until the frame is shown at place (left, top), and a little more,
    as long as a user would need to aim again."""
    wait_for(lambda: frame_geometry(frame)[4] and frame_geometry(frame)[:2] == place,
             lambda: f"{situation}: the frame is at {frame_geometry(frame)}, expected at {place} and shown")
    time.sleep(0.3)


def press_point(frame, grab):
    left, top, width, height, _ = frame_geometry(frame)
    if grab is None:
        return left + width // 2, top + height // 2
    gx, gy = grab
    return left + (gx if gx >= 0 else width + gx), top + (gy if gy >= 0 else height + gy)


def drag_commands(start, delta, steps=3):
    """xdotool commands that press the left button at start, move the pointer
    by delta in a few steps and release it."""
    x, y = start
    dx, dy = delta
    commands = ["mousemove", str(x), str(y), "sleep", "0.05", "mousedown", "1"]
    for i in range(1, steps + 1):
        commands += ["sleep", "0.05", "mousemove", str(x + dx * i // steps), str(y + dy * i // steps)]
    return commands + ["sleep", "0.05", "mouseup", "1"]


def drag(frame, grab, delta, situation):
    """Drags the frame and checks that it moved by the pointer's movement.
    Returns where it is now."""
    left, top = frame_geometry(frame)[:2]
    start = press_point(frame, grab)
    desktop.run("xdotool", *drag_commands(start, delta))
    place = (left + delta[0], top + delta[1])
    wait_for(lambda: frame_geometry(frame)[:2] == place,
             lambda: f"{situation}: a drag from {start} by {delta} left the frame at {frame_geometry(frame)[:2]}, "
                     f"expected {place}")
    wait_shown(frame, place, situation)
    return place


def drag_round(frame, situation):
    place = None
    for grab, delta in DRAGS:
        place = drag(frame, grab, delta, situation)
    return place


def wait_size(frame, width, height, situation):
    wait_for(lambda: frame_geometry(frame)[2:4] == (width, height),
             lambda: f"{situation}: the frame is {frame_geometry(frame)[2:4]}, expected {(width, height)}")


def keyboard_window():
    """The window that has the keyboard (the X input focus)."""
    done = subprocess.run(["xdotool", "getwindowfocus", "-f"], capture_output=True, text=True)
    return int(done.stdout) if done.returncode == 0 and done.stdout.strip() else 0


def stripes_shown():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", STRIPES],
                         capture_output=True, text=True).stdout
    return bool(out.split())


def saved_position(okulon):
    profile = configparser.ConfigParser(interpolation=None, strict=False)
    profile.optionxform = str
    profile.read(okulon.program + ".ini", encoding="utf-8")
    values = profile["TApplication.FormSettings_1"]
    return int(values["ParameterItem27"]), int(values["ParameterItem28"])


def visible_windows():
    """The windows of ours on the screen now (menus included)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "okulon"],
                         capture_output=True, text=True).stdout
    return set(out.split())


def main():
    okulon_path, profile = sys.argv[1:3]
    okulon = desktop.Okulon(okulon_path, profile, {
        25: WIDTH, 26: HEIGHT, 27: START[0], 28: START[1],
        46: 0,  # no automatic start
        62: 0,  # settings window hidden
        63: 0,  # matrix window hidden
        64: 0,  # stripes diagram hidden
    })
    other = None
    ok = False
    try:
        frame = desktop.wait_window("^FormP$")
        wait_shown(frame, START, "at the start")
        width = WIDTH

        place = drag_round(frame, "after the start")

        # The drop gave the frame the keyboard back: its Ctrl+arrows work.
        wait_for(lambda: keyboard_window() == frame,
                 lambda: f"after a drag the frame does not have the keyboard (window {keyboard_window()} has it)")
        desktop.run("xdotool", "key", "ctrl+Right")
        width += SIZE_STEP
        wait_size(frame, width, HEIGHT, "Ctrl+Right")
        wait_shown(frame, place, "after Ctrl+Right")
        place = drag_round(frame, "after Ctrl+Right")

        # A right-button drop, then "Width +" from the context menu that
        # opens at the pointer, over the frame, a moment later.
        x, y = press_point(frame, CENTRE)
        before = visible_windows()
        desktop.run("xdotool", "mousemove", str(x), str(y), "click", "3")
        # The menu opens after the drop's screen copy, which takes longer on a
        # loaded machine or under the sanitizers: wait until it is there.
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline and not (visible_windows() - before):
            time.sleep(0.1)
        time.sleep(0.3)
        desktop.run("xdotool", "mousemove", str(x + 30), str(y + 12), "click", "1")
        width += SIZE_STEP
        wait_size(frame, width, HEIGHT, 'the menu\'s "Width +"')
        wait_shown(frame, place, 'after "Width +"')
        place = drag_round(frame, 'after "Width +"')

        # Another window raised over the frame.
        other = desktop.Xev(at=(place[0] - 20, place[1] - 20))
        desktop.activate(other.window)
        time.sleep(0.3)
        place = drag_round(frame, "with a window raised over it")
        other.close()
        other = None

        # Start hides the frame and Stop shows it again.
        desktop.key(okulon.main, "F2")
        wait_for(lambda: not frame_geometry(frame)[4], lambda: "Start did not hide the frame")
        time.sleep(0.5)
        desktop.key(okulon.main, "F2")
        wait_shown(frame, place, "after Start and Stop")
        place = drag_round(frame, "after Start and Stop")

        # Right after a drop the user activates the main window and presses
        # F7 there: the key shows or hides the stripes diagram, and the main
        # window keeps the keyboard.
        shown = False
        for drop in range(1, 5):
            delta = (20, 15) if drop % 2 else (-20, -15)
            desktop.run("xdotool", *drag_commands(press_point(frame, CENTRE), delta),
                        "windowactivate", str(okulon.main))
            wait_for(lambda: keyboard_window() == okulon.main,
                     lambda: f"the main window did not get the keyboard after drop {drop} "
                             f"(window {keyboard_window()} has it)")
            desktop.run("xdotool", "key", "F7")
            shown = not shown
            wait_for(lambda: stripes_shown() == shown,
                     lambda: f"F7 pressed in the main window right after drop {drop} did not "
                             f"{'show' if shown else 'hide'} the stripes diagram (keyboard: {keyboard_window()}, "
                             f"main window {okulon.main}, frame {frame})")
            place = (place[0] + delta[0], place[1] + delta[1])
            wait_shown(frame, place, f"after drop {drop} and F7")
            time.sleep(0.5)
            if keyboard_window() != okulon.main:
                raise Failure(f"after drop {drop} window {keyboard_window()} took the keyboard from the main window "
                              f"{okulon.main} (the frame is {frame})")

        # F10: the program saves where the frame is.
        if okulon.close() != 0:
            raise Failure(f"okulon ended with {okulon.proc.returncode}")
        if saved_position(okulon) != place:
            raise Failure(f"parameters 27 and 28 hold {saved_position(okulon)}, the frame was at {place}")
        print(f"the frame moved with every drag and ended at {place}; the keys went where they were meant to")
        ok = True
    finally:
        ok = okulon.finish(ok, other)
    return 0 if ok else 1


if __name__ == "__main__":
    desktop.main_of(main)
