#!/usr/bin/env bash
# Data files that misbehave: 1 GiB files without a line end under a memory limit, a FIFO and /dev/zero
# under data file names, a dialer whose port line would go into a FIFO, and the deletion of a notes file
# that is a device. The program reaches the clock every time, waits on nothing, and leaves every file as it
# was.
source "$(dirname "$0")/lib.sh"

# Sparse files cost no disk: 1 GiB of bytes 0, one line that never ends.
workdir huge
for name in notepad.dat Mar.dat almanac.dat; do truncate -s 1G "$(dir_of)/$name"; done
put_file alrm.dat "03-01-2024" "E07:30:35Dentist"
limited="$E2E_ROOT/limited.sh"
printf '#!/usr/bin/env bash\nulimit -v 400000\nexec %q "$@"\n' "$ALMANAC" >"$limited"
chmod +x "$limited"
real_almanac=$ALMANAC
ALMANAC=$limited
start_almanac huge "FAKETIME=@2024-03-01 08:15:05"
ALMANAC=$real_almanac
wait_for "Any key for MENU." 60
at 9 46 "Day of Week:  Friday"
keys Escape
status=$(wait_exit 30)
[ "$status" = 0 ] || fail "the program ended with status $status under the memory limit"
expect_cooked_modes
for name in notepad.dat Mar.dat almanac.dat; do
  [ "$(stat -c %s "$(dir_of)/$name")" = 1073741824 ] || fail "$name changed size"
done
pass "1 GiB files without a line end under a 400 MB memory limit: the clock, and a clean exit"

workdir special
mkfifo "$(dir_of)/alrm.dat" "$(dir_of)/almanac.dat"
ln -s /dev/zero "$(dir_of)/notepad.dat"
ln -s /dev/zero "$(dir_of)/Mar.dat"
start_almanac special "FAKETIME=@2024-03-01 08:15:05"
wait_for "Any key for MENU." 10
at 7 54 "Almanac"
pass "a FIFO and /dev/zero under data file names: the clock as with no files"

# The dialer asks for the port and would append it to the FIFO: the command is abandoned at once, saying
# why until a key.
open_menu
keys 9
wait_for "Select one..."
type_line 3
wait_for "Is your modem connected to COM1: or COM2: (type 1 or 2) ?"
type_line 1
wait_for "ALMANAC.DAT could not be written (Not a regular file); nothing was saved." 5
keys x
wait_for "Any key for MENU." 5
reject_screen "Enter number:"
[ -p "$(dir_of)/alrm.dat" ] && [ -p "$(dir_of)/almanac.dat" ] || fail "a FIFO was replaced"
[ "$(readlink "$(dir_of)/notepad.dat")" = /dev/zero ] || fail "the link to /dev/zero was replaced"
pass "the port line into a FIFO: said so, then the clock screen, nothing waits"

# Deleting the whole notes file, which here is /dev/zero: refused, saying why, and the menu comes back.
open_menu
keys 5
wait_for "Type number of choice:"
type_line 3
wait_for "ARE YOU SURE? (Y/N)"
type_line y
wait_for "NOTEPAD.DAT could not be deleted (Not a regular file); nothing was deleted." 5
keys x
wait_for "MAIN MENU" 5
[ "$(readlink "$(dir_of)/notepad.dat")" = /dev/zero ] || fail "the link to /dev/zero was deleted"
keys 1
wait_for "Any key for MENU." 5
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass "deleting a notes file that is a device: said so, and left alone"

# Lines of 64 KiB in every file: each text is cut to its field, no row takes another's text.
workdir long-lines
huge=$(printf 'Q%.0s' $(seq 65536))
printf 'L%s\r\n03-01%s\r\n' "$huge" "$huge" >"$(dir_of)/almanac.dat"
printf '03-01-2024\r\n%s\r\n*\r\n' "$huge" >"$(dir_of)/notepad.dat"
printf 'E03011900 %s\r\n' "$huge" >"$(dir_of)/Mar.dat"
start_almanac long-lines "FAKETIME=@2024-03-01 10:20:00"
wait_for "Any key for MENU."
q_count() { row_text "$1" | tr -cd Q | wc -c; }
for want in "7 32" "9 31" "18 80"; do
  set -- $want
  [ "$(q_count "$1")" = "$2" ] || fail "row $1 holds $(q_count "$1") of the long text, not $2: $(row_text "$1")"
done
for row in 8 10 11 12 13 14 15 16 17 19 20 21 22 23; do
  [ "$(q_count $row)" = 0 ] || fail "the long texts ran on into row $row: $(row_text $row)"
done
open_menu
keys 7
wait_for "Press ENTER to continue."
at 21 30 "Press ENTER to continue."
[ "$(q_count 5)" = 69 ] && [ "$(q_count 6)" = 0 ] || fail "the history entry was not cut at the edge: $(row_text 6)"
keys Enter
wait_for "Any key for MENU." 5
keys Escape
[ "$(wait_exit)" = 0 ] || fail "exit status"
pass "texts of 64 KiB: the title, the event, a note and a history entry each cut to its field"
