"""Starts the program on a pseudo-terminal that is not its controlling terminal, so that no SIGHUP comes,
waits for the clock screen, then closes the terminal's other side: the program's input ends there.

usage: hangup.py PROGRAM DIRECTORY
Prints the program's exit status, or "running" when it has not ended 5 s after the hang-up.
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time

program, directory = sys.argv[1], sys.argv[2]
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
env = dict(os.environ, TERM="xterm-256color", ALMANAC_SOUND="none")
child = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave, cwd=directory, env=env,
                         start_new_session=True)
os.close(slave)
seen = b""
deadline = time.time() + 10
while b"MENU" not in seen and time.time() < deadline:
    ready, _, _ = select.select([master], [], [], 0.1)
    if ready:
        try:
            seen += os.read(master, 65536)
        except OSError:
            break
if b"MENU" not in seen:
    child.kill()
    raise SystemExit("the clock screen did not show")
os.close(master)
try:
    print(child.wait(timeout=5))
except subprocess.TimeoutExpired:
    child.kill()
    print("running")
