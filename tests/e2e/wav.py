"""The tones in a 16-bit mono WAV file of square waves, and checks on them.

usage:
  wav.py notes FILE                       every tone: start and length in seconds, frequency in Hz
  wav.py sequence FILE MIN_S F1 F2 ...    the tones of at least MIN_S seconds hold F1 F2 ... one after
                                          the other, with no other tone of that length between them
  wav.py ticks FILE LENGTH                the longest run of clicks a second apart (within 50 ms), each
                                          LENGTH seconds long (within 2 ms)
  wav.py timed FILE MIN_S TOL_S F1 L1 ... as sequence, each tone Fn also lasting Ln seconds within TOL_S
  wav.py count FILE MIN_S F               how many tones of at least MIN_S seconds are near F
  wav.py seconds FILE                     how long the file plays (only what sounded is recorded)
  wav.py clicks FILE MAX_S                every sound shorter than MAX_S (too short for a pitch, like
                                          the tick): start and length in seconds
  wav.py turns FILE TIMES MAX_S          every sound shorter than MAX_S (a tick) against the wall clock:
                                          its start as a moment, and how many ms after the nearest turn
                                          of a shown second (a half second of the clock, since the shown
                                          time rounds) it began. TIMES holds "sample moment" lines, the
                                          recorder's own report of when a sample of FILE was heard.
Frequencies match within 2 %. A check that fails prints the tones it found.
"""
import statistics
import struct
import sys
import wave

LEVEL = 400            # below this a sample counts as silence
SILENCE_S = 0.002      # a silence this long ends a tone
TOLERANCE = 0.02
MIXED_S = 0.012        # the longest disturbance of a note that still counts as one note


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
    return merge_mixed(rate, samples, found)


def near(f, want):
    return abs(f - want) <= TOLERANCE * want


def stretches(rate, samples):
    """Every stretch of sound between silences: (start, length) in seconds."""
    found, start, end, quiet = [], None, 0, 0
    for i, s in enumerate(samples):
        if abs(s) > LEVEL:
            if start is None:
                start = i
            end, quiet = i + 1, 0
        elif start is not None:
            quiet += 1
            if quiet >= int(SILENCE_S * rate):
                found.append((start / rate, (end - start) / rate))
                start = None
    if start is not None:
        found.append((start / rate, (end - start) / rate))
    return found


def silent_between(rate, samples, begin_s, end_s):
    quiet = 0
    for s in samples[int(begin_s * rate):int(end_s * rate) + 1]:
        quiet = quiet + 1 if abs(s) <= LEVEL else 0
        if quiet >= int(SILENCE_S * rate):
            return True
    return False


def merge_mixed(rate, samples, found):
    """A tone mixed briefly over a note (the tick over a chime) splits it; the note is joined again.
    Notes of one pitch with a silence between them stay apart."""
    merged = []
    for tone in found:
        for back in range(1, min(3, len(merged)) + 1):
            first = merged[-back]
            between = merged[len(merged) - back + 1:]
            first_end = first[0] + first[1]
            if (near(tone[2], first[2]) and tone[0] - first_end <= MIXED_S
                    and all(t[1] <= MIXED_S for t in between)
                    and not silent_between(rate, samples, first_end, tone[0])):
                del merged[len(merged) - back:]
                merged.append((first[0], tone[0] + tone[1] - first[0], first[2]))
                break
        else:
            merged.append(tone)
    return merged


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
    if command == "ticks":
        length = float(argv[3])
        clicks = [c for c in stretches(rate, samples) if c[1] < 0.02]
        run = best = 1 if clicks and abs(clicks[0][1] - length) <= 0.002 else 0
        for a, b in zip(clicks, clicks[1:]):
            if abs(b[1] - length) > 0.002:
                run = 0
            elif run and abs(b[0] - a[0] - 1) <= 0.05:
                run += 1
            else:
                run = 1
            best = max(best, run)
        print(best)
        return 0
    if command == "turns":
        with open(argv[3]) as f:
            pairs = [line.split() for line in f if line.strip()]
        if not pairs:
            raise SystemExit(f"{argv[3]}: no moments recorded")
        # The file's first sample was heard at this moment: the median over every report.
        origin = statistics.median(float(t) - int(n) / rate for n, t in pairs)
        for start, length in stretches(rate, samples):
            if length < float(argv[4]):
                moment = origin + start
                turn = round(moment - 0.5) + 0.5
                print(f"{moment:.4f} {1000 * (moment - turn):+.1f}")
        return 0
    if command == "clicks":
        for start, length in stretches(rate, samples):
            if length < float(argv[3]):
                print(f"{start:.4f} {length:.4f}")
        return 0
    found = tones(rate, samples)
    if command == "notes":
        print(show(found))
        return 0
    min_s = float(argv[3])
    long_ones = [t for t in found if t[1] >= min_s]
    if command in ("sequence", "timed"):
        timed = command == "timed"
        tolerance = float(argv[4]) if timed else 0
        given = argv[5:] if timed else argv[4:]
        wanted = [float(f) for f in given[::2]] if timed else [float(f) for f in given]
        lengths = [float(x) for x in given[1::2]] if timed else None

        def fits(tone, j):
            return near(tone[2], wanted[j]) and (not timed or abs(tone[1] - lengths[j]) <= tolerance)

        for k in range(len(long_ones) - len(wanted) + 1):
            if all(fits(long_ones[k + j], j) for j in range(len(wanted))):
                print(f"{' '.join(given)} from {long_ones[k][0]:.3f} s")
                return 0
        print(f"no tones {' '.join(given)} in a row among those of {min_s} s or more:", file=sys.stderr)
        print(show(long_ones), file=sys.stderr)
        return 1
    if command == "count":
        want = float(argv[4])
        print(sum(1 for t in long_ones if near(t[2], want)))
        return 0
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
