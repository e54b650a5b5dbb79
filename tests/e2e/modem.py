"""A modem on a pseudo-terminal: records what the program sends and the line settings it chose.

usage: modem.py DIR NAME
Writes the name of the terminal device to DIR/NAME.tty, every byte received to DIR/NAME.log, and, when the
first bytes arrive, the line settings to DIR/NAME.line ("speed 300 bits 7 parity even stop 1").
Ends when DIR/NAME.stop appears, or after two minutes, writing to DIR/NAME.hupcl whether the line was left
to hang up on its last close ("on" or "off"; it starts "off").
"""
import os
import select
import sys
import termios
import time

SPEEDS = {getattr(termios, f"B{n}"): n for n in (50, 75, 110, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400)}
SIZES = {termios.CS5: 5, termios.CS6: 6, termios.CS7: 7, termios.CS8: 8}


def line_settings(fd):
    attrs = termios.tcgetattr(fd)
    cflag, speed = attrs[2], attrs[5]
    parity = "none"
    if cflag & termios.PARENB:
        parity = "odd" if cflag & termios.PARODD else "even"
    stop = 2 if cflag & termios.CSTOPB else 1
    return f"speed {SPEEDS.get(speed, speed)} bits {SIZES[cflag & termios.CSIZE]} parity {parity} stop {stop}"


def main():
    directory, name = sys.argv[1], sys.argv[2]
    base = os.path.join(directory, name)
    master, slave = os.openpty()
    # The slave stays open here too, so that the program closing its side is no hang-up for the master.
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST
    attrs[2] &= ~termios.HUPCL
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    with open(base + ".tty.tmp", "w") as f:
        f.write(os.ttyname(slave))
    os.rename(base + ".tty.tmp", base + ".tty")
    seen_any = False
    end = time.monotonic() + 120
    with open(base + ".log", "ab", buffering=0) as log:
        while time.monotonic() < end and not os.path.exists(base + ".stop"):
            ready, _, _ = select.select([master], [], [], 0.1)
            if not ready:
                continue
            try:
                data = os.read(master, 4096)
            except OSError:
                time.sleep(0.05)
                continue
            if not seen_any:
                with open(base + ".line", "w") as f:
                    f.write(line_settings(slave))
                seen_any = True
            log.write(data)
    with open(base + ".hupcl", "w") as f:
        f.write("on" if termios.tcgetattr(slave)[2] & termios.HUPCL else "off")
    return 0


if __name__ == "__main__":
    sys.exit(main())
