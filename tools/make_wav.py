#!/usr/bin/env python3
"""Writes resources/zorvan.wav, the sound of a miss: a soft 90 ms blip, a
falling tone with a quick rise and an exponential fade, 16-bit PCM mono at
22050 Hz. The output is the same on every run."""
import math
import struct
import sys
import wave

RATE = 22050
LENGTH = 0.09  # seconds
START_HZ = 1046.5  # C6, falling a fifth to F5 over the blip
END_HZ = 698.5
PEAK = 0.45  # of full scale: a miss should not startle


def samples():
    count = int(RATE * LENGTH)
    phase = 0.0
    for n in range(count):
        t = n / RATE
        frequency = START_HZ + (END_HZ - START_HZ) * (n / count)
        phase += 2 * math.pi * frequency / RATE
        rise = min(1.0, t / 0.004)
        fade = math.exp(-t / 0.025)
        tail = min(1.0, (count - n) / (RATE * 0.005))  # ends at silence, no click
        tone = math.sin(phase) + 0.25 * math.sin(2 * phase)
        yield int(round(32767 * PEAK / 1.25 * tone * rise * fade * tail))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/zorvan.wav"
    with wave.open(out, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
