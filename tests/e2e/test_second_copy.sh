#!/usr/bin/env bash
# Copies of the program in one directory, each deleting today's notes, stopped by strace just before the
# rename that would end the write: one killed there, one stopped there and later continued. A third copy,
# started meanwhile, removes the first one's temporary file at its start and keeps the second one's through
# its own write; the second copy, continued, finishes its write.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || fail "strace is not installed (scripts/setup.sh installs it)"

now="FAKETIME=@2024-03-01 10:00:05"
workdir shared
put_file notepad.dat "03-01-2024" "Buy milk" "*"
notes=$'03-01-2024\r\nBuy milk\r\n*\r\n'

# The write's last step before its rename is the fsync of the temporary file, and nothing fsyncs earlier.
real_almanac=$ALMANAC
ALMANAC="$E2E_ROOT/stopped_before_rename.sh"
printf '#!/usr/bin/env bash\nexec strace -qq -o /dev/null -e trace=fsync -e inject=fsync:signal="$STOP_SIGNAL":when=1 %q "$@"\n' \
  "$real_almanac" >"$ALMANAC"
chmod +x "$ALMANAC"

temporaries() { (cd "$(dir_of shared)" && ls -A | grep -E '^\.almanac-[A-Za-z0-9]{6}$'); }
delete_todays_notes() { notepad_choice 2; }

start_almanac crashed IN=shared STOP_SIGNAL=KILL "$now"
delete_todays_notes
wait_exit 10 >/dev/null
leftover=$(temporaries)
[ "$(wc -w <<<"$leftover")" = 1 ] || fail "the killed write left \"$leftover\" instead of one temporary file"
on shared
expect_file notepad.dat "$notes"

start_almanac running IN=shared STOP_SIGNAL=STOP "$now"
delete_todays_notes
held=$(pgrep -P "$(program_pid)")
stopped() { [ "$(awk '{print $3}' "/proc/$held/stat" 2>/dev/null)" = t ]; }
eventually 10 "the running copy did not stop before its rename" stopped
writing=$(temporaries | grep -vxF "$leftover")
[ -n "$writing" ] || fail "the stopped copy has no temporary file"
ALMANAC=$real_almanac

start_almanac this IN=shared "$now"
wait_for "Any key for MENU." 10
[ "$(temporaries)" = "$writing" ] || fail "at start: the temporary files are \"$(temporaries)\", not \"$writing\""
pass "at start the temporary file of a killed write goes, that of a copy still writing stays"

# A write of its own, of another file, while the other copy still holds its temporary file.
open_menu
keys 4
wait_for "Enter new alarm information?"
type_line y
wait_for "Enter Alarm Time in this format"
type_line 17:45
wait_for "Enter Alarm Date as (MM-DD-YYYY)"
type_line ""
wait_for "Type Message in box:"
type_line "Train"
wait_for "Any key for MENU." 10
on shared
expect_file alrm.dat $'03-01-2024\r\nE17:45:35Train\r\n'
[ "$(temporaries)" = "$writing" ] || fail "after a write: the temporary files are \"$(temporaries)\", not \"$writing\""
expect_file notepad.dat "$notes"
pass "a write of the third copy keeps the temporary file of the copy still writing"

kill -CONT "$held"
on shared
wait_file_contains notepad.dat "Deleted 03-01-2024"
expect_file notepad.dat $'Deleted 03-01-2024\r\nBuy milk\r\n*\r\n'
[ -z "$(temporaries)" ] || fail "temporary files left: $(temporaries)"
for copy in running this; do
  on "$copy"
  wait_for "Any key for MENU." 10
  keys Escape
  [ "$(wait_exit 10)" = 0 ] || fail "the $copy copy did not end cleanly"
done
pass "the copy that was stopped finishes its write, and no temporary file is left"
