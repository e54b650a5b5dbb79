#!/usr/bin/env python3
"""Runs `almanac ADD` COUNT times, one after the other, each on a pseudo-terminal of 80 x 25 in DIRECTORY,
typing the event line "01-01(WHO N)" for N from 0. Exits non-zero when a run does not end with status 0."""
import fcntl
import os
import pty
import select
import struct
import sys
import termios

almanac, directory, who, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
env = dict(os.environ, TERM="xterm", ALMANAC_SOUND="none")


def read_until(fd, wanted, seconds=10):
    seen = b""
    while wanted not in seen:
        ready, _, _ = select.select([fd], [], [], seconds)
        if not ready:
            sys.exit("almanac ADD showed no %r: %r" % (wanted, seen[-200:]))
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            chunk = b""
        if not chunk:
            return seen
        seen += chunk
    return seen


def add(line):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execve(almanac, [almanac, "ADD"], env)
    read_until(fd, b"event)")
    os.write(fd, line.encode() + b"\r")
    read_until(fd, b"\0never\0")  # to the end of its output
    os.close(fd)
    _, status = os.waitpid(pid, 0)
    if status != 0:
        sys.exit("almanac ADD for %s ended with status %d" % (line, status))


for n in range(count):
    add("01-01(%s %d)" % (who, n))
