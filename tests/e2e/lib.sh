# Shared helpers of the end-to-end journeys: each journey sources this file with the program's path as $1.
#
# Every program runs in a tmux session of its own, on a tmux server of the journey's own (a private socket),
# in a 100 x 30 window (E2E_SIZE=COLUMNSxLINES before start_almanac for another), in a fresh directory under
# one temporary root that is removed at the end. The program's 80 x 25 screen stands in the middle of the
# window; the screen checks read that grid, rows and columns from 1 as the program counts them.
# Several programs may run at once: `start_almanac NAME ...` makes NAME the current one, `on NAME` switches.

set -u
export LC_ALL=C.UTF-8
export TZ=UTC
unset TMUX

E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ALMANAC=$(realpath "${1:?usage: test_x.sh path/to/almanac}")
[ -x "$ALMANAC" ] || { echo "FAIL: no program at $ALMANAC" >&2; exit 1; }
E2E_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/almanac-e2e.XXXXXX")
# The journeys never see the user's own settings: none in the environment, an empty settings directory.
for var in $(compgen -e); do case $var in ALMANAC_*) unset "$var" ;; esac; done
export XDG_CONFIG_HOME="$E2E_ROOT/.config"
E2E_SOCKET="almanac-e2e-$$"
E2E_NAME=""
E2E_SEEN=""
E2E_TEST=$(basename "$0" .sh)
E2E_SIZE=100x30

for tool in tmux python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done

E2E_HELPERS=()

e2e_cleanup() {
  tmux -L "$E2E_SOCKET" kill-server 2>/dev/null
  local pid
  for pid in "${E2E_HELPERS[@]}"; do kill "$pid" 2>/dev/null; done
  # Programs hung up by the end of their sessions may still be writing into their directories.
  local file i
  for file in "$E2E_ROOT"/*/.pid; do
    [ -s "$file" ] || continue
    pid=$(cat "$file")
    for i in $(seq 20); do has_ended "$pid" && break; sleep 0.1; done
  done
  rm -rf "$E2E_ROOT" 2>/dev/null || { sleep 0.5; rm -rf "$E2E_ROOT"; }
}
trap e2e_cleanup EXIT

tmx() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

# The directory of the current (or the named) program.
dir_of() { echo "$E2E_ROOT/${1:-$E2E_NAME}"; }

on() { E2E_NAME=$1; }

# workdir NAME: creates the directory of NAME and makes NAME current, so that data files can be put in
# before the program starts there.
workdir() {
  E2E_NAME=$1
  mkdir -p "$(dir_of)"
}

# put_file NAME LINE...: a data file in the current directory, each line ended with CR LF.
put_file() {
  local file="$(dir_of)/$1"
  shift
  : >"$file"
  local line
  for line in "$@"; do printf '%s\r\n' "$line" >>"$file"; done
}

libfaketime() {
  local lib
  for lib in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 /usr/local/lib/faketime/libfaketime.so.1; do
    [ -e "$lib" ] && { echo "$lib"; return 0; }
  done
  return 1
}

# start_almanac NAME [IN=OTHER] [MEMORY_KB=N] [VAR=VALUE ...] [-- ARG ...]
# Starts the program in the directory of NAME under `bash`, which afterwards records the exit status and
# the terminal modes and shows "EXITED <status>". ALMANAC_SOUND defaults to none. FAKETIME=... (libfaketime's
# syntax, "@2024-03-01 10:14:50" starts the clock at that moment) preloads libfaketime; only the wall clock
# is shifted, so waits and the pace of sound stay real. FAKETIME_TIMESTAMP_FILE=FILE does the same with the
# moment read from FILE, which set_clock changes while the program runs. IN=OTHER runs it in the directory of
# OTHER instead, beside another copy, while what bash records stays in NAME's own. MEMORY_KB=N runs it under
# `ulimit -v N`.
start_almanac() {
  workdir "$1"
  shift
  local vars=("ALMANAC_SOUND=none") args=() cwd memory=unlimited
  cwd=$(dir_of)
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; args=("$@"); break; fi
    case $1 in
      IN=*) cwd=$(dir_of "${1#IN=}") ;;
      MEMORY_KB=*) memory=${1#MEMORY_KB=} ;;
      *) vars+=("$1") ;;
    esac
    shift
  done
  local var
  for var in "${vars[@]}"; do
    if [ "${var%%=*}" = FAKETIME ] || [ "${var%%=*}" = FAKETIME_TIMESTAMP_FILE ]; then
      local lib
      lib=$(libfaketime) || fail "libfaketime is not installed (the package faketime; scripts/setup.sh installs it)"
      vars+=("LD_PRELOAD=$lib" "DONT_FAKE_MONOTONIC=1" "FAKETIME_NO_CACHE=1")
    fi
  done
  local dir run
  dir=$(dir_of)
  run="$dir/.run.sh"
  {
    echo 'trap : INT'
    printf 'cd %q || exit 1\n' "$dir"
    printf '( echo $BASHPID >.pid; cd %q || exit 1; ulimit -v %q || exit 1; exec env' "$cwd" "$memory"
    printf ' %q' "${vars[@]}" "$ALMANAC" "${args[@]}"
    printf ' )\n'
    echo 'rc=$?'
    echo 'stty -a >.stty 2>&1'
    echo 'echo $rc >.status'
    echo 'echo "EXITED $rc"'
    echo 'exec sleep 100000'
  } >"$run"
  rm -f "$dir/.pid" "$dir/.status" "$dir/.stty"
  tmx new-session -d -x "${E2E_SIZE%x*}" -y "${E2E_SIZE#*x}" -s "$E2E_NAME" "bash $(printf %q "$run")"
  eventually 5 "the program did not start" test -s "$dir/.pid"
}

program_pid() { cat "$(dir_of)/.pid"; }

# set_clock FILE "YYYY-MM-DD hh:mm:ss": the clock of a program started with FAKETIME_TIMESTAMP_FILE=FILE
# stands at that moment and runs on from it. The file is replaced whole, so that no reading sees it half
# written.
set_clock() {
  printf '@%s\n' "$2" >"$1.new"
  mv -f "$1.new" "$1"
}

# "TOP LEFT": how many rows and columns of the window stand above and left of the program's grid; "0 0" while
# the program shows no screen of its own (before it starts, after it ends, in the command shell) or the
# window is too small for it.
grid_offset() {
  local width height alternate
  read -r width height alternate < <(tmx display-message -p -t "$E2E_NAME" '#{pane_width} #{pane_height} #{alternate_on}')
  if [ "$alternate" = 1 ] && [ "$width" -ge 80 ] && [ "$height" -ge 25 ]; then
    echo "$(((height - 25) / 2)) $(((width - 80) / 2))"
  else
    echo "0 0"
  fi
}

# The window as text, whole.
window() { tmx capture-pane -p -t "$E2E_NAME"; }

# The screen as text: the program's 25 lines of 80 columns (the whole window when it shows no grid).
screen() {
  local top left line n=0
  read -r top left < <(grid_offset)
  if [ "$top" = 0 ] && [ "$left" = 0 ]; then window; return; fi
  while IFS= read -r line; do
    n=$((n + 1))
    [ $n -le "$top" ] && continue
    [ $n -gt $((top + 25)) ] && break
    printf '%s\n' "${line:left:80}"
  done < <(window)
}

# The window with its colours as SGR sequences, trailing blanks kept.
screen_colours() { tmx capture-pane -p -e -N -t "$E2E_NAME"; }

fail() {
  echo "FAIL [$E2E_TEST${E2E_NAME:+ / $E2E_NAME}]: $*" >&2
  if [ -n "$E2E_NAME" ] && tmx has-session -t "$E2E_NAME" 2>/dev/null; then
    echo "---- screen of $E2E_NAME ----" >&2
    screen | sed 's/^/|/' >&2
    echo "-----------------------------" >&2
  fi
  exit 1
}

pass() { echo "ok - $*"; }

# has_ended PID: the process is gone, or has exited and waits only for its parent to collect its status
# (tmux, loaded, has been seen to leave an ended pane's process unreaped for seconds).
has_ended() {
  local state
  state=$(state_of "$1")
  [ -z "$state" ] || [ "$state" = Z ]
}

# state_of PID: the process's state letter (R, S, T, Z ...), empty when there is no such process.
state_of() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }

# eventually SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; after SECONDS the journey
# fails with "WHAT within SECONDS s" and what the command last saw, if it set E2E_SEEN.
eventually() {
  local limit=$1 what=$2
  shift 2
  local end=$((SECONDS + limit))
  E2E_SEEN=""
  until "$@"; do
    [ $SECONDS -ge $end ] && fail "$what within $limit s${E2E_SEEN:+ ($E2E_SEEN)}"
    sleep 0.1
  done
}

# Trailing blanks of a row are not captured, so a text looked for loses its own.
trim() { local t=$1; echo "${t%"${t##*[! ]}"}"; }

# row_text ROW: the text of one row (from 1), filled with blanks to 80 columns.
row_text() {
  local line
  line=$(screen | sed -n "${1}p")
  while [ ${#line} -lt 80 ]; do line+=" "; done
  printf '%s' "$line"
}

shows() { screen | grep -qF -- "$(trim "$1")"; }
shows_re() { screen | grep -qE -- "$1"; }
stands_at() {
  local line
  line=$(row_text "$1")
  E2E_SEEN="found \"${line:$2-1:${#3}}\""
  [ "${line:$2-1:${#3}}" = "$3" ]
}

# wait_for TEXT [SECONDS], wait_for_re REGEX [SECONDS], wait_at ROW COL TEXT [SECONDS] (10 s unless told).
wait_for() { eventually "${2:-10}" "\"$1\" did not show" shows "$1"; }
wait_for_re() { eventually "${2:-10}" "nothing matched /$1/" shows_re "$1"; }
wait_at() { eventually "${4:-10}" "\"$3\" did not show at row $1, column $2" stands_at "$1" "$2" "$3"; }

# at ROW COL TEXT, expect_screen TEXT, reject_screen TEXT: checks of the screen as it is now.
at() { stands_at "$@" || fail "expected \"$3\" at row $1, column $2; $E2E_SEEN"; }
expect_screen() { shows "$1" || fail "\"$1\" is not on the screen"; }
reject_screen() { ! shows "$1" || fail "\"$1\" should not be on the screen"; }

# cell ROW COL [--palette]: "fg bg blink" of that cell of the grid, in CGA colour numbers (or with --palette
# the terminal's own colour numbers).
cell() {
  local top left
  read -r top left < <(grid_offset)
  screen_colours | python3 "$E2E_HERE/cells.py" ${3:+"$3"} "$((top + $1))" "$((left + $2))"
}

# window_cell ROW COL [--palette]: the same for a cell of the whole window, from 1.
window_cell() { screen_colours | python3 "$E2E_HERE/cells.py" ${3:+"$3"} "$1" "$2"; }

# expect_colour ROW COL FG BG: that cell's colours now (FG or BG may be "-" for any). A blank shows only its
# background, so its foreground is not checked.
# expect_blinking_yellow ROW COL: the cell is yellow and blinking, as a ringing alarm's message is.
expect_blinking_yellow() {
  set -- $(cell "$1" "$2")
  [ "$1" = 14 ] && [ "$3" = 1 ] || fail "the ringing message is not yellow and blinking: $*"
}

expect_colour() {
  local row=$1 col=$2 fg=$3 bg=$4 got line
  line=$(row_text "$row")
  [ "${line:col-1:1}" = " " ] && fg=-
  got=$(cell "$row" "$col") || fail "cannot read the colours of row $row, column $col"
  set -- $got
  { [ "$fg" = - ] || [ "$fg" = "$1" ]; } && { [ "$bg" = - ] || [ "$bg" = "$2" ]; } ||
    fail "row $row, column $col: expected colours $fg on $bg, found $1 on $2"
}

# keys KEY...: tmux key names (Enter, Escape, Up, Down, C-c ...) or plain characters.
keys() { tmx send-keys -t "$E2E_NAME" "$@"; }

# type_line TEXT: types TEXT literally and presses ENTER.
type_line() {
  [ -n "$1" ] && tmx send-keys -t "$E2E_NAME" -l -- "$1"
  tmx send-keys -t "$E2E_NAME" Enter
}

# wait_exit [SECONDS]: waits until the program has ended and prints its exit status.
wait_exit() {
  local status="$(dir_of)/.status"
  eventually "${1:-10}" "the program did not end" test -s "$status"
  cat "$status"
}

# The terminal modes recorded by `stty -a` right after the program ended.
stty_after() { cat "$(dir_of)/.stty"; }

# The terminal modes after the current program ended are the cooked ones it started from.
expect_cooked_modes() {
  local modes
  modes=$(stty_after)
  grep -qE '(^|[ ;])icanon($|[ ;])' <<<"$modes" || fail "canonical mode not restored: $modes"
  grep -qE '(^|[ ;])echo($|[ ;])' <<<"$modes" || fail "echo not restored: $modes"
}

# expect_file NAME BYTES: the file in the current program's directory holds exactly BYTES (give line ends
# as $'\r\n').
expect_file() {
  local file="$(dir_of)/$1" want="$E2E_ROOT/.want"
  [ -e "$file" ] || fail "$1 was not written"
  printf '%s' "$2" >"$want"
  cmp -s "$file" "$want" || fail "$1 holds
$(od -c "$file" | head -20)
expected
$(od -c "$want" | head -20)"
}

# wait_file_contains NAME TEXT [SECONDS]
wait_file_contains() {
  eventually "${3:-10}" "$1 did not come to hold \"$2\"" grep -qsF -- "$2" "$(dir_of)/$1"
}

# The main menu from the clock screen.
open_menu() {
  wait_for "Any key for MENU." 10
  keys m
  wait_for "MAIN MENU" 5
}

# notepad_choice N: from the clock screen, choice N of the notepad (item 5 of the main menu).
notepad_choice() {
  open_menu
  keys 5
  wait_for "Type number of choice:"
  type_line "$1"
}

# add_today_notes LINE...: adds the lines as today's notes through choice 1, finished with "*".
add_today_notes() {
  notepad_choice 1
  wait_for "Enter date as MM-DD-YYYY:"
  type_line ""
  local line
  for line in "$@"; do type_line "$line"; done
  type_line "*"
}

# add_event NAME LINE [ARG...]: add-event mode as the program NAME (ARG as start_almanac takes them before
# its --), given LINE; the caller waits for it to end.
add_event() {
  local name=$1 line=$2
  shift 2
  start_almanac "$name" "$@" -- ADD
  wait_for "Add date and event in this format:"
  type_line "$line"
}

# wav ARGS...: the WAV checks of wav.py.
wav() { python3 "$E2E_HERE/wav.py" "$@"; }

# start_modem NAME: a modem on a pseudo-terminal (modem.py); sets MODEM_TTY to the device to give the
# program. What it receives is in $E2E_ROOT/NAME.log, its line settings in $E2E_ROOT/NAME.line.
start_modem() {
  python3 "$E2E_HERE/modem.py" "$E2E_ROOT" "$1" </dev/null >/dev/null &
  E2E_HELPERS+=($!)
  eventually 5 "the pseudo-terminal modem did not start" test -s "$E2E_ROOT/$1.tty"
  MODEM_TTY=$(cat "$E2E_ROOT/$1.tty")
}

# modem_log NAME: what the modem has received, with the carriage returns shown as \r.
modem_log() { [ -e "$E2E_ROOT/$1.log" ] && sed -z 's/\r/\\r/g' "$E2E_ROOT/$1.log"; }

# wait_modem NAME BYTES [SECONDS]: waits until the modem has received exactly BYTES (\r written as \r).
modem_holds() {
  E2E_SEEN="it has \"$(modem_log "$1")\""
  [ "$(modem_log "$1")" = "$2" ]
}
wait_modem() { eventually "${3:-10}" "the modem did not receive \"$2\"" modem_holds "$1" "$2"; }
