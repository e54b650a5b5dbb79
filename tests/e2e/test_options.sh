#!/usr/bin/env bash
# Options: -h and --help print the usage, -V and --version the version, on standard output with status 0;
# any other word that begins with "-" is refused on standard error with one line of reason and a line
# that points to --help, status 2, and the clock does not start.
source "$(dirname "$0")/lib.sh"

out="$E2E_ROOT/out" err="$E2E_ROOT/err"
run() {
  (cd "$E2E_ROOT" && "$ALMANAC" "$@" >"$out" 2>"$err" </dev/null)
}

for option in -h --help; do
  run "$option" || fail "$option: status $?"
  head -1 "$out" | grep -qx "usage: almanac \[NC\] \[NT\]" || fail "$option printed $(head -3 "$out")"
  grep -q -- "-V, --version" "$out" || fail "$option: the usage does not list -V"
  [ -s "$err" ] && fail "$option wrote to standard error: $(cat "$err")"
done
pass "-h and --help print the usage"

version=$(sed -n 's/^project(almanac VERSION \([0-9.]*\).*/\1/p' "$E2E_HERE/../../CMakeLists.txt")
for option in -V --version; do
  run "$option" || fail "$option: status $?"
  [ "$(cat "$out")" = "almanac $version" ] || fail "$option printed \"$(cat "$out")\""
done
pass "-V and --version print the version"

for words in "-v" "--bogus" "NC -x NT" "--help=yes" "--$(printf 'x%.0s' $(seq 100000))"; do
  # shellcheck disable=SC2086
  run $words
  status=$?
  [ "$status" = 2 ] || fail "\"${words:0:20}\": status $status"
  [ -s "$out" ] && fail "\"${words:0:20}\" wrote to standard output"
  [ "$(wc -l <"$err")" = 2 ] || fail "\"${words:0:20}\": $(wc -l <"$err") lines on standard error"
  head -1 "$err" | grep -q "^almanac: " || fail "\"${words:0:20}\": the reason is missing: $(head -1 "$err")"
  [ "$(head -1 "$err" | wc -c)" -lt 120 ] || fail "\"${words:0:20}\": the reason quotes the whole word"
  [ "$(sed -n 2p "$err")" = "Try 'almanac --help'." ] || fail "\"${words:0:20}\": no pointer to --help: $(sed -n 2p "$err")"
done
# On a terminal, as a user types it: nothing but the refusal reaches it.
python3 "$E2E_HERE/pty_output.py" "$E2E_ROOT/pty.out" env TERM=xterm-256color ALMANAC_SOUND=none "$ALMANAC" --bogus
[ $? = 2 ] || fail "--bogus on a terminal: not status 2"
grep -q $'\x1b' "$E2E_ROOT/pty.out" && fail "--bogus on a terminal: the terminal was touched"
pass "any other option: its reason and a pointer to --help on standard error, status 2, no clock"
