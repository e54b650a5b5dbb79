"""Runs a program on a pseudo-terminal of 80 x 25 and records every byte it writes to the terminal.

usage: pty_output.py OUTPUT PROGRAM [ARG...]
Writes the bytes to OUTPUT and exits with the program's exit status (124 when it has not ended in 10 s).
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time

output, command = sys.argv[1], sys.argv[2:]
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
os.close(slave)
seen = b""
deadline = time.time() + 10
while time.time() < deadline:
    ready, _, _ = select.select([master], [], [], 0.1)
    if ready:
        try:
            data = os.read(master, 65536)
        except OSError:  # the program has closed its side
            break
        if not data:
            break
        seen += data
    elif child.poll() is not None:
        break
with open(output, "wb") as f:
    f.write(seen)
try:
    sys.exit(child.wait(timeout=1))
except subprocess.TimeoutExpired:
    child.kill()
    sys.exit(124)
