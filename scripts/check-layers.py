#!/usr/bin/env python3
"""Refuses an #include that runs against the folder layers of src/.

A file under src/ may include only its own folder and the layers below it. host/ is the machine behind
the face in platform/: it includes only platform/ and host/, its terminal/ and sound/ never include each
other, and only the programs' main files (with the commands' support they share), the history importer, the
tests and the benchmarks include it.

usage: scripts/check-layers.py [ROOT]   (ROOT defaults to the checkout this script is in)
"""
import pathlib
import re
import sys

LAYERS = ["platform", "state", "almanac", "dialogue", "startup", "screen", "menu", "utilities", "exchange", "app"]
ALLOWED = {name: set(LAYERS[: i + 1]) for i, name in enumerate(LAYERS)}
ALLOWED["app"] = ALLOWED["app"] | {"host"}  # the programs' main files and their support, as HOST_USERS says
ALLOWED["host"] = {"platform", "host"}
ALLOWED["history_import"] = {"platform", "state", "almanac", "host", "history_import"}
HOST_USERS = ("src/host/", "src/app/main.cpp", "src/app/calendar_main.cpp", "src/app/command_support.cpp",
              "src/history_import/", "tests/", "bench/")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(relative):
    """The layer a path of src/ belongs to, and its sub-folder inside host/ (or None)."""
    parts = relative.split("/")
    sub = parts[1] if parts[0] == "host" and len(parts) > 2 else None
    return parts[0], sub


def faults_of(root, path):
    text = path.read_text(encoding="utf-8", errors="replace")
    where = path.relative_to(root).as_posix()
    in_src = where.startswith("src/")
    layer, sub = folder_of(where[len("src/"):]) if in_src else (None, None)
    for included in INCLUDE.findall(text):
        target, target_sub = folder_of(included)
        if target not in ALLOWED:
            continue  # a header of tests/ or a generated one
        if target == "host" and not where.startswith(HOST_USERS):
            yield f"{where}: includes {included}: host/ is for main.cpp, the importer, tests and benchmarks"
        if not in_src or layer not in ALLOWED:
            continue
        if target not in ALLOWED[layer]:
            yield f"{where}: includes {included}: {layer}/ may use only {', '.join(sorted(ALLOWED[layer]))}"
        elif sub and target_sub and sub != target_sub and {sub, target_sub} == {"terminal", "sound"}:
            yield f"{where}: includes {included}: host/{sub}/ and host/{target_sub}/ never include each other"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    sources = [p for folder in ("src", "tests", "bench") for p in sorted((root / folder).rglob("*"))
               if p.suffix in (".cpp", ".h")]
    faults = [fault for path in sources for fault in faults_of(root, path)]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
