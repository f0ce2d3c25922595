#!/usr/bin/env bash
# The real program on a virtual X display: a first run with an empty system folder, a second
# copy that says so and ends, and "Exit" from the pop-up menu asking "Quit Brennik?".
#   program_test.sh <program folder>
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$program" "$work/program"
settings="$XDG_CONFIG_HOME/brennik/Brennik.ini"

fail() { echo "FAILED: $*"; exit 1; }
. "$(dirname "$0")/desktop_session.sh"
windows_of() { xdotool search --onlyvisible --pid "$1" '' 2>/dev/null || true; }
# The main window is the one as wide as the safe alone (2685 twips inside the border).
main_window_of() {
  for w in $(windows_of "$1"); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 179x' && { echo "$w"; return 0; }
  done
  return 1
}
has_windows() { [ -n "$(windows_of "$1")" ]; }
more_windows_than() { [ "$(windows_of "$1" | wc -l)" -gt "$2" ]; }
press_in() {  # window, keys...
  local w=$1; shift
  xdotool windowfocus --sync "$w" key "$@"
}
# Answers the newest window of a process with Return until the process ends (a box that has
# just been mapped may miss the first key).
answer_until_gone() {
  for _ in $(seq 30); do
    kill -0 "$1" 2>/dev/null || return 0
    local w
    w=$(windows_of "$1" | tail -1)
    [ -n "$w" ] && press_in "$w" Return 2>/dev/null
    sleep 0.3
  done
  ! kill -0 "$1" 2>/dev/null
}

ln -s "$work/program/brennik" "$work/program/Brennik.lnk"
QT_QPA_PLATFORM=xcb "$work/program/Brennik.lnk" &
first=$!
wait_for grep -q '^PATH=' "$settings" || fail "the first run wrote no PATH"
# Each setting is saved as it is made: on a busy machine the list may come a moment later.
wait_for grep -q '^1=$' "$settings" || fail "the first run did not start the safe list"
wait_for main_window_of $first || fail "no main window"
main=$(main_window_of $first)
# Started by another name, as through the desktop shortcut, its windows still say Brennik.
xprop -id "$main" WM_CLASS | grep -q '"Brennik", "Brennik"' ||
  fail "the window class is $(xprop -id "$main" WM_CLASS)"

QT_QPA_PLATFORM=xcb "$work/program/brennik" &
second=$!
wait_for has_windows $second || fail "the second copy showed nothing"
answer_until_gone $second || fail "the second copy did not end"
wait $second || fail "the second copy ended with an error"
kill -0 $first || fail "the first copy ended too"

# A start with a file while a copy runs hands the file over and ends with 0 at once, showing
# nothing; the running copy asks for the file's password.
mkdir -p "$HOME/DOCS"
printf 'handed\n' >"$HOME/DOCS/handed.txt"
windows_before=$(windows_of $first | wc -l)
(cd "$HOME/DOCS" && QT_QPA_PLATFORM=xcb exec "$work/program/brennik" handed.txt)
[ "$(windows_of $first | wc -l)" -ge "$windows_before" ] || fail "the running copy lost a window"
wait_for more_windows_than $first "$windows_before" ||
  fail "the running copy did not take the file handed over"
press_in "$(windows_of $first | tail -1)" Escape
wait_for bash -c "[ \"\$(xdotool search --onlyvisible --pid $first '' | wc -l)\" -eq $windows_before ]" ||
  fail "Escape did not close the dialog for the handed-over file"

eval "$(xdotool getwindowgeometry --shell "$main")"
before=$(windows_of $first | wc -l)
xdotool mousemove $((X + 60)) $((Y + 40)) click 1
wait_for more_windows_than $first "$before" || fail "no pop-up menu"
press_in "$main" Up Return
sleep 1
box=$(windows_of $first | tail -1)
[ -n "$box" ] || fail "no quit question"
import -window root "$work/question.png" 2>/dev/null || true
grep -q '^POS=' "$settings" && fail "something was saved before the answer"
answer_until_gone $first || fail "Yes did not end the program"
grep -q '^POS=' "$settings" || fail "the quit saved no place"
grep -q '^ONTOP=False$' "$settings" || fail "the quit saved no switches"

# The session ends: SIGTERM saves what the quit's Yes saves and ends the program.
sed -i '/^ONTOP=/d' "$settings"
QT_QPA_PLATFORM=xcb "$work/program/brennik" &
later=$!
wait_for main_window_of $later || fail "no main window on the later run"
kill -TERM $later
wait $later || fail "SIGTERM ended the program with an error"
grep -q '^ONTOP=False$' "$settings" || fail "the session's end saved no switches"

# The command line as GNU programs have it: --help and --version print and end, without a
# window; anything else it does not take is a usage error on standard error, exit 2.
"$work/program/brennik" --help >"$work/help.out" || fail "--help did not end with 0"
grep -q '^Usage: brennik \[FILE\]' "$work/help.out" || fail "--help printed no usage: $(cat "$work/help.out")"
[ "$("$work/program/brennik" --version)" = "brennik 1.0.0" ] || fail "--version printed another text"
for bad in "-x" "--platform offscreen" "a.doc b.doc"; do
  code=0
  # shellcheck disable=SC2086 # the arguments are meant to split
  "$work/program/brennik" $bad >"$work/usage.out" 2>"$work/usage.err" || code=$?
  [ "$code" -eq 2 ] || fail "brennik $bad ended with $code, not 2"
  grep -q "Try 'brennik --help'" "$work/usage.err" || fail "brennik $bad said nothing on standard error"
  [ ! -s "$work/usage.out" ] || fail "brennik $bad wrote to standard output"
done
# A file named on the command line is taken as a drop: the password dialog asks for it.
mkdir -p "$HOME/DOCS"
printf 'plain\n' >"$HOME/DOCS/named.txt"
(cd "$HOME/DOCS" && QT_QPA_PLATFORM=xcb exec "$work/program/brennik" named.txt) &
named=$!
dialog_of() {
  for w in $(windows_of "$1"); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 182x75' && return 0
  done
  return 1
}
wait_for dialog_of $named || fail "brennik named.txt opened no password dialog"
kill -TERM $named
wait $named || true

# A settings file that cannot be read is said once and stays byte for byte.
printf '[OPTIONS]\nPOS= 300, 300\n[FILES]\n1=C:\\a.doc,a.doc\n\0\0' > "$settings"
sum_before=$(sha256sum < "$settings")
QT_QPA_PLATFORM=xcb "$work/program/brennik" &
damaged=$!
wait_for has_windows $damaged || fail "nothing shown for an unreadable settings file"
# Answered until the main window shows: on a busy machine the box may map after the first key.
for _ in $(seq 60); do
  main_window_of $damaged >/dev/null && break
  press_in "$(windows_of $damaged | tail -1)" Return 2>/dev/null || true
  sleep 0.5
done
main_window_of $damaged >/dev/null || fail "no main window after the message"
kill -TERM $damaged
wait $damaged || true
[ "$(sha256sum < "$settings")" = "$sum_before" ] || fail "the unreadable settings file changed"
echo "first run, second copy, quit question, session end, the command line, unreadable settings: fine"
