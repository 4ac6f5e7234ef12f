"""Programs on an X desktop for the end-to-end tests and the latency tool.

Everything here drives programs we did not write (the feh image viewer, xev,
xdotool, xwininfo) and the real okulon program, the way a user's desktop
would: the viewer shows the eye, xev stands for the receiving program.
"""
import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time


class Failure(Exception):
    pass


def run(*args, timeout=20):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=timeout).stdout


def wait_window(title_regex, timeout=15.0):
    """The id of the first window whose title matches, waiting for it."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_regex],
                             capture_output=True, text=True).stdout.split()
        if out:
            return int(out[0])
        time.sleep(0.1)
    raise Failure(f"no window titled {title_regex!r} appeared within {timeout} s")


def client_origin(window):
    """The screen position of a window's client area."""
    info = run("xwininfo", "-id", str(window))
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    return x, y


def click(window, x, y, button=1):
    """A real mouse click at (x, y) of the window's client area."""
    run("xdotool", "mousemove", "--sync", "--window", str(window), str(x), str(y), "click", str(button))


def column_colours(window, x, height):
    """The colours (#RRGGBB) of one pixel column of a window, from the top."""
    with tempfile.TemporaryDirectory() as d:
        shot = os.path.join(d, "window.png")
        run("import", "-window", str(window), shot)
        out = run("convert", shot, "-crop", f"1x{height}+{x}+0", "+repage", "txt:-")
    return re.findall(r"#[0-9A-F]{6}", out)


def activate(window, attempts=5):
    """Gives the window the keyboard, and waits until the window manager says so.

    xdotool's wait gives up at once while no window at all is active, which is
    the case for a moment after the active window closed: ask again then."""
    for attempt in range(attempts):
        done = subprocess.run(["xdotool", "windowactivate", "--sync", str(window)],
                              capture_output=True, text=True, timeout=20)
        if done.returncode == 0:
            return
        time.sleep(0.2)
    raise Failure(f"window {window} could not be activated: {done.stderr.strip()}")


def key(window, name):
    """A real key press in the window, which gets the keyboard first."""
    activate(window)
    run("xdotool", "key", "--clearmodifiers", name)


class _XKeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int),
                ("y", ctypes.c_int), ("x_root", ctypes.c_int), ("y_root", ctypes.c_int),
                ("state", ctypes.c_uint), ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("key", _XKeyEvent), ("pad", ctypes.c_long * 24)]


class KeySender:
    """Sends a key straight to a window through Xlib, and returns only when the
    server has it: the moment a picture switch was asked for is known exactly
    (xdotool would add its own start-up time)."""

    KEY_PRESS, KEY_RELEASE = 2, 3
    KEY_PRESS_MASK, KEY_RELEASE_MASK = 1, 2

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(_XEvent)]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            raise Failure("cannot open the X display")
        self.root = self.x.XDefaultRootWindow(self.display)

    def tap(self, window, keysym_name):
        keycode = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(keysym_name.encode()))
        for kind, mask in ((self.KEY_PRESS, self.KEY_PRESS_MASK), (self.KEY_RELEASE, self.KEY_RELEASE_MASK)):
            event = _XEvent()
            event.key.type = kind
            event.key.display = self.display
            event.key.window = window
            event.key.root = self.root
            event.key.same_screen = 1
            event.key.keycode = keycode
            event.key.x = event.key.y = 1
            self.x.XSendEvent(self.display, window, 1, mask, ctypes.byref(event))
        self.x.XSync(self.display, 0)


class Viewer:
    """The feh image viewer showing pictures in turn; switch() shows the next."""

    TITLE = "okulon-test-viewer"

    def __init__(self, pictures, at):
        self.proc = subprocess.Popen(
            ["feh", "--title", self.TITLE, "--geometry", f"+{at[0]}+{at[1]}", *pictures],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_window(f"^{self.TITLE}$")
        self._keys = None
        time.sleep(0.3)

    def picture_origin(self):
        return client_origin(self.window)

    def switch(self):
        # Sent to feh's window directly: the keyboard focus stays where it is.
        if self._keys is None:
            self._keys = KeySender()
        self._keys.tap(self.window, "Right")

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)


class ScheduledViewer:
    """A viewer of our own (eye_viewer.py) showing an open and a closed eye: it
    closes the eye for a given time, switching on its own clock, and tells when
    each picture was on the screen."""

    TITLE = "okulon-test-eye"

    def __init__(self, open_picture, closed_picture, at):
        # Tk reads PPM pictures exactly as they are.
        self.folder = tempfile.mkdtemp(prefix="okulon-viewer-")
        pictures = []
        for n, picture in enumerate((open_picture, closed_picture)):
            pictures.append(os.path.join(self.folder, f"{n}.ppm"))
            run("convert", picture, pictures[-1])
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "eye_viewer.py"),
             self.TITLE, str(at[0]), str(at[1]), *pictures],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.window = wait_window(f"^{self.TITLE}$")
        time.sleep(0.3)

    def picture_origin(self):
        return client_origin(self.window)

    def _shown(self, n):
        line = self.proc.stdout.readline().split()
        if len(line) != 3 or line[:2] != ["shown", str(n)]:
            raise Failure(f"the viewer said {line} instead of showing picture {n}")
        return float(line[2])

    def close_eye(self, ms):
        """Shows the closed eye for ms milliseconds; returns when the open eye
        is back, with the moments (time.monotonic()) the closed and the open
        eye were on the screen."""
        self.proc.stdin.write(f"close {ms}\n")
        self.proc.stdin.flush()
        closed = self._shown(1)
        return closed, self._shown(0)

    def close(self):
        self.proc.stdin.close()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(5)
        shutil.rmtree(self.folder, ignore_errors=True)


class Xev:
    """xev, the receiving program: its window is titled "Event Tester".

    Its output is read as it comes, each line with the moment it arrived."""

    TITLE = "Event Tester"
    KEY_EVENT = re.compile(r"^(KeyPress|KeyRelease) event, serial \d+, synthetic (YES|NO), window (0x[0-9a-f]+),")
    KEYSYM = re.compile(r"keycode (\d+) \(keysym (0x[0-9a-f]+), ([^)]*)\)")

    def __init__(self, at):
        self.lines = []  # (time.monotonic(), line)
        self._lock = threading.Lock()
        # Line-buffered, so each event is seen as it comes.
        self.proc = subprocess.Popen(["stdbuf", "-oL", "xev", "-geometry", f"200x100+{at[0]}+{at[1]}"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     errors="replace")
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.window = wait_window(f"^{self.TITLE}$")

    def _read(self):
        for line in self.proc.stdout:
            with self._lock:
                self.lines.append((time.monotonic(), line.rstrip("\n")))

    def key_events(self):
        """Every key event xev saw: (arrival time, KeyPress|KeyRelease, synthetic, keysym name)."""
        with self._lock:
            lines = list(self.lines)
        events = []
        for i, (t, line) in enumerate(lines):
            m = self.KEY_EVENT.match(line)
            if not m:
                continue
            detail = " ".join(text for _, text in lines[i + 1:i + 4])
            k = self.KEYSYM.search(detail)
            events.append((t, m.group(1), m.group(2) == "YES", k.group(3) if k else "?"))
        return events

    def keys(self):
        """Every key event xev saw: (KeyPress|KeyRelease, synthetic, keysym name)."""
        return [e[1:] for e in self.key_events()]

    def close(self):
        self.proc.terminate()
        self.proc.wait(5)


# What the bundled demo profile is made for: the target area lies over the
# synthetic eye when it starts here in the picture.
TARGET_IN_PICTURE = (170, 75)


class Okulon:
    """The real program, started from a folder of its own with a profile."""

    MAIN_TITLE = "^Okulon by "

    # The keys of the profile's [Okulon] section, each at its off value.
    GUARDS_OFF = {"HoldMs": 0, "CooldownMs": 0, "MaxHoldS": 0, "FrozenFrames": 0, "PauseKey": "",
                  "PauseCloseS": 0, "Delivery": "window", "MinKeyDownMs": 0}

    def __init__(self, program, profile_template, parameters, extra_files=(), guards=None):
        """parameters: numbered parameter -> value. guards: the [Okulon] keys to
        set; the others are off whatever the template says (a picture a viewer
        shows stands still, which a frozen-picture guard would stop at)."""
        self.folder = tempfile.mkdtemp(prefix="okulon-e2e-")
        self.program = os.path.join(self.folder, "okulon")
        shutil.copy(program, self.program)
        for f in extra_files:
            shutil.copy(f, self.folder)
        with open(profile_template, encoding="utf-8") as f:
            profile = f.read()
        for n, value in parameters.items():
            profile, count = re.subn(rf"^ParameterItem{n}=.*$", f"ParameterItem{n}={value}", profile,
                                     flags=re.MULTILINE)
            if count != 1:
                raise Failure(f"parameter {n} is not in {profile_template}")
        profile = re.sub(r"^\[Okulon\][ \t]*\n(?:(?!\[).*(?:\n|$))*", "", profile, flags=re.MULTILINE)
        unknown = set(guards or {}) - set(self.GUARDS_OFF)
        if unknown:
            raise Failure(f"no output guard is called {', '.join(sorted(unknown))}")
        section = {**self.GUARDS_OFF, **(guards or {})}
        profile = profile.rstrip("\n") + "\n\n[Okulon]\n" + "".join(f"{k}={v}\n" for k, v in section.items())
        with open(self.program + ".ini", "w", encoding="utf-8") as f:
            f.write(profile)
        env = dict(os.environ, XDG_RUNTIME_DIR=self.folder)
        self.stdout = open(os.path.join(self.folder, "stdout.txt"), "w")
        self.proc = subprocess.Popen([self.program], cwd=self.folder, env=env,
                                     stdout=self.stdout, stderr=subprocess.STDOUT)
        try:
            self.main = wait_window(self.MAIN_TITLE)
        except Failure as e:
            raise Failure(f"{e}; okulon ended with {self.proc.poll()} and wrote:\n{self.output()}") from None

    def output(self):
        """What the program wrote to its standard output and error."""
        if not self.stdout.closed:
            self.stdout.flush()
        with open(os.path.join(self.folder, "stdout.txt"), encoding="utf-8", errors="replace") as f:
            return f.read()

    # The statistics line above the video picture: white, this many pixels high.
    STATISTICS_HEIGHT = 24

    def video_origin(self):
        """Where the video picture starts in the main window's client area: under
        the menu bar and the white statistics line, whatever the menu's font."""
        column = column_colours(self.main, 3, 200)
        if "#FFFFFF" not in column:
            raise Failure("no statistics line in the main window")
        return 0, column.index("#FFFFFF") + self.STATISTICS_HEIGHT

    def wait_log(self, line, timeout=5.0):
        """Waits until the event log holds line."""
        deadline = time.monotonic() + timeout
        while line not in self.log():
            if time.monotonic() > deadline:
                raise Failure(f'"{line}" missing from the event log:\n{self.log()}')
            time.sleep(0.1)

    def log(self):
        path = os.path.join(self.folder, "okulon.log")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def close(self):
        """F10 in the main window; the program saves and ends."""
        if self.proc.poll() is None:
            try:
                key(self.main, "F10")
                self.proc.wait(10)
            except Exception:
                self.proc.kill()
                self.proc.wait(5)
        self.stdout.close()
        return self.proc.returncode

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def finish(self, ok, *others):
        """Closes the program and the other programs of a test; reports what the
        program left when the test failed or the program did not end cleanly.
        Returns whether the test passed."""
        rc = self.close()
        for other in others:
            if other:
                other.close()
        if ok and rc != 0:
            print(f"okulon ended with {rc}", file=sys.stderr)
            ok = False
        if not ok:
            print("--- okulon's log:\n" + self.log(), file=sys.stderr)
            print("--- okulon's output:\n" + self.output(), file=sys.stderr)
        self.remove()
        return ok


def demo_matrix(replay, demo, frames):
    """A matrix of samples file with the samples the demo's events take, made
    by okulon-replay from the pictures the viewer shows."""
    matrix = os.path.join(tempfile.mkdtemp(prefix="okulon-matrix-"), "samples.bmp")
    subprocess.run([replay, "--profile", os.path.join(demo, "okulon.ini"), "--events",
                    os.path.join(demo, "events.txt"), "--dump-matrix", matrix, frames],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return matrix


def blinking_scene(okulon_path, replay, demo, frames, parameters, guards):
    """The scene of the tests that blink on their own clock: a viewer of our own
    showing the demo's open and closed eye, xev, and the program started on the
    demo's samples with its target area over the eye, recognising by itself.
    parameters and guards come on top. Returns (viewer, xev, okulon)."""
    matrix = demo_matrix(replay, demo, frames)
    viewer = ScheduledViewer(os.path.join(frames, "frame_000.bmp"), os.path.join(frames, "frame_004.bmp"),
                             at=(600, 80))
    xev = Xev(at=(600, 600))
    ox, oy = viewer.picture_origin()
    tx, ty = TARGET_IN_PICTURE
    okulon = Okulon(okulon_path, os.path.join(demo, "okulon.ini"), {
        27: ox + tx, 28: oy + ty, 101: Xev.TITLE, 102: "S",
        46: 1,       # starts recognising by itself
        51: matrix,
        62: 0,
        **parameters,
    }, guards=guards)
    return viewer, xev, okulon


def main_of(run):
    """Runs a test's main(): exit code 0 when it passed, 1 with FAILED: on stderr when not."""
    try:
        sys.exit(run())
    except Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        sys.exit(1)
