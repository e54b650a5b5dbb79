"""The tones in a 16-bit mono WAV file of square waves, and checks on them.

usage:
  wav.py notes FILE                       every tone: start and length in seconds, frequency in Hz
  wav.py sequence FILE MIN_S F1 F2 ...    the tones of at least MIN_S seconds hold F1 F2 ... one after
                                          the other, with no other tone of that length between them
  wav.py count FILE MIN_S F               how many tones of at least MIN_S seconds are near F
  wav.py seconds FILE                     how long the file plays (only what sounded is recorded)
Frequencies match within 2 %. A check that fails prints the tones it found.
"""
import struct
import sys
import wave

LEVEL = 400            # below this a sample counts as silence
SILENCE_S = 0.002      # a silence this long ends a tone
TOLERANCE = 0.02


def read(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise SystemExit(f"{path}: not 16-bit mono")
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    return rate, struct.unpack(f"<{len(data) // 2}h", data)


def tones(rate, samples):
    """Splits the samples into tones at silences and where the half period changes."""
    found = []
    sign = 0
    last_edge = None      # sample index of the last sign change
    quiet = 0
    halves = []           # half periods (in samples) of the tone being collected
    start = None

    def close(end):
        nonlocal halves, start
        if start is not None and len(halves) >= 2:
            mean = sum(halves) / len(halves)
            found.append((start / rate, (end - start) / rate, rate / (2 * mean)))
        halves, start = [], None

    for i, s in enumerate(samples):
        new = 1 if s > LEVEL else -1 if s < -LEVEL else 0
        if new == 0:
            quiet += 1
            if quiet == int(SILENCE_S * rate):
                close(i - quiet)
                sign, last_edge = 0, None
            continue
        quiet = 0
        if new == sign:
            continue
        if sign != 0 and last_edge is not None:
            half = i - last_edge
            if halves:
                mean = sum(halves[-8:]) / len(halves[-8:])
                if abs(half - mean) > max(0.08 * mean, 1.5):
                    close(last_edge)
                    start = last_edge
            if start is None:
                start = last_edge
            halves.append(half)
        elif start is None:
            start = i
        sign, last_edge = new, i
    close(len(samples))
    return found


def near(f, want):
    return abs(f - want) <= TOLERANCE * want


def show(found):
    return "\n".join(f"  {t:9.3f} s  {d:7.3f} s  {f:8.1f} Hz" for t, d, f in found) or "  (no tones)"


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    command, path = argv[1], argv[2]
    rate, samples = read(path)
    if command == "seconds":
        print(f"{len(samples) / rate:.4f}")
        return 0
    found = tones(rate, samples)
    if command == "notes":
        print(show(found))
        return 0
    min_s = float(argv[3])
    long_ones = [t for t in found if t[1] >= min_s]
    if command == "sequence":
        wanted = [float(f) for f in argv[4:]]
        for k in range(len(long_ones) - len(wanted) + 1):
            if all(near(long_ones[k + j][2], w) for j, w in enumerate(wanted)):
                print(f"{' '.join(argv[4:])} Hz from {long_ones[k][0]:.3f} s")
                return 0
        print(f"no tones {' '.join(argv[4:])} Hz in a row among those of {min_s} s or more:", file=sys.stderr)
        print(show(long_ones), file=sys.stderr)
        return 1
    if command == "count":
        want = float(argv[4])
        print(sum(1 for t in long_ones if near(t[2], want)))
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
