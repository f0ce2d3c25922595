#!/usr/bin/env bash
# What a lock leaves of the locked file, read as an undelete tool reads a lost laptop's disk: on
# an image of each file system users keep files on, a file of marked lines is locked through the
# real program under a window manager, the image is unmounted, and its raw bytes are searched for
# the marks. Where the disk overwrites in place none may be left; where it copies on write the
# program must say so. The file manager's thumbnail of the file goes with it.
#   locked_file_traces_test.sh <program folder>   (as root, to mount; under xvfb-run)
set -euo pipefail
program=$(cd "$1" && pwd)
skip=77

[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: mounting images needs root"; exit $skip; }
[ -n "${DISPLAY:-}" ] && command -v openbox >/dev/null ||
  { echo "SKIPPED: no display or no openbox"; exit $skip; }

work=$(mktemp -d /tmp/brennik-traces.XXXXXX)
. "$(dirname "$0")/loop_images.sh"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/brennik" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dot=$'\xC2\xB7'
settings="$XDG_CONFIG_HOME/brennik/Brennik.ini"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/desktop_session.sh"

marks=60000
make_marked_file() {
  python3 -c 'import sys
for i in range(60000): print(f"brennik trace mark {i:06d} of a file that is locked, line by line")' >"$1"
}
marks_in() { { grep -a -o 'brennik trace mark [0-9]\{6\}' "$1" || true; } | sort -u | wc -l; }
# The name of a file's thumbnail, as the desktop's own library spells its URI.
thumbnail_of() {
  /usr/bin/python3 -c 'import hashlib, sys
from gi.repository import Gio
print(hashlib.md5(Gio.File.new_for_path(sys.argv[1]).get_uri().encode()).hexdigest() + ".png")' "$1"
}
all_marks_in() { sync; [ "$(marks_in "$1")" -eq $marks ]; }
takes_lock_names() { touch "$1/.n${dot}é" 2>/dev/null && rm -f "$1/.n${dot}é"; }

# The real program, started with the file as "Open with" starts it: the password typed twice.
lock_by_hand() {  # path
  QT_QPA_PLATFORM=xcb "$work/program/brennik" "$1" >>"$work/brennik.log" 2>&1 &
  wait_for focus_sized 182 75 || { fail "$fs: no password dialog to lock $1"; return 1; }
  type_password abc
  type_password abc
}

# Locks a marked file on the file system, then reads the unmounted image for its marks.
check_traces() {  # name type
  local fs=$1 type=$2 dir="$HOME/$1" name="Trip notes.txt" pid found said=""
  mount_image "$fs" "$type" 320M || { echo "SKIPPED $fs: nothing mounts it here"; return; }
  echo "$fs through $driver"
  if ! takes_lock_names "$dir"; then
    echo "  $fs: takes no name a lock gives, so nothing can be locked there"
    unmount_image "$fs"
    return
  fi
  make_marked_file "$dir/$name"
  # On the disk before the lock, as a file kept for a while is. A busy machine's loop device may
  # take a while to pass the last of them on.
  wait_for all_marks_in "$work/$fs.img" || { fail "$fs: the marks never reached the image"; return; }
  local picture
  picture=$(thumbnail_of "$dir/$name")
  mkdir -p "$XDG_CACHE_HOME/thumbnails/normal" "$XDG_CACHE_HOME/thumbnails/fail/pcmanfm"
  printf 'a picture of the notes' >"$XDG_CACHE_HOME/thumbnails/normal/$picture"
  printf 'could not draw it' >"$XDG_CACHE_HOME/thumbnails/fail/pcmanfm/$picture"
  printf 'another file' >"$XDG_CACHE_HOME/thumbnails/normal/0123456789abcdef0123456789abcdef.png"

  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=C:\\%s\nSOUND=False\n[FILES]\n' "$fs" >"$settings"
  lock_by_hand "$dir/$name" || return
  pid=$(pgrep -o -f "^$work/program/brennik" || true)
  wait_for test -f "$dir/Trip notes${dot}txt.SAFE" || fail "$fs: the lock made no safe file"
  wait_for grep -q 'Trip notes.txt' "$settings" || fail "$fs: the lock made no record"
  wait_for not test -e "$dir/$name" || fail "$fs: the lock left the plain file"
  # Where the disk copies on write a message must come; elsewhere none may.
  if [ "$type" = btrfs ]; then wait_for modal_window || true; else sleep 1; fi
  if modal_window >/dev/null; then
    said=yes
    xdotool key Return
    wait_for not modal_window || fail "$fs: the message after the lock stays"
  fi
  [ -z "$(find "$dir" -maxdepth 1 -name '.*' ! -name .)" ] ||
    fail "$fs: the lock left $(find "$dir" -maxdepth 1 -name '.*' ! -name . -printf '%f ')"
  [ ! -e "$XDG_CACHE_HOME/thumbnails/normal/$picture" ] && [ ! -e "$XDG_CACHE_HOME/thumbnails/fail/pcmanfm/$picture" ] ||
    fail "$fs: the file's thumbnails outlived the lock"
  [ -e "$XDG_CACHE_HOME/thumbnails/normal/0123456789abcdef0123456789abcdef.png" ] ||
    fail "$fs: another file's thumbnail went too"
  # A file whose blocks a copy shares (a reflink) cannot be overwritten without the copy, nor
  # its blocks reached otherwise: the lock says so.
  if [ "$type" != btrfs ] && printf 'shared' >"$dir/Shared.txt" &&
    cp --reflink=always "$dir/Shared.txt" "$dir/Shared copy.txt" 2>/dev/null; then
    lock_by_hand "$dir/Shared.txt" || return
    wait_for test -f "$dir/Shared${dot}txt.SAFE" || fail "$fs: the lock of a shared file made no safe file"
    if wait_for modal_window; then
      xdotool key Return
      wait_for not modal_window || fail "$fs: the message after the lock of a shared file stays"
    else
      fail "$fs: the lock of a file whose blocks a copy shares did not say that they stay"
    fi
    [ "$(cat "$dir/Shared copy.txt")" = shared ] || fail "$fs: the lock changed the file's copy"
    echo "  $fs: a file whose blocks a copy shares was locked, and the lock said they stay"
  fi
  [ -n "$pid" ] && end_program "$pid"
  unmount_image "$fs" || { fail "$fs: the image could not be unmounted"; return; }

  found=$(marks_in "$work/$fs.img")
  if [ "$type" = btrfs ]; then
    # Copy on write: the old blocks are beyond any overwrite, and the lock must have said so.
    echo "  $fs: $found of $marks marks are still in the image (copy on write)"
    [ -n "$said" ] || fail "$fs: the lock did not say that the old bytes stay"
  else
    echo "  $fs: $found of $marks marks are in the image after the lock"
    [ "$found" -eq 0 ] || fail "$fs: $found of $marks marks of the locked file are still in the image"
    [ -z "$said" ] || fail "$fs: the lock said something where it overwrote in place"
  fi
  rm -f "$work/$fs.img"
}

cp -r "$program" "$work/program"
start_wm || { echo "openbox did not start"; exit 1; }
for spec in "ext4 ext4" "xfs xfs" "btrfs btrfs" "FAT32 vfat" "exFAT exfat" "NTFS ntfs"; do
  read -r fs type <<<"$spec"
  check_traces "$fs" "$type"
done
stop_wm
[ "$failures" -eq 0 ] || exit 1
echo "locked files leave no marks where the disk overwrites in place"
