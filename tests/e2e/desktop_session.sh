# What the suites that drive the real program on a virtual display share: waits, the window
# manager, a process's windows and the one that has the keyboard, typing, and the program's end.
# The script that sources it defines work (its own folder) and fail (which counts a failure).
wm_pid=""
wait_for() {  # up to 30 s: a busy machine beside other X sessions starts a program slowly
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
start_wm() {
  openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for xprop -root _NET_SUPPORTING_WM_CHECK || return 1
  # The check window comes before openbox manages new windows.
  sleep 1
  kill -0 "$wm_pid" 2>/dev/null || { echo "openbox ended: $(cat "$work/openbox.log")"; return 1; }
}
stop_wm() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null || true
  wm_pid=""
}
# The process's windows: those the window manager manages, or without one every visible window.
visible_windows() {
  if xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -q '#'; then
    local w
    for w in $(stacking); do
      xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" && echo "$w"
    done
  else
    xdotool search --onlyvisible --pid "$1" '' 2>/dev/null || true
  fi
}
# A visible window of the process whose client area is width x height pixels.
window_sized() {  # pid width height
  local w
  for w in $(visible_windows "$1"); do
    xwininfo -id "$w" 2>/dev/null | grep -q "Width: $2\$" || continue
    xwininfo -id "$w" | grep -q "Height: $3\$" && { echo "$w"; return 0; }
  done
  return 1
}
not() { ! "$@"; }
# Types a password into the window that has the keyboard and presses Enter.
type_password() { xdotool type --delay 30 "$1"; xdotool key Return; }
# Whether the window that has the keyboard has a client area of width x height pixels.
focus_sized() {
  local w
  w=$(xdotool getwindowfocus) || return 1
  xwininfo -id "$w" | grep -q "Width: $1\$" && xwininfo -id "$w" | grep -q "Height: $2\$"
}
# Windows from bottom to top, as the window manager stacks them, in decimal.
stacking() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
    printf '%d\n' "$id"
  done
}
# The managed window that the window manager shows as modal: a message box.
modal_window() {
  local w
  for w in $(stacking); do
    xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL && { echo "$w"; return 0; }
  done
  return 1
}
# Ends the program as the session's end does; a program that does not end fails the check.
end_program() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then
    fail "the program did not end at SIGTERM"
    kill -9 "$1" 2>/dev/null || true
  fi
  wait "$1" 2>/dev/null || true
}
