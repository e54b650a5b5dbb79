#!/usr/bin/env bash
# Settings from the settings file, where the environment leaves them unset; ALMANAC_DIR names the data
# directory, created when missing but never its parents; whatever is wrong with the settings is told on
# standard error, status 1, before the terminal is touched.
source "$(dirname "$0")/lib.sh"

settings="$XDG_CONFIG_HOME/almanac/settings"
mkdir -p "$(dirname "$settings")"
printf '# where my notes live\nALMANAC_DIR=%s\n' "$E2E_ROOT/notes" >"$settings"

start_almanac launcher -- ADD
wait_for "Add date and event in this format:"
type_line "07-04Picnic"
[ "$(wait_exit)" = 0 ] || fail "add-event mode ended with status $(wait_exit)"
[ -e "$(dir_of launcher)/almanac.dat" ] && fail "almanac.dat was written where the program started"
workdir notes
expect_file almanac.dat $'07-04Picnic\r\n'
pass "ALMANAC_DIR from the settings file: a missing data directory is created and the event goes there"

start_almanac elsewhere "FAKETIME=@2024-07-04 08:15:05"
wait_for "Any key for MENU."
at 18 37 "Picnic"
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status $(wait_exit)"
pass "the clock started elsewhere reads its files from the data directory"

start_almanac environment "ALMANAC_DIR=$E2E_ROOT/mine" -- ADD
wait_for "Add date and event in this format:"
type_line "12-25Mine"
[ "$(wait_exit)" = 0 ] || fail "exit status $(wait_exit)"
workdir mine
expect_file almanac.dat $'12-25Mine\r\n'
pass "the environment wins over the settings file"

E2E_SIZE=80x25
start_almanac typo "ALMANAC_DIR=$E2E_ROOT/no/such/notes"
[ "$(wait_exit)" = 1 ] || fail "a data directory without its parent: status $(wait_exit)"
wait_for "almanac: no data directory (its parent directory is missing)"
wait_for "  $E2E_ROOT/no/such/notes"
[ -e "$E2E_ROOT/no" ] && fail "the missing parents were created"
pass "a data directory whose parent is missing is refused, and nothing is created"

printf 'ALMANAC_SOUND=none\nALMANAC_SUOND=none\n' >"$settings"
start_almanac unknown
[ "$(wait_exit)" = 1 ] || fail "a bad settings line: status $(wait_exit)"
wait_for "almanac: settings file, line 2: no setting is named \"ALMANAC_SUOND\""
wait_for "  $settings"
pass "a line of the settings file that cannot be read is named with its number, status 1"

# On a terminal of its own, so that every byte the program sends is seen: the refusal and nothing else.
check_refusal() {
  local what=$1 message=$2 status
  shift 2
  python3 "$E2E_HERE/pty_output.py" "$E2E_ROOT/pty.out" env TERM=xterm-256color "$@" "$ALMANAC"
  status=$?
  [ "$status" = 1 ] || fail "$what: status $status"
  # Each line within 80 columns: a value too long for the first goes on a line of its own.
  printf '%s\n' "$message" | sed 's/$/\r/' >"$E2E_ROOT/pty.want"
  [ -z "$(awk 'length > 80' <<<"$message")" ] || fail "$what: the expected refusal is wider than 80 columns"
  cmp -s "$E2E_ROOT/pty.out" "$E2E_ROOT/pty.want" || fail "$what: the terminal received
$(od -c "$E2E_ROOT/pty.out" | head -10)"
  pass "$what: only the refusal reaches the terminal"
}
: >"$settings"
check_refusal "ALMANAC_COLOURS=bogus" "almanac: ALMANAC_COLOURS must be cga or terminal, not \"bogus\"" ALMANAC_COLOURS=bogus
check_refusal "ALMANAC_SOUND=loud" "almanac: ALMANAC_SOUND must be auto, none or wav:FILE, not \"loud\"" ALMANAC_SOUND=loud
printf '\nALMANAC_COLOURS=purple\n' >"$settings"
check_refusal "a bad value in the settings file" \
  "almanac: ALMANAC_COLOURS must be cga or terminal"$'\n'"  not \"purple\" ($settings, line 2)" ALMANAC_SOUND=none
: >"$settings"
alarm_refusal="almanac: ALMANAC_ALARM_COMMAND must be an executable, on PATH or by path"
check_refusal "an alarm command that does not exist" \
  "$alarm_refusal"$'\n'"  not \"/nonexistent/cmd\"" \
  ALMANAC_SOUND=none ALMANAC_ALARM_COMMAND=/nonexistent/cmd
check_refusal "an alarm command not on PATH" \
  "$alarm_refusal"$'\n'"  not \"no-such-notifier\"" \
  ALMANAC_SOUND=none ALMANAC_ALARM_COMMAND=no-such-notifier
printf 'not a program\n' >"$E2E_ROOT/plain"
check_refusal "an alarm command that is not executable" \
  "$alarm_refusal"$'\n'"  not \"$E2E_ROOT/plain\"" \
  ALMANAC_SOUND=none "ALMANAC_ALARM_COMMAND=$E2E_ROOT/plain"
printf '\xef\xbb\xbfALMANAC_SOUND=none\nALMANAC_MOON=sky\n' >"$settings"
start_almanac bom "FAKETIME=@2024-07-04 08:15:05"
wait_for "Any key for MENU."
keys Escape
[ "$(wait_exit)" = 0 ] || fail "a settings file with a byte-order mark: status $(wait_exit)"
printf 'ALMANAC_SOUND=none\0garbage\n' >"$settings"
check_refusal "a NUL in a settings line" "almanac: settings file, line 1: holds a NUL byte: ALMANAC_SOUND=none"$'\n'"  $settings"
pass "a byte-order mark before the settings is skipped"
