#!/usr/bin/env bash
# The real program under a real window manager (openbox) on a virtual X display, driven by a real
# X client (xdotool), as a user meets it: message boxes above an always-on-top window, the
# keyboard back in the password box after its message, presses during a slide, the help window
# coming back from another application, and Minimize where no window manager carries it out.
#   window_manager_test.sh <program folder> <uri drag source>      (run under xvfb-run)
set -euo pipefail
program=$1
drag_source=$2
work=$(mktemp -d)
# A program that was just ended may still be writing its settings there.
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=xcb
mkdir -p "$HOME/DOCS" "$XDG_CONFIG_HOME/brennik" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cp -r "$program" "$work/program"
settings="$XDG_CONFIG_HOME/brennik/Brennik.ini"
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/desktop_session.sh"
main_window() { window_sized "$1" "$2" "${3:-179}"; }  # pid width [height]
left_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}'; }
top_of() { xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}'; }
width_of() { xwininfo -id "$1" | awk '/  Width:/ {print $2}'; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
# Drags from one point to another with the left button, as a hand would.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1 sleep 0.2 mousemove $(($1 + 30)) $(($2 + 10)) sleep 0.1 \
    mousemove "$3" "$4" sleep 0.2 mouseup 1
}
# A window's place in the stacking order, 1 at the bottom.
stack_place() { stacking | grep -n "^$1\$" | cut -d: -f1; }
# Starts the program; its process id is in pid.
start_program() {
  "$work/program/brennik" >>"$work/brennik.log" 2>&1 &
  pid=$!
}
# What windows a process shows, each as "<width>x<height>", for a failure's message.
windows_of() {  # pid
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    printf '%sx%s ' "$(width_of "$w")" "$(xwininfo -id "$w" | awk '/  Height:/ {print $2}')"
  done
  kill -0 "$1" 2>/dev/null || printf '(it has ended)'
}
# Starts the program and waits for its main window, width pixels wide: its id in main, its
# client area's corner in x and y. Fails the check and ends the program when none shows.
start_with_main_window() {  # check width [height]
  start_program
  if ! wait_for main_window "$pid" "$2" "${3:-179}"; then
    fail "$1: no main window; the program's windows: $(windows_of "$pid"); its log: $(tail -3 "$work/brennik.log" | tr '\n' '|')"
    end_program "$pid"
    return 1
  fi
  main=$(main_window "$pid" "$2" "${3:-179}")
  x=$(left_of "$main") y=$(top_of "$main")
}
# Drags from one point of the main window onto another and waits for the password dialog.
drop_for_the_dialog() {  # check from-x from-y to-x to-y
  drag $((x + $2)) $((y + $3)) $((x + $4)) $((y + $5))
  if ! wait_for window_sized "$pid" 182 75; then
    fail "$1: the drop opened no password dialog"
    end_program "$pid"
    return 1
  fi
}

# 1: with Always on Top, a message raised after Done stands above the main window it blocks.
check_box_above_an_always_on_top_window() {
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 4305\nPATH=C:\\DOCS\nONTOP=True\nVERIF= 0\n[FILES]\n1=C:\\DOCS\\x.doc,y.doc\n' >"$settings"
  # Its safe file stands, so the start-up has nothing to say of the list.
  printf 'safe' >"$HOME/DOCS/y"$'\xC2\xB7'"doc.SAFE"
  local main x y box
  start_with_main_window 1 279 || return
  drop_for_the_dialog 1 25 28 184 75 || return  # y.doc onto the safe
  wait_for focus_sized 182 75 || fail "1: the password dialog did not take the keyboard"
  type_password abc
  wait_for modal_window || { fail "1: no message box"; end_program "$pid"; return; }
  box=$(modal_window)
  [ "$(stack_place "$box")" -gt "$(stack_place "$main")" ] ||
    fail "1: the message box stands below the main window that it blocks"
  end_program "$pid"
}

# 2: after "Passwords do not Match!" the keyboard is the password box's again.
check_keyboard_back_in_the_password_box() {
  printf 'plain' >"$HOME/DOCS/report.doc"
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 6315\nPATH=C:\\DOCS\n' >"$settings"
  local main x y
  start_with_main_window 2 413 || return
  drop_for_the_dialog 2 200 14 84 75 || return  # report.doc onto the safe
  wait_for focus_sized 182 75 || fail "2: the password dialog did not take the keyboard"
  type_password abc
  type_password abd
  sleep 1
  focus_sized 182 75 && fail "2: no mismatch message took the keyboard"
  xdotool key Return  # the mismatch message
  wait_for focus_sized 182 75 ||
    fail "2: the keyboard is in window $(xdotool getwindowfocus), not in the password dialog"
  end_program "$pid"
}

# 4: a double click on ">" opens the browser once; the second press falls in the slide.
check_presses_during_the_slide_are_dropped() {
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\DOCS\n' >"$settings"
  local main x y
  start_with_main_window 4 179 || return
  xdotool mousemove $((x + 136)) $((y + 166)) click --repeat 2 --delay 80 1
  sleep 3
  [ "$(width_of "$main")" = 413 ] || fail "4: after a double click the window is $(width_of "$main") pixels wide, not 413"
  end_program "$pid"
}

# 8: coming back to the help window from another application is no activation: it stays put,
# even when the program's last window before the other application was the main window.
check_help_window_stays_when_coming_back_from_elsewhere() {
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\DOCS\n' >"$settings"
  local main x y help other
  start_with_main_window 8 179 || return
  click_at $((x + 84)) $((y + 60))  # the safe's menu
  sleep 0.5
  xdotool key Down Return  # WIN CONTEST!: a help page
  wait_for window_sized "$pid" 326 323 || { fail "8: no help window"; end_program "$pid"; return; }
  help=$(window_sized "$pid" 326 323)
  xdotool windowmove --sync "$help" 40 500
  sleep 0.5
  local left top
  left=$(left_of "$help") top=$(top_of "$help")
  # Through the main window to another application, and back to the help window.
  click_at $((x + 10)) $((y + 170))
  sleep 0.7
  xlogo -geometry 200x200+900+100 &
  other=$!
  wait_for xdotool search --onlyvisible --class xlogo
  sleep 0.5
  click_at 1000 200
  sleep 1
  click_at $((left + 100)) $((top + 100))
  sleep 1
  [ "$(left_of "$help"),$(top_of "$help")" = "$left,$top" ] ||
    fail "8: the help window moved from $left,$top to $(left_of "$help"),$(top_of "$help")"
  kill "$other" 2>/dev/null || true
  end_program "$pid"
}

# 11: a lock and an unlock by the keyboard alone, with no mouse event at all.
check_lock_and_unlock_by_keyboard() {
  printf 'plain text\n' >"$HOME/DOCS/report.doc"
  cp "$HOME/DOCS/report.doc" "$work/report.doc"
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 6315\nPATH=C:\\DOCS\nVERIF= 0\nSOUND=False\n' >"$settings"
  local main x y safe="$HOME/DOCS/report"$'\xC2\xB7'"doc.SAFE"
  start_with_main_window 11 413 || return
  wait_for focus_sized 413 179 || fail "11: the main window did not take the keyboard"
  xdotool key Tab Tab Tab Home Return  # past the panel buttons to the file list's first file
  wait_for focus_sized 182 75 || { fail "11: Enter on the file opened no password dialog"; end_program "$pid"; return; }
  type_password abc
  type_password abc
  wait_for bash -c "[ -f '$safe' ] && [ ! -e '$HOME/DOCS/report.doc' ]" ||
    { fail "11: the keyboard's lock made no safe file"; end_program "$pid"; return; }
  # Its record is the lock's last step; keys typed before it are dropped with the hourglass.
  wait_for grep -q 'report.doc' "$settings" || fail "11: the lock made no record"
  wait_for focus_sized 413 179 || fail "11: the keyboard did not come back to the main window"
  # Back to "<", which opens the safe list, then past the safe onto the list's last entry.
  xdotool key shift+Tab shift+Tab space
  wait_for main_window "$pid" 513 || { fail "11: Space on \"<\" opened no safe list"; end_program "$pid"; return; }
  wait_for focus_sized 513 179 || fail "11: the keyboard did not stay with the main window"
  xdotool key shift+Tab shift+Tab End
  # On the entry, Shift+F10 opens the entry's own menu, its way off the list first: here the
  # entry's safe file stands, so the take-off says that its unlock takes it off.
  sleep 0.5
  xdotool key shift+F10
  sleep 0.5
  xdotool key Return
  if wait_for modal_window; then
    xdotool key Return
    wait_for not modal_window || fail "11: the take-off's message stays"
  else
    fail "11: Shift+F10 on a safe-list entry opened no menu of the entry's own"
  fi
  wait_for focus_sized 513 179 || fail "11: the keyboard did not come back to the safe list"
  xdotool key Return
  wait_for focus_sized 182 75 || { fail "11: Enter on the entry opened no password dialog"; end_program "$pid"; return; }
  type_password abc
  wait_for cmp -s "$HOME/DOCS/report.doc" "$work/report.doc" ||
    fail "11: the keyboard's unlock did not bring report.doc back"
  [ -e "$safe" ] && fail "11: the safe file stayed after the unlock"
  # Escape cancels the dialog; Shift+F10 and the Menu key open the safe's menu.
  wait_for not grep -q 'report.doc' "$settings" || fail "11: the unlock kept its record"
  xdotool key Tab Tab Tab Tab Home Return  # from the safe list round to the file list
  wait_for focus_sized 182 75 || fail "11: no dialog for Escape"
  xdotool key Escape
  wait_for not window_sized "$pid" 182 75 ||
    fail "11: Escape did not cancel the password dialog"
  [ -f "$HOME/DOCS/report.doc" ] || fail "11: Escape locked report.doc"
  local keys
  for keys in shift+F10 Menu; do
    xdotool key "$keys"
    sleep 0.5
    xdotool key Down Return  # WIN CONTEST!: a help page
    wait_for window_sized "$pid" 326 323 || fail "11: $keys opened no menu at the safe"
    xdotool key alt+F4  # the help window goes, through the window manager
    wait_for not window_sized "$pid" 326 323 || fail "11: the help window did not close"
  done
  end_program "$pid"
}

# 12: with Always on Top, the help window and a second copy's box stand above the main window.
check_windows_to_read_above_an_always_on_top_window() {
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\DOCS\nONTOP=True\n' >"$settings"
  local main x y help second box
  start_with_main_window 12 179 || return
  click_at $((x + 84)) $((y + 60))
  sleep 0.5
  xdotool key Up Up Right Return  # Help, About
  wait_for window_sized "$pid" 326 323 || { fail "12: no help window"; end_program "$pid"; return; }
  help=$(window_sized "$pid" 326 323)
  [ "$(stack_place "$help")" -gt "$(stack_place "$main")" ] ||
    fail "12: the help window stands below the always-on-top main window"
  "$work/program/brennik" >>"$work/brennik.log" 2>&1 &
  second=$!
  if wait_for visible_windows "$second" && box=$(visible_windows "$second" | head -1) && [ -n "$box" ]; then
    [ "$(stack_place "$box")" -gt "$(stack_place "$main")" ] ||
      fail "12: the second copy's box stands below the first copy's always-on-top window"
    xdotool windowactivate --sync "$box" key Return
    wait_for not kill -0 "$second" || fail "12: the second copy did not end after its box"
  else
    fail "12: the second copy showed no box"
  fi
  end_program "$second"
  end_program "$pid"
}

# Whether a window stands wholly on the screen, its frame included.
whole_on_screen() {
  local extents left top right bottom screen_w screen_h
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"$extents"
  read -r screen_w screen_h < <(xwininfo -root | awk '/  Width:/ {w=$2} /  Height:/ {h=$2} END {print w, h}')
  local x y w h
  x=$(left_of "$1") y=$(top_of "$1") w=$(width_of "$1")
  h=$(xwininfo -id "$1" | awk '/  Height:/ {print $2}')
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] &&
    [ $((x + w + right)) -le "$screen_w" ] && [ $((y + h + bottom)) -le "$screen_h" ]
}

# 13: a place off the screen, or saved at another scale, puts the whole window on the screen.
check_whole_window_on_the_screen() {
  local main x y pos
  for pos in '900000, 900000' '-50000, -50000'; do
    printf '[OPTIONS]\nPOS= %s\nSIZE= 7815\nPATH=C:\\DOCS\n' "$pos" >"$settings"
    start_with_main_window "13 ($pos)" 513 || continue
    wait_for whole_on_screen "$main" ||
      fail "13: from POS=$pos the window stands at $(left_of "$main"),$(top_of "$main"), not wholly on the screen"
    end_program "$pid"
  done
  printf '[OPTIONS]\nPOS= 12000, 13000\nSIZE= 7815\nPATH=C:\\DOCS\n' >"$settings"
  QT_SCALE_FACTOR=2 start_with_main_window "13 (2x)" 1026 358 || return
  wait_for whole_on_screen "$main" ||
    fail "13: at twice the scale the window stands at $(left_of "$main"),$(top_of "$main"), not wholly on the screen"
  end_program "$pid"
  # A first start at twice the scale: the help window covers no part of the main window.
  rm -f "$settings"
  local help
  QT_SCALE_FACTOR=2 start_with_main_window "13 (first start, 2x)" 358 358 || return
  if wait_for window_sized "$pid" 652 646; then
    help=$(window_sized "$pid" 652 646)
    [ $(($(left_of "$help") - $(left_of "$main") - $(width_of "$main"))) -gt 0 ] ||
      fail "13: the first start's help window covers the main window at twice the scale"
  else
    fail "13: no help window at the first start"
  fi
  end_program "$pid"
}

# Starts another program's window at 900,100 that drags the given paths or URIs; its process
# id in source, its output in $work/source.out.
start_drag_source() {
  "$drag_source" 900 100 "$@" >"$work/source.out" 2>>"$work/brennik.log" &
  source=$!
  wait_for xdotool search --onlyvisible --name 'uri drag source'
  sleep 0.5
}

stop_drag_source() { kill "$source" 2>/dev/null; wait "$source" 2>/dev/null || true; }

# 14: a file dropped on the safe from another program is locked in its own folder; several
# files are refused with a message.
check_drop_from_another_program() {
  printf 'from the file manager\n' >"$HOME/DOCS/dropped.txt"
  printf 'another\n' >"$HOME/DOCS/other.txt"
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\\nSOUND=False\n' >"$settings"
  local main x y source box safe="$HOME/DOCS/dropped"$'\xC2\xB7'"txt.SAFE"
  start_with_main_window 14 179 || return
  start_drag_source "$HOME/DOCS/dropped.txt" "$HOME/DOCS/other.txt"
  drag 960 160 $((x + 84)) $((y + 75))
  if wait_for modal_window; then
    box=$(modal_window)
    xdotool windowactivate --sync "$box" key Return
  else
    fail "14: two files dropped gave no message"
  fi
  stop_drag_source
  start_drag_source "$HOME/DOCS/dropped.txt"
  drag 960 160 $((x + 84)) $((y + 75))
  if ! wait_for focus_sized 182 75; then
    fail "14: the drop from another program opened no password dialog"
    stop_drag_source; end_program "$pid"; return
  fi
  type_password abc
  type_password abc
  wait_for bash -c "[ -f '$safe' ] && [ ! -e '$HOME/DOCS/dropped.txt' ]" ||
    fail "14: the dropped file was not locked"
  [ "$(cat "$work/source.out")" = copy ] ||
    fail "14: the drop told its source \"$(cat "$work/source.out")\", not copy"
  stop_drag_source
  end_program "$pid"
}

# 10: Minimize with no window manager leaves the window on the screen; the quit still saves
# its place and width.
check_minimize_without_a_window_manager() {
  stop_wm
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\DOCS\n' >"$settings"
  local main x y
  start_with_main_window 10 179 || return
  click_at $((x + 84)) $((y + 60))
  sleep 0.5
  xdotool key Down Down Down Return  # Minimize
  sleep 0.5
  # What the quit writes must be its own.
  sed -i '/^POS=/d; /^SIZE=/d' "$settings"
  click_at $((x + 84)) $((y + 60))
  sleep 0.5
  xdotool key Up Return  # Exit
  sleep 0.5
  xdotool key Return  # Yes to "Quit Brennik?"
  wait_for bash -c "! kill -0 $pid" || fail "10: the quit did not end the program"
  grep -q '^POS=' "$settings" || fail "10: the quit saved no place"
  grep -q '^SIZE=' "$settings" || fail "10: the quit saved no width"
  end_program "$pid"
}

# 16: by the keyboard alone, no mouse event: Enter and Escape close the help page, its OK has the
# keyboard and Space presses it, also after Tab went round; the desktop icon takes the keyboard and Enter or Space brings
# the main window back; F5 shows a file that appeared; a second start says that Brennik runs
# and brings the first copy's window forward, above another application's.
open_help_by_keyboard() {
  xdotool key shift+F10  # the safe's menu, wherever the keyboard is
  sleep 0.5
  xdotool key Down Return  # WIN CONTEST!: a help page
  wait_for focus_sized 326 323
}
check_keyboard_only_windows() {
  printf 'plain\n' >"$HOME/DOCS/report.doc"
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 6315\nPATH=C:\\DOCS\nSOUND=False\n' >"$settings"
  local main x y key other
  start_with_main_window 16 413 || return
  wait_for focus_sized 413 179 || fail "16: the main window did not take the keyboard"
  for key in Return Escape space "Tab Tab space"; do
    open_help_by_keyboard || { fail "16: no help window took the keyboard"; end_program "$pid"; return; }
    xdotool key $key
    wait_for not window_sized "$pid" 326 323 || fail "16: $key did not close the help window"
    wait_for focus_sized 413 179 || fail "16: the keyboard did not come back after $key"
  done
  for key in Return space; do
    xdotool key shift+F10
    sleep 0.5
    xdotool key Down Down Down Down Down Return  # Desktop Icon
    wait_for not main_window "$pid" 413 || { fail "16: the desktop icon did not come"; break; }
    wait_for focus_sized 32 32 || fail "16: the desktop icon did not take the keyboard"
    xdotool key "$key"
    wait_for main_window "$pid" 413 || fail "16: $key on the desktop icon did not bring the window back"
    wait_for focus_sized 413 179 || fail "16: the keyboard did not come back from the icon"
  done
  printf 'late\n' >"$HOME/DOCS/zz-late.txt"
  xdotool key shift+F10 Escape  # the keyboard on the safe
  sleep 0.5
  xdotool key F5 Tab Tab Tab End Return  # past the panel buttons to the file list's last file
  if wait_for focus_sized 182 75; then
    xdotool key Escape
  else
    fail "16: F5 did not show the file that appeared"
  fi
  wait_for focus_sized 413 179
  xlogo -geometry 200x200+900+100 &
  other=$!
  wait_for xdotool search --onlyvisible --class xlogo
  xdotool windowactivate --sync "$(xdotool search --onlyvisible --class xlogo | head -1)"
  "$work/program/brennik" >>"$work/brennik.log" 2>&1 &
  local second=$!
  wait_for modal_window || fail "16: the second start said nothing"
  xdotool key Return
  wait_for bash -c "! kill -0 $second" || fail "16: the second start did not end"
  wait_for focus_sized 413 179 ||
    fail "16: the second start did not bring the running copy forward ($(xdotool getwindowfocus))"
  kill "$other" 2>/dev/null || true
  rm -f "$HOME/DOCS/zz-late.txt"
  end_program "$pid"
}

# 17: drops from a real file manager (pcmanfm), dragged by the mouse through xdotool: the first
# opens the dialog with the keyboard; a second while it is open is said, and the dialog takes the
# keyboard back from the file manager, so that what is typed then locks the first file.
drag_from_file_manager() {  # from-x from-y to-x to-y
  xdotool mousemove "$1" "$2" sleep 0.3 mousedown 1 sleep 0.3
  local step
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $(($1 + ($3 - $1) * step / 6)) $(($2 + ($4 - $2) * step / 6)) sleep 0.1
  done
  xdotool mousemove $(($3 + 2)) $(($4 + 2)) sleep 0.2 mousemove "$3" "$4" sleep 0.3 mouseup 1
}
check_second_drop_from_a_file_manager() {
  command -v pcmanfm >/dev/null || { echo "SKIPPED 17: no pcmanfm"; return; }
  printf 'a\n' >"$HOME/DOCS/alpha.txt"
  printf 'b\n' >"$HOME/DOCS/beta.txt"
  mkdir -p "$XDG_CONFIG_HOME/pcmanfm/default"
  printf '[ui]\nview_mode=list\nshow_statusbar=0\nwin_width=500\nwin_height=400\n' \
    >"$XDG_CONFIG_HOME/pcmanfm/default/pcmanfm.conf"
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\DOCS\nSOUND=False\n' >"$settings"
  local main x y fm w fx fy
  start_with_main_window 17 179 || return
  pcmanfm --no-desktop "$HOME/DOCS" >"$work/pcmanfm.log" 2>&1 &
  fm=$!
  if ! wait_for xdotool search --onlyvisible --class pcmanfm; then
    fail "17: pcmanfm showed no window: $(cat "$work/pcmanfm.log")"
    end_program "$pid"
    return
  fi
  w=$(xdotool search --onlyvisible --class pcmanfm | head -1)
  xdotool windowmove --sync "$w" 600 100
  sleep 1
  fx=$(left_of "$w") fy=$(top_of "$w")
  # In its list view the files stand in rows from the top: alpha.txt, then beta.txt.
  drag_from_file_manager $((fx + 210)) $((fy + 105)) $((x + 84)) $((y + 60))
  wait_for focus_sized 182 75 || fail "17: the first drop opened no dialog with the keyboard"
  # Above the dialog, which stands over the safe's middle.
  drag_from_file_manager $((fx + 210)) $((fy + 133)) $((x + 84)) $((y + 25))
  wait_for modal_window || fail "17: the second drop was not said"
  xdotool key Return
  wait_for focus_sized 182 75 ||
    fail "17: the dialog did not take the keyboard back ($(xdotool getwindowfocus getwindowname))"
  type_password abc
  type_password abc
  wait_for test -f "$HOME/DOCS/alpha"$'\xC2\xB7'"txt.SAFE" ||
    fail "17: what was typed did not lock the first file"
  [ -f "$HOME/DOCS/beta.txt" ] || fail "17: the second file went"
  kill "$fm" 2>/dev/null || true
  rm -f "$HOME/DOCS/alpha"* "$HOME/DOCS/beta.txt"
  end_program "$pid"
}

# 18: the file manager opens safe files with Brennik, as the package's desktop entry and type
# make it: a double-click on a safe file the list holds asks for its password and restores it;
# one the list does not know is put on the list after a question, handed to the running copy;
# "Open" on a plain file (gio open, where Brennik is its default) locks it.
# 18: a file handed over while a message of the running copy is open waits for its answer, and
# then its password dialog has the keyboard: by keys alone the file is locked.
check_hand_over_while_a_message_is_open() {
  mkdir -p "$HOME/Drop"
  printf 'handed\n' >"$HOME/Drop/d.txt"
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\DOCS\nSOUND=False\n' >"$settings"
  local main x y
  start_with_main_window 18 179 || return
  "$work/program/brennik" "$HOME/Drop" >>"$work/brennik.log" 2>&1
  wait_for modal_window || { fail "18: a folder handed over said nothing"; end_program "$pid"; return; }
  "$work/program/brennik" "$HOME/Drop/d.txt" >>"$work/brennik.log" 2>&1
  sleep 0.5
  window_sized "$pid" 182 75 >/dev/null && fail "18: the dialog opened behind the message"
  xdotool key Return
  wait_for focus_sized 182 75 || { fail "18: the dialog for the waiting file lacks the keyboard"; end_program "$pid"; return; }
  type_password abc
  type_password abc
  wait_for test -f "$HOME/Drop/d"$'\xC2\xB7'"txt.SAFE" || fail "18: the keys typed did not lock d.txt"
  end_program "$pid"
}

check_file_manager_opens_with_brennik() {
  command -v pcmanfm >/dev/null || { echo "SKIPPED 18: no pcmanfm"; return; }
  local assets data fm w fx fy dot=$'\xC2\xB7'
  assets=$(cd "$(dirname "$0")/../../assets" && pwd)
  data="$work/data"
  mkdir -p "$data/applications" "$data/mime/packages" "$XDG_CONFIG_HOME/pcmanfm/default"
  sed "s|^Exec=brennik|Exec=$work/program/brennik|" "$assets/brennik.desktop" >"$data/applications/brennik.desktop"
  cp "$assets/brennik-safe.xml" "$data/mime/packages/brennik.xml"
  update-mime-database "$data/mime" >/dev/null 2>&1
  printf '[Default Applications]\napplication/x-brennik-safe=brennik.desktop\ntext/plain=brennik.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"
  printf '[ui]\nview_mode=list\nshow_statusbar=0\nwin_width=500\nwin_height=400\n' \
    >"$XDG_CONFIG_HOME/pcmanfm/default/pcmanfm.conf"
  rm -rf "$HOME/DOCS"
  mkdir -p "$HOME/DOCS"
  # Two safe files as a lock makes them (the typed password is abc): one on the list, one not.
  printf 'the report\n' >"$HOME/DOCS/report.doc"
  printf 'the other\n' >"$HOME/DOCS/other.txt"
  cp "$HOME/DOCS/report.doc" "$HOME/DOCS/other.txt" "$work/"
  for stem in report:doc other:txt; do
    local base=${stem%:*} extension=${stem#*:}
    printf %s 'abcwR8&' | "$work/program/pkzip25" -add -PASSWORD-FD=0 \
      "C:\\DOCS\\$base$dot$extension" "C:\\DOCS\\$base.$extension" >/dev/null
    mv "$HOME/DOCS/$base$dot$extension.ZIP" "$HOME/DOCS/$base$dot$extension.SAFE"
    rm "$HOME/DOCS/$base.$extension"
  done
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\DOCS\nSOUND=False\n[FILES]\n1=C:\\DOCS\\report.doc,report.doc\n' >"$settings"
  XDG_DATA_HOME="$data" pcmanfm --no-desktop "$HOME/DOCS" >"$work/pcmanfm.log" 2>&1 &
  fm=$!
  wait_for xdotool search --onlyvisible --class pcmanfm || { fail "18: pcmanfm showed no window"; return; }
  w=$(xdotool search --onlyvisible --class pcmanfm | head -1)
  xdotool windowmove --sync "$w" 600 100
  sleep 1
  fx=$(left_of "$w") fy=$(top_of "$w")
  # In its list view by name: other·txt.SAFE, then report·doc.SAFE.
  xdotool mousemove $((fx + 210)) $((fy + 133)) click --repeat 2 --delay 80 1
  if wait_for focus_sized 182 75; then
    type_password abc
    wait_for cmp -s "$HOME/DOCS/report.doc" "$work/report.doc" ||
      fail "18: the double-click's unlock did not restore report.doc"
    # The unlock is over when its record is gone: a file handed over before is refused.
    wait_for not grep -q 'report.doc' "$settings" || fail "18: the unlock kept its record"
  else
    fail "18: a double-click on a listed safe file opened no password dialog"
  fi
  pid=$(pgrep -o -f "^$work/program/brennik" || true)
  xdotool mousemove $((fx + 210)) $((fy + 105)) click --repeat 2 --delay 80 1
  if wait_for modal_window; then
    xdotool key Return  # Yes: put it on the list
    wait_for focus_sized 182 75 || fail "18: no password dialog after the question"
    type_password abc
    wait_for cmp -s "$HOME/DOCS/other.txt" "$work/other.txt" ||
      fail "18: the unknown safe file was not restored"
    wait_for not grep -q 'other.txt' "$settings" || fail "18: the record it was given stays"
  else
    fail "18: a safe file the list does not know was not asked about"
  fi
  printf 'plain\n' >"$HOME/DOCS/plain.txt"
  XDG_DATA_HOME="$data" gio open "$HOME/DOCS/plain.txt" >/dev/null 2>&1 &
  if wait_for focus_sized 182 75; then
    type_password abc
    type_password abc
    wait_for test -f "$HOME/DOCS/plain${dot}txt.SAFE" || fail "18: Open on a plain file did not lock it"
    wait_for grep -q 'plain.txt' "$settings" || fail "18: the lock made no record"
  else
    fail "18: Open on a plain file opened no password dialog"
  fi
  [ "$(pgrep -c -f "^$work/program/brennik")" -eq 1 ] || fail "18: more than one copy runs"
  kill "$fm" 2>/dev/null || true
  [ -n "$pid" ] && end_program "$pid"
  rm -rf "$HOME/DOCS"
  mkdir -p "$HOME/DOCS"
}

start_wm || { echo "FAILED: openbox did not start"; exit 1; }
check_file_manager_opens_with_brennik
check_hand_over_while_a_message_is_open
check_second_drop_from_a_file_manager
check_keyboard_only_windows
check_box_above_an_always_on_top_window
check_keyboard_back_in_the_password_box
check_presses_during_the_slide_are_dropped
check_help_window_stays_when_coming_back_from_elsewhere
check_lock_and_unlock_by_keyboard
check_windows_to_read_above_an_always_on_top_window
check_whole_window_on_the_screen
check_drop_from_another_program
check_minimize_without_a_window_manager
[ "$failures" -eq 0 ] || exit 1
echo "opening from a file manager, a second drop from a file manager, keyboard-only help, icon, F5 and second start, stacking, keyboard, slide, help window, keyboard-only lock and unlock, windows on screen, drops from another program, and minimize under a window manager: fine"
