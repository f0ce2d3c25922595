#!/usr/bin/env bash
# What a screen reader hears of the real program, through a real AT-SPI client (pyatspi) on a
# session bus of its own, under openbox on a virtual X display: the password box is a password
# field, and no typed character of a password reaches the bus; every window has a role and a
# name, and every control says what it is and what state it is in.
#   accessibility_test.sh <program folder>      (run under xvfb-run)
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${BRENNIK_OWN_SESSION_BUS:-}" ]; then
  BRENNIK_OWN_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
command -v /usr/bin/python3 >/dev/null && /usr/bin/python3 -c 'import pyatspi' ||
  { echo "SKIPPED: no pyatspi for /usr/bin/python3"; exit 0; }
work=$(mktemp -d)
# A program that was just ended may still be writing its settings there.
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$HOME/DOCS" "$XDG_CONFIG_HOME/brennik" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$program" "$work/program"
printf 'plain text\n' >"$HOME/DOCS/report.doc"
# Enough files after it that the file list scrolls.
for i in $(seq 10 70); do printf x >"$HOME/DOCS/zz-filler-$i.txt"; done
printf 'safe' >"$HOME/DOCS/x"$'\xC2\xB7'"doc.SAFE"
printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 7815\nPATH=C:\\DOCS\nVERIF= 0\nSOUND=False\n[FILES]\n1=C:\\DOCS\\x.doc,x.doc\n' \
  >"$XDG_CONFIG_HOME/brennik/Brennik.ini"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
. "$here/desktop_session.sh"

/usr/bin/python3 "$here/atspi_listener.py" "$work/events" "$work/stop" brennik \
  2>"$work/listener.log" &
listener=$!
wait_for grep -q ready "$work/events" || { echo "FAILED: the AT-SPI client did not start"; cat "$work/listener.log"; exit 1; }
openbox >"$work/openbox.log" 2>&1 &
wait_for xprop -root _NET_SUPPORTING_WM_CHECK || { echo "FAILED: openbox did not start"; exit 1; }
sleep 1
"$work/program/brennik" >"$work/brennik.log" 2>&1 &
program_pid=$!
wait_for focus_sized 513 179 || fail "the main window did not take the keyboard"
xdotool key Tab Tab Tab Home  # past the panel buttons to the file list's first file
sleep 0.5
# Scrolled down and back: the list's scroll bar moves, and no client is sent to it.
xdotool key Page_Down Page_Down End Home
sleep 0.5
xdotool key F5  # the folder read anew: the keyboard stays in the file list
sleep 0.5
xdotool key Home Return
wait_for focus_sized 182 75 || fail "Enter on the file opened no password dialog"
typed=Zq7X
xdotool type --delay 60 "$typed"
sleep 1
touch "$work/stop"
wait "$listener" || fail "the AT-SPI client failed: $(cat "$work/listener.log")"
kill "$program_pid" 2>/dev/null || true

/usr/bin/python3 - "$work/events" "$typed" <<'PY' || failures=$((failures + 1))
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
typed = sys.argv[2]
bullet = "\u2022"
ok = True
def fail(message):
    global ok
    ok = False
    print("FAILED:", message)
box = [e for e in events if e["type"].startswith("object:text-changed") and e.get("role") == "password text"]
if len([e for e in box if e["type"] == "object:text-changed:insert"]) < len(typed):
    fail("the client heard no typing in a password field: %r" % [e for e in events if "text-changed" in e["type"]])
for e in events:
    if e["type"].startswith("object:text-changed") and any(c in e["data"] for c in typed):
        fail("a typed character reached the bus: %r" % e)
    if e.get("role") == "password text" and e["type"].startswith("object:text-changed") and e["data"].strip(bullet):
        fail("the password field told more than bullets: %r" % e)
fields = [e for e in events if e["type"] == "field" and e.get("role") == "password text"]
if not fields:
    fail("no password field in the tree: %r" % [e for e in events if e["type"] in ("field", "applications")])
elif fields[0]["data"] != bullet * len(typed) or fields[0]["name"] != "Password":
    fail("the password field reads %r, named %r" % (fields[0]["data"], fields[0]["name"]))
nodes = [e for e in events if e["type"] == "node"]
def find(role, name=None):
    return [n for n in nodes if n["role"] == role and (name is None or n["name"] == name)]
for role, name in (("frame", "Brennik"), ("dialog", "Password")):
    if not find(role, name):
        fail("no %s named %r: %r" % (role, name, [(n["role"], n["name"]) for n in nodes if n["depth"] == 1]))
dialog = find("dialog", "Password")
if dialog and dialog[0]["description"] != "Locks report.doc":
    fail("the dialog does not say what it is for: %r" % dialog[0]["description"])
if fields and "Enter Password" not in [n.strip() for f in find("password text") for n in f["labelled_by"]]:
    fail("the password field is not labelled by its prompt: %r" % find("password text"))
if not find("combo box", "Drive"):
    fail("the drive box is not named Drive: %r" % find("combo box"))
# A screen reader says a combo box's value as the selected entry of its list.
shown = [n for n in find("list item") if n["name"].startswith("c: [") and "selected" in n["states"]]
if not shown:
    fail("the drive box's list does not select the drive shown: %r" %
         [n for n in find("list item") if n["name"].endswith("]")])
if not find("progress bar", "Archiver progress"):
    fail("the progress bar has no name: %r" % find("progress bar"))
for name in ("Dragged file", "Dragged safe-list entry"):
    if not find("image", name):
        fail("no picture named %r: %r" % (name, find("image")))
verify = find("check box", "Verify")
if not verify or "second time" not in verify[0]["description"]:
    fail("the Verify box does not say what it does: %r" % verify)
for name, state in (("Safe list", "open"), ("Browser", "open")):
    button = find("push button", name)
    if not button or ("is " + state) not in button[0]["description"]:
        fail("the %s button does not say its panel is %s: %r" % (name, state, button))
# F5 in the file list moves no focus: what the bus says has the keyboard is still the file.
focus = [e for e in events if e["type"] in ("focus:", "object:state-changed:focused")
         and (e["type"] == "focus:" or e["data"] == "1")]
names = [e["name"] for e in focus]
if "report.doc" in names:
    after = names[names.index("report.doc"):]
    if "DOCS" in after or "C:\\" in after:
        fail("F5 in the file list told the bus the keyboard went to the folder list: %r" % names)
else:
    fail("the file list's file never had the keyboard: %r" % names)
heading = [n for n in find("list item", "-SAFE FILES-")]
if not heading or heading[0]["description"] != "heading":
    fail("the safe list's first line is not said to be a heading: %r" % heading)
sys.exit(0 if ok else 1)
PY
# With the browser closed its controls stand outside the window: no screen reader may find them
# showing.
sed -i 's/^SIZE=.*/SIZE= 4305/' "$XDG_CONFIG_HOME/brennik/Brennik.ini"
rm -f "$work/stop"
/usr/bin/python3 "$here/atspi_listener.py" "$work/closed" "$work/stop" brennik 2>>"$work/listener.log" &
listener=$!
wait_for grep -q ready "$work/closed" || fail "the AT-SPI client did not start again"
"$work/program/brennik" >>"$work/brennik.log" 2>&1 &
program_pid=$!
wait_for focus_sized 279 179 || fail "the main window with the browser closed did not take the keyboard"
# Down the safe's menu: its switches are check items, which say whether they are checked.
xdotool key shift+F10
sleep 0.5
for _ in 1 2 3 4 5 6 7; do xdotool key Down; sleep 0.2; done
xdotool key Escape
sleep 0.5
touch "$work/stop"
wait "$listener" || fail "the AT-SPI client failed: $(cat "$work/listener.log")"
kill "$program_pid" 2>/dev/null || true
/usr/bin/python3 - "$work/closed" <<'PY' || failures=$((failures + 1))
import json, sys
nodes = [json.loads(line) for line in open(sys.argv[1])]
nodes = [n for n in nodes if n["type"] == "node"]
showing = [(n["role"], n["name"]) for n in nodes
           if n["name"] in ("Files", "Folders", "Drive") and "showing" in n["states"]]
if not [n for n in nodes if n["name"] == "Safe list" and "showing" in n["states"]]:
    print("FAILED: the tree of the window with the browser closed is not there")
    sys.exit(1)
if showing:
    print("FAILED: the closed browser's controls are said to be showing: %r" % showing)
    sys.exit(1)
PY
/usr/bin/python3 - "$work/closed" <<'PY' || failures=$((failures + 1))
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
focused = {e["name"]: e["role"] for e in events if e["type"] == "focus:"}
for name in ("Play Sounds", "Always on Top"):
    if focused.get(name) != "check box":
        print("FAILED: %s is no check item on the bus: %r" % (name, focused))
        sys.exit(1)
PY
# Every interface found its own children: the toolkit warns where a list was asked for one it
# does not have.
if grep -q 'Fix my children' "$work/brennik.log"; then
  fail "a list was asked for a child it does not have: $(grep -c 'Fix my children' "$work/brennik.log") times"
fi
[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "the password box is a password field of bullets on the accessibility bus"
