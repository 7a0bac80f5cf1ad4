#!/usr/bin/env python3
"""Writes the seven short sound cues of the program (resources/sounds/cue0..6.wav).

Each cue is a brief, soft tone or pair of tones with a fade in and out, so that none of
them clicks or startles in a quiet surgery. Run it again to remake the files.
"""
import math
import os
import struct
import wave

RATE = 22050
# (frequencies in Hz, duration of each tone in seconds)
CUES = [
    ([660], 0.08),          # 0 generic
    ([880], 0.05),          # 1 confirmation: a short tick when Enter moves on
    ([440, 330], 0.09),     # 2 attention: window opening, refused entry, exit
    ([300], 0.12),          # 3 refused key
    ([523, 659], 0.07),     # 4 spare
    ([659, 784, 988], 0.07),  # 5 completed
    ([392, 523], 0.08),     # 6 notice
]

def tone(freq, seconds):
    n = int(RATE * seconds)
    fade = max(1, int(RATE * 0.01))
    out = []
    for i in range(n):
        env = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(int(0.35 * 32767 * env * math.sin(2 * math.pi * freq * i / RATE)))
    return out

def main():
    folder = os.path.join(os.path.dirname(__file__), "..", "resources", "sounds")
    os.makedirs(folder, exist_ok=True)
    for number, (freqs, seconds) in enumerate(CUES):
        samples = []
        for f in freqs:
            samples += tone(f, seconds)
        with wave.open(os.path.join(folder, f"cue{number}.wav"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(struct.pack(f"<{len(samples)}h", *samples))

if __name__ == "__main__":
    main()
