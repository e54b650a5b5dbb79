"""Stamps what arrives on standard input: one line per read, the CLOCK_REALTIME moment it arrived and how
many bytes it held, into FILE. Run by tmux pipe-pane, it tells when the terminal received each draw.

usage: arrivals.py FILE
"""
import os
import sys
import time

with open(sys.argv[1], "w", buffering=1) as out:
    while True:
        data = os.read(0, 65536)
        if not data:
            break
        out.write(f"{time.time():.6f} {len(data)}\n")
