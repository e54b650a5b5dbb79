#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage from a copy of the committed and working files, so that
# the tree itself stays clean, and runs lintian on it: any error fails.
#   usage: scripts/package.sh OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "$1" && cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/almanac-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
# What the package's build needs and no more, as apt-get build-dep would install it: the tools that build and
# check a package, then the Build-Depends of debian/control (build-essential with them) that are missing,
# without their versions, architectures and profiles, the first of any alternatives. The development
# set-up (sound servers, the checkers' compilers, the test tools) is not the package's business.
"$here/scripts/install-packages.sh" dpkg-dev lintian
unmet=$(cd "$here" && dpkg-checkbuilddeps 2>&1 >/dev/null | sed -n 's/^.*Unmet build dependencies: //p' |
  sed -E 's/ *\([^)]*\)//g; s/ *\[[^]]*\]//g; s/ *<[^>]*>//g; s/ *\| *[^ ]+//g') || true
# shellcheck disable=SC2086 # one package a word
[ -z "$unmet" ] || "$here/scripts/install-packages.sh" $unmet

version=$(cd "$here/debian" && dpkg-parsechangelog -l changelog -S Version)
src="$work/almanac-${version%%-*}"
mkdir -p "$src"
# The files git knows, as they stand now (build directories and other untracked files left out).
(cd "$here" && git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} find {} -maxdepth 0 -type f -print0 |
  tar --null -T - -cf -) | tar -C "$src" -xf -

(cd "$src" && dpkg-buildpackage -us -uc -b -j"${JOBS:-8}") >"$work/build.log" 2>&1 ||
  { tail -40 "$work/build.log" >&2; echo "package: dpkg-buildpackage failed" >&2; exit 1; }
rm -f "$out"/almanac_*.deb "$out"/almanac-dbgsym_*.deb "$out"/almanac_*.changes "$out"/almanac_*.buildinfo
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
deb=$(ls "$out"/almanac_*.deb)
echo "package: $deb"
dpkg-deb -f "$deb" Package Version Depends Recommends
lintian --fail-on error "$out"/almanac_*.changes
echo "package: lintian found no errors"
