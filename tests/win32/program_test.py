#!/usr/bin/env python3
"""okulon.exe from the Windows archive, under Wine, as a new user meets it.

The archive is made from the build folder (cpack) and unpacked into a new
folder. Then: the program starts and shows its main window; a second copy
ends at once, leaving the first; F10 ends the first with exit code 0 and the
profile written beside it; the end of the Windows session closes it the same
way ("Exit" in its log); and the demo makes its receiver print key-down and
key-up lines.

Runs on the X display and Wine prefix of its caller (DISPLAY, WINEPREFIX),
with openbox started there for the test when no window manager runs.

usage: program_test.py BUILD_DIR [SCREENSHOT_DIR]
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
import desktop  # noqa: E402
from desktop import Failure, key, run  # noqa: E402


MAIN_TITLE = "^Okulon by "
DEMO_RECEIVER_TITLE = "^Okulon demo receiver$"


def windows(title_regex):
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_regex],
                          capture_output=True, text=True).stdout.split()


def wait_window(title_regex, timeout=60.0):
    """Wine's first start of a program takes longer than a Linux one."""
    return desktop.wait_window(title_regex, timeout)


def screenshot(folder, name):
    if folder:
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name)], capture_output=True)


class Program:
    """okulon.exe started through Wine in its own folder, stdout kept in a file."""

    def __init__(self, folder, *args):
        self.out_path = os.path.join(folder, f"stdout-{time.monotonic_ns()}.txt")
        self.out = open(self.out_path, "w")
        self.started = time.monotonic()
        self.proc = subprocess.Popen(["wine", os.path.join(folder, "okulon.exe"), *args], cwd=folder,
                                     stdout=self.out, stderr=subprocess.STDOUT)

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise Failure(f"okulon.exe did not end within {timeout} s")

    def output(self):
        self.out.flush()
        with open(self.out_path, errors="replace") as f:
            return f.read()


def wait_closed(title_regex, timeout):
    deadline = time.monotonic() + timeout
    while windows(title_regex):
        if time.monotonic() > deadline:
            raise Failure(f"the window {title_regex!r} is still there after {timeout} s")
        time.sleep(0.2)


def make_package(build, into):
    """The archive as scripts/package-windows.sh makes it, unpacked; returns its folder."""
    run("cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", into, timeout=300)
    archives = glob.glob(os.path.join(into, "Okulon-*-win64.zip"))
    if len(archives) != 1:
        raise Failure(f"cpack made {archives}, not one Okulon-*-win64.zip")
    with zipfile.ZipFile(archives[0]) as z:
        names = z.namelist()
        z.extractall(into)
    top = {n.split("/")[0] for n in names}
    if len(top) != 1:
        raise Failure(f"the archive holds more than one folder: {sorted(top)}")
    folder = os.path.join(into, top.pop())
    for name in ["okulon.exe", "okulon-replay.exe", "Okulon.wav", "README.txt", "LICENSE.txt",
                 "THIRD-PARTY.txt", "licenses/LGPL-3.0.txt", "licenses/Qt.txt", "licenses/SimpleIni.txt"]:
        if not os.path.isfile(os.path.join(folder, name)):
            raise Failure(f"the archive has no {name}")
    if not glob.glob(os.path.join(folder, "*.dat")):
        raise Failure("the archive has no structure or calibration-script file (*.dat)")
    return folder


def main_window_and_second_copy(folder, shots):
    first = Program(folder)
    main = wait_window(MAIN_TITLE)
    print(f"main window shown {time.monotonic() - first.started:.1f} s after the start")
    time.sleep(2.0)
    screenshot(shots, "windows-main.png")

    second = Program(folder)
    rc = second.wait(30)
    took = time.monotonic() - second.started
    if rc != 0:
        raise Failure(f"a second copy ended with {rc}")
    if len(windows(MAIN_TITLE)) != 1:
        raise Failure("a second copy left another main window")
    if first.proc.poll() is not None:
        raise Failure("the first copy ended when the second started")
    print(f"a second copy ended with 0 after {took:.1f} s (Wine's start included)")

    key(main, "F10")
    rc = first.wait(30)
    if rc != 0:
        raise Failure(f"okulon.exe ended with {rc} after F10")
    profile = os.path.join(folder, "okulon.ini")
    if not os.path.isfile(profile):
        raise Failure("F10 wrote no okulon.ini beside okulon.exe")
    with open(profile, encoding="utf-8", errors="replace") as f:
        text = f.read()
    if "RaspGlaz_Left=" not in text:
        raise Failure("the profile F10 wrote has no main window position")
    print("F10: exit code 0, okulon.ini written beside okulon.exe")


def session_end(folder):
    log = os.path.join(folder, "okulon.log")
    before = open(log, errors="replace").read().count("Exit") if os.path.exists(log) else 0
    program = Program(folder)
    wait_window(MAIN_TITLE)
    time.sleep(2.0)
    os.remove(os.path.join(folder, "okulon.ini"))
    # Wine's own end of session: every program is asked, then told, that the
    # session ends, as Windows does at log-off and shut-down.
    subprocess.run(["wine", "wineboot", "--end-session"], capture_output=True, timeout=60)
    program.wait(30)
    after = open(log, errors="replace").read().count("Exit") if os.path.exists(log) else 0
    if after != before + 1:
        raise Failure(f"the end of the session logged {after - before} \"Exit\" lines, not one")
    if not os.path.isfile(os.path.join(folder, "okulon.ini")):
        raise Failure("the end of the session did not save the profile")
    print("the end of the session: profile saved, \"Exit\" logged")


def demo(folder, shots):
    program = Program(folder, "--demo")
    main = wait_window(MAIN_TITLE)
    wait_window(DEMO_RECEIVER_TITLE)
    deadline = time.monotonic() + 40
    seen = set()
    while time.monotonic() < deadline and seen != {"down", "up"}:
        time.sleep(1.0)
        seen = set(re.findall(r"^received: \S+\s+(down|up)\s+VK_SPACE\b", program.output(), re.M))
    screenshot(shots, "windows-demo.png")
    took = time.monotonic() - program.started
    if seen != {"down", "up"}:
        raise Failure(f"the demo's receiver printed {sorted(seen)} of key-down and key-up in {took:.0f} s;"
                      f" output:\n{program.output()[-2000:]}")
    print(f"the demo: key-down and key-up of Space printed by the receiver within {took:.0f} s")
    key(main, "F10")
    if program.wait(30) != 0:
        raise Failure("the demo ended with another exit code than 0")
    wait_closed(DEMO_RECEIVER_TITLE, 20)


def window_manager_runs():
    check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
    return "window id" in check.stdout


def start_window_manager():
    """openbox on the caller's display, unless a window manager runs there:
    Wine gives a window the keyboard only when it is activated, as a user's
    click would, which a window manager does. openbox has been seen to end
    at once now and then when started beside Wine's own start: it is tried
    again."""
    if window_manager_runs():
        return None
    said = ""
    for _ in range(3):
        log = tempfile.TemporaryFile()
        wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while not window_manager_runs() and wm.poll() is None and time.monotonic() < deadline:
            time.sleep(0.1)
        if window_manager_runs():
            return wm
        if wm.poll() is None:
            wm.kill()
        wm.wait()
        log.seek(0)
        said = log.read().decode(errors="replace").strip()
        time.sleep(1.0)
    raise Failure(f"openbox did not start (it said: {said or 'nothing'})")


def main():
    build = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    work = tempfile.mkdtemp(prefix="okulon-windows-")
    wm = None
    try:
        wm = start_window_manager()
        folder = make_package(build, work)
        main_window_and_second_copy(folder, shots)
        session_end(folder)
        demo(folder, shots)
    except (Failure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
        print(f"FAILED: {e}", file=sys.stderr)
        if isinstance(e, subprocess.CalledProcessError):
            print(e.stderr, file=sys.stderr)
        return 1
    finally:
        if wm:
            wm.terminate()
            wm.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
