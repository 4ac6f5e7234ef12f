#!/usr/bin/env python3
"""A two-picture viewer that switches on a schedule of its own, for tests that
need closures of the eye of a known length (feh switched by a key from the
test is a few tens of milliseconds off, and not the same each time).

usage: eye_viewer.py TITLE X Y OPEN_PICTURE CLOSED_PICTURE    (PPM pictures)

The window shows OPEN_PICTURE at (X, Y), without a border around it. Commands
come on standard input, one a line:
  close MS    shows CLOSED_PICTURE for MS milliseconds, then OPEN_PICTURE again
  show N      shows picture N (0: open, 1: closed)
Each switch is told on standard output once the X server has drawn it, as
"shown N T": T is that moment on the monotonic clock (time.monotonic() of any
process on this machine), in seconds.
"""
import os
import sys
import time
import tkinter


class EyeViewer:
    def __init__(self, title, x, y, pictures):
        self.root = tkinter.Tk()
        self.root.title(title)
        self.root.geometry(f"+{x}+{y}")
        self.pictures = [tkinter.PhotoImage(file=p) for p in pictures]
        self.label = tkinter.Label(self.root, image=self.pictures[0], borderwidth=0, highlightthickness=0,
                                   padx=0, pady=0)
        self.label.pack()
        self.pending = b""
        self.root.tk.createfilehandler(sys.stdin.fileno(), tkinter.READABLE, self.read)

    def show(self, n):
        self.label.configure(image=self.pictures[n])
        self.root.update_idletasks()
        # A request with a reply: the server has drawn the picture when it comes.
        self.root.winfo_pointerxy()
        print(f"shown {n} {time.monotonic():.6f}", flush=True)

    def close_for(self, ms):
        self.show(1)
        until = time.monotonic() + ms / 1000
        # The timer comes a little early; the rest is waited out here, where
        # nothing else can delay it.
        self.root.after(max(0, ms - 15), self.open_at, until)

    def open_at(self, until):
        while time.monotonic() < until:
            pass
        self.show(0)

    def read(self, fd, _mask):
        data = os.read(fd, 4096)
        if not data:
            self.root.destroy()
            return
        self.pending += data
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            verb, *args = line.decode().split()
            if verb == "close":
                self.close_for(int(args[0]))
            elif verb == "show":
                self.show(int(args[0]))


def main():
    title, x, y, open_picture, closed_picture = sys.argv[1:6]
    EyeViewer(title, int(x), int(y), [open_picture, closed_picture]).root.mainloop()


if __name__ == "__main__":
    main()
