#!/usr/bin/env bash
# The packaged user timer and its service. No user manager can run in a test's sandbox, so systemd's own
# checker reads both units, and the service's command runs as a user manager starts it: in the home
# directory, with only the manager's environment, the settings from ~/.config/almanac/settings.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/caldav_lib.sh"

service="$(dirname "$ALMANAC")/systemd/almanac-sync.service"
timer="$E2E_HERE/../../systemd/almanac-sync.timer"
[ -f "$service" ] || fail "the build made no $service"
command -v systemd-analyze >/dev/null || fail "systemd-analyze is not installed (scripts/setup.sh installs systemd)"

# The service names the installed program; here it is the one built.
installed=$(sed -n 's/^ExecStart=\([^ ]*\) .*/\1/p' "$service")
[ -n "$installed" ] || fail "the service has no ExecStart: $(cat "$service")"
units="$E2E_ROOT/units"
mkdir -p "$units" "$E2E_ROOT/runtime"
chmod 700 "$E2E_ROOT/runtime"
sed "s|^ExecStart=$installed |ExecStart=$ALMANAC |" "$service" >"$units/almanac-sync.service"
cp "$timer" "$units/almanac-sync.timer"
said=$(XDG_RUNTIME_DIR="$E2E_ROOT/runtime" systemd-analyze --user verify --man=no \
  "$units/almanac-sync.timer" "$units/almanac-sync.service" 2>&1) || fail "systemd-analyze refused the units: $said"
[ -z "$said" ] || fail "systemd-analyze found fault with the units: $said"
grep -qx 'WantedBy=timers.target' "$timer" || fail "the timer is not wanted by timers.target once enabled"
grep -q '^\[Install\]' "$service" && fail "the service can be enabled on its own, beside the timer"
# A user manager knows only user units: a dependency on a system unit (network-online.target) is ignored.
for unit in $(sed -n 's/^\(Wants\|Requires\|After\|Before\|BindsTo\)=//p' "$service" "$timer"); do
  [ -e "/usr/lib/systemd/user/$unit" ] || [ -e "$units/$unit" ] ||
    fail "the units depend on $unit, which no user manager has"
done
pass "systemd-analyze --user verify accepts the timer and its service"

start_radicale
home="$E2E_ROOT/home"
mkdir -p "$home/.config/almanac"
add_note clock 01-05-2027 "Sent by the timer"
# The data directory and the calendar come from the settings file, as the service's comment says.
cat >"$home/.config/almanac/settings" <<SETTINGS
ALMANAC_DIR=$E2E_ROOT/clock
ALMANAC_CALDAV_URL=$RADICALE_URL
ALMANAC_CALDAV_USER=$CALDAV_USER
ALMANAC_CALDAV_PASSWORD_COMMAND=printf $CALDAV_PASSWORD
SETTINGS
workdir=$(sed -n 's/^WorkingDirectory=//p' "$service")
[ "$workdir" = "%h" ] || fail "the service runs in $workdir, not the home directory"
command_line=$(sed -n 's/^ExecStart=//p' "$units/almanac-sync.service")
# shellcheck disable=SC2086 # the unit's command line is split at blanks, as systemd splits it here
(cd "$home" && env -i HOME="$home" USER="$(id -un)" LOGNAME="$(id -un)" PATH=/usr/local/bin:/usr/bin:/bin \
  XDG_RUNTIME_DIR="$E2E_ROOT/runtime" $command_line >"$E2E_ROOT/service.out" 2>"$E2E_ROOT/service.err" </dev/null)
status=$?
[ "$status" = 0 ] || fail "the service's command: status $status: $(cat "$E2E_ROOT/service.err")"
[ "$(cat "$E2E_ROOT/service.out")" = "$(sync_report 1 0 0 0 0)" ] ||
  fail "the service's command reported: $(cat "$E2E_ROOT/service.out" "$E2E_ROOT/service.err")"
[ "$(server_summaries)" = "Sent by the timer" ] || fail "the server holds: $(server_summaries)"
ls "$home"/.local/state/almanac/*.state >/dev/null 2>&1 || fail "no sync state under ~/.local/state/almanac"
[ -e "$home/notepad.dat" ] && fail "the service's sync used the home directory as the data directory"
pass "the service's command, run as the user manager runs it, syncs the data directory of the settings file"
