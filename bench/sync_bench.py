"""The calendar sync against a local Radicale: a first sync of 10^3 notes beside curl putting the same
number of items one by one (each a process of its own, as a script would), and a sync with nothing to do
with 10^3 items on each side. Used by run_bench.py; run alone, it prints its figures.

usage: sync_bench.py BUILD_DIR [RUNS]"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

NOTES = 1000
USER, PASSWORD = "bench", "bench-pw"
MKCOL = ('<?xml version="1.0"?><D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:set><D:prop>'
         '<D:resourcetype><D:collection/><C:calendar/></D:resourcetype></D:prop></D:set></D:mkcol>')


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def curl(*args):
    return subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "-u", "%s:%s" % (USER, PASSWORD)]
                          + list(args), capture_output=True, text=True).stdout


class Radicale:
    def __init__(self, root):
        self.port = free_port()
        os.makedirs(os.path.join(root, "storage"))
        with open(os.path.join(root, "users"), "w") as f:
            f.write("%s:%s\n" % (USER, PASSWORD))
        with open(os.path.join(root, "config"), "w") as f:
            f.write("[server]\nhosts = 127.0.0.1:%d\n[auth]\ntype = htpasswd\nhtpasswd_filename = %s/users\n"
                    "htpasswd_encryption = plain\n[storage]\nfilesystem_folder = %s/storage\n[logging]\nlevel = warning\n"
                    % (self.port, root, root))
        self.process = subprocess.Popen(["radicale", "--config", os.path.join(root, "config")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d/%s/" % (self.port, USER)
        for _ in range(100):
            if curl(self.base) not in ("", "000"):
                break
            time.sleep(0.1)

    def collection(self, name):
        url = self.base + name + "/"
        if curl("-X", "MKCOL", "-H", "Content-Type: application/xml", "--data", MKCOL, url) != "201":
            raise RuntimeError("no collection at " + url)
        return url

    def stop(self):
        self.process.terminate()
        self.process.wait()


def event(i):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\nBEGIN:VEVENT\r\nUID:bench-%d\r\n"
            "DTSTAMP:20270101T000000Z\r\nDTSTART;VALUE=DATE:2027%02d%02d\r\nSUMMARY:Note number %d\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n" % (i, 1 + i % 12, 1 + i % 28, i))


def curl_puts_s(url, directory):
    """Seconds for curl to PUT NOTES items one by one."""
    paths = []
    for i in range(NOTES):
        path = os.path.join(directory, "%d.ics" % i)
        with open(path, "w", newline="") as f:
            f.write(event(i))
        paths.append(path)
    began = time.monotonic()
    for i, path in enumerate(paths):
        curl("-X", "PUT", "-H", "If-None-Match: *", "-H", "Content-Type: text/calendar", "--data-binary", "@" + path,
             url + "%d.ics" % i)
    return time.monotonic() - began


def sync_s(almanac, url, data, state):
    environment = dict(os.environ, ALMANAC_DIR=data, XDG_STATE_HOME=state, ALMANAC_CALDAV_URL=url,
                       ALMANAC_CALDAV_USER=USER, ALMANAC_CALDAV_PASSWORD_COMMAND="printf " + PASSWORD)
    began = time.monotonic()
    done = subprocess.run([almanac, "--sync"], env=environment, capture_output=True, text=True)
    took = time.monotonic() - began
    if done.returncode != 0:
        raise RuntimeError(done.stderr.strip())
    return took


def measure(build, runs):
    """{"curl": [s], "first": [s], "idle": [s]}, one value a run (idle: the median of three syncs); or
    {"error": text}."""
    if not shutil.which("radicale") or not shutil.which("curl"):
        return {"error": "radicale or curl is not installed"}
    almanac = os.path.abspath(os.path.join(build, "almanac"))
    found = {"curl": [], "first": [], "idle": []}
    for run in range(runs):
        with tempfile.TemporaryDirectory() as root:
            server = Radicale(os.path.join(root, "radicale"))
            try:
                data = os.path.join(root, "data")
                os.makedirs(data)
                with open(os.path.join(data, "notepad.dat"), "w", newline="") as notepad:
                    for i in range(NOTES):
                        notepad.write("%02d-%02d-2027\r\nNote number %d\r\n*\r\n" % (1 + i % 12, 1 + i % 28, i))
                found["curl"].append(curl_puts_s(server.collection("by-curl"), os.path.join(root, "radicale")))
                url = server.collection("synced")
                state = os.path.join(root, "state")
                found["first"].append(sync_s(almanac, url, data, state))
                found["idle"].append(sorted(sync_s(almanac, url, data, state) for _ in range(3))[1])
            except (RuntimeError, OSError) as e:
                return {"error": str(e)}
            finally:
                server.stop()
    return found


if __name__ == "__main__":
    print(measure(sys.argv[1] if len(sys.argv) > 1 else "build", int(sys.argv[2]) if len(sys.argv) > 2 else 1))
