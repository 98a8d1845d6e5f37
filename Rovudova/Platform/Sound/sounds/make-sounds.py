#!/usr/bin/env python3
"""Writes the application's short alert sounds as 16-bit mono WAV files beside this script.

Each sound is a few decaying sine partials: our own, so nothing is copied from a desktop's
sound theme. Run it again after changing a recipe and commit the WAV files; the build only
bundles them.
"""
import math
import os
import struct
import wave

RATE = 22050


def tone(notes, length, decay, volume=0.5):
    """notes: (start seconds, frequency, relative amplitude) triples, each a struck partial."""
    count = int(RATE * length)
    samples = [0.0] * count
    for start, frequency, amplitude in notes:
        first = int(start * RATE)
        for i in range(first, count):
            t = (i - first) / RATE
            attack = min(1.0, t / 0.004)
            samples[i] += amplitude * attack * math.exp(-t / decay) * math.sin(2 * math.pi * frequency * t)
    peak = max(abs(s) for s in samples) or 1.0
    # A short fade at the end so the last sample is silence.
    fade = int(0.01 * RATE)
    for i in range(fade):
        samples[count - 1 - i] *= i / fade
    return [int(32767 * volume * s / peak) for s in samples]


SOUNDS = {
    # A bright glassy bell: a high fundamental with a bell-like upper partial.
    "Glass": tone([(0.0, 1760.0, 1.0), (0.0, 4400.0, 0.35), (0.0, 2640.0, 0.2)], 0.7, 0.16),
    # One short, clean ping.
    "Ping": tone([(0.0, 1318.5, 1.0), (0.0, 2637.0, 0.15)], 0.4, 0.08),
    # A low two-step thud for warnings.
    "Funk": tone([(0.0, 196.0, 1.0), (0.09, 146.8, 0.9), (0.0, 392.0, 0.3)], 0.45, 0.09),
    # Two quick rising notes for alarms.
    "Sosumi": tone([(0.0, 987.8, 1.0), (0.1, 1318.5, 1.0)], 0.5, 0.07),
}


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, samples in SOUNDS.items():
        with wave.open(os.path.join(folder, name + ".wav"), "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes(struct.pack("<%dh" % len(samples), *samples))


if __name__ == "__main__":
    main()
