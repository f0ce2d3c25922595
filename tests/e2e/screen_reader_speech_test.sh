#!/usr/bin/env bash
# What Orca, a real screen reader, says of the real program, from its own speech log (the
# "SPEECH OUTPUT" lines of its debug file, what it hands to speech), on a session bus of its own
# under openbox on a virtual display, driven by keyboard alone: the safe's menu says whether
# Play Sounds and Always on Top are checked, either way; the drive box says the drive it shows;
# the password dialog says its first prompt and then its second.
#   screen_reader_speech_test.sh <program folder>      (run under xvfb-run)
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
skip=77
if [ -z "${BRENNIK_OWN_SESSION_BUS:-}" ]; then
  BRENNIK_OWN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
command -v orca >/dev/null || { echo "SKIPPED: no orca (scripts/install-deps.sh)"; exit $skip; }
# Orca will not start beside another of the same user: one that a run just before ended may still
# be going. One that stays is the user's own screen reader, which a test leaves alone.
other_orca() { pgrep -u "$(id -u)" -x orca >/dev/null; }
for _ in $(seq 100); do other_orca || break; sleep 0.1; done
other_orca && { echo "SKIPPED: another Orca of this user runs"; exit $skip; }
work=$(mktemp -d)
orca_pid=""
# Orca is waited for, so that a run after this one can start its own; a program that was just
# ended may still be writing its settings in the folder.
end_session() {
  kill $(jobs -p) 2>/dev/null || true
  if [ -n "$orca_pid" ]; then
    for _ in $(seq 50); do kill -0 "$orca_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$orca_pid" 2>/dev/null || true
  fi
  rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }
}
trap end_session EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$HOME/DOCS" "$XDG_CONFIG_HOME/brennik" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
printf 'plain text\n' >"$HOME/DOCS/report.doc"
# Play Sounds on, Always on Top off: one check item of each state.
printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 7815\nPATH=C:\\DOCS\nVERIF= 0\nSOUND=True\n' \
  >"$XDG_CONFIG_HOME/brennik/Brennik.ini"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
. "$here/desktop_session.sh"
spoken="$work/orca.debug"
# What Orca said, one utterance a line.
said() { sed -En "s/^.* - SPEECH OUTPUT: '(.*)' ?\{'established.*$/\1/p" "$spoken" 2>/dev/null; }
has_said() { said | grep -qxF "$1"; }
# Orca writes its log in blocks of some kilobytes: a key that does nothing (Shift), which it
# logs, makes it write out the block that holds what it said.
wait_for_said() {  # utterance
  for _ in $(seq 120); do
    has_said "$1" && return 0
    xdotool key shift
    sleep 0.25
  done
  return 1
}
# Presses a key and gives Orca a moment to take the focus change in.
press() {  # key
  xdotool key "$1"
  sleep 0.6
}

start_wm || { echo "FAILED: openbox did not start"; exit 1; }
orca --debug-file="$spoken" >"$work/orca.log" 2>&1 &
orca_pid=$!
# Orca takes some seconds to listen; what it logs meanwhile is not written out yet.
sleep 8
kill -0 "$orca_pid" 2>/dev/null || { echo "FAILED: Orca ended: $(tail -3 "$work/orca.log")"; exit 1; }
"$program/brennik" >"$work/brennik.log" 2>&1 &
program_pid=$!
wait_for focus_sized 513 179 || fail "the main window did not take the keyboard"

# Down the safe's menu: each entry, the two check items with their state.
press shift+F10
for _ in 1 2 3 4 5 6 7 8; do press Down; done
press Escape
for item in "Play Sounds check box checked." "Always on Top check box not checked." "Minimize." "Exit."; do
  wait_for_said "$item" || fail "Orca did not say \"$item\" in the menu: $(said | tail -12 | tr '\n' '|')"
done

# Through the panel buttons and the file and folder lists to the drive box.
for _ in 1 2 3 4 5; do press Tab; done
wait_for_said "c: [home]" ||
  fail "Orca did not say the drive shown: $(said | tail -3 | tr '\n' '|')"

# Back to the file list and the password dialog.
press shift+Tab
press shift+Tab
press Home
press Return
wait_for focus_sized 182 75 || fail "Enter on the file opened no password dialog"
wait_for_said "Enter Password  password text." ||
  fail "Orca did not say the first prompt: $(said | tail -3 | tr '\n' '|')"
# A lock always asks twice.
xdotool type --delay 80 secret
press Return
wait_for_said "Verify Password password text." ||
  fail "Orca did not say the second prompt: $(said | tail -3 | tr '\n' '|')"
kill "$program_pid" 2>/dev/null || true
said >"$work/said"
[ "$failures" -eq 0 ] || { echo "$failures failures; Orca said:"; cat "$work/said"; exit 1; }
echo "Orca says the check items' states, the drive shown and both password prompts"
