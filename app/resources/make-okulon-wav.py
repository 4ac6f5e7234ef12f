#!/usr/bin/env python3
# Writes Okulon.wav, the calibration chime: two short sine tones with soft
# edges, 22050 Hz, 16-bit mono. The file is kept in the repository; run this
# only to change the sound.
import math
import struct
import sys
import wave

RATE = 22050


def tone(freq, secs, vol=0.35):
    n = int(RATE * secs)
    fade = int(RATE * 0.01)
    out = []
    for i in range(n):
        env = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(int(32767 * vol * env * math.sin(2 * math.pi * freq * i / RATE)))
    return out


samples = tone(880, 0.09) + [0] * int(RATE * 0.02) + tone(1320, 0.12)
with wave.open(sys.argv[1] if len(sys.argv) > 1 else "Okulon.wav", "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(RATE)
    w.writeframes(b"".join(struct.pack("<h", s) for s in samples))
