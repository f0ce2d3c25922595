#!/usr/bin/env bash
# Locks and unlocks on the file systems users keep files on: FAT32 and exFAT (USB sticks), NTFS,
# btrfs, xfs and ext4, each an image mounted through the kernel's driver where the kernel has one
# and else the distribution's FUSE driver. On each, the archiver adds and extracts as a lock and an
# unlock do; then a full disk, runs killed halfway and run again, and where names are one without
# regard to case, the real program's refusals. On FAT32 also the files at its largest size, and
# a lock and an unlock through the real program under a window manager.
#   file_systems_test.sh <program folder>       (as root, to mount; under xvfb-run for the GUI)
set -euo pipefail
program=$(cd "$1" && pwd)
skip=77

[ "$(id -u)" -eq 0 ] || { echo "SKIPPED: mounting images needs root"; exit $skip; }
for tool in mkfs.vfat mkfs.exfat mkfs.ntfs mkfs.btrfs mkfs.xfs losetup; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool (scripts/install-deps.sh)"; exit $skip; }
done

work=$(mktemp -d /tmp/brennik-fs.XXXXXX)
. "$(dirname "$0")/loop_images.sh"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
archiver="$program/pkzip25"
password='secretwR8&'
dot=$'\xC2\xB7'
limit=()  # what the archiver runs under: a file-size limit, where one stands for FAT32's own
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/desktop_session.sh"

# The Windows path of a path under the home folder, which is drive C:.
win() { local rel=${1#"$HOME"}; echo "C:${rel//\//\\}"; }
# Runs the archiver in folder as the program starts it; its exit code is the function's.
archive_in() {  # folder verb archive [file]
  local folder=$1 verb=$2
  shift 2
  (cd "$folder" && printf %s "$password" |
    "${limit[@]}" "$archiver" "$verb" -PASSWORD-FD=0 "$@" 2>>"$work/archiver.log")
}
# A lock as the program makes it: the add, the archive given its safe name, the plain file gone.
lock_as_program() {  # folder name
  local folder=$1 name=$2 base=${2%.*} ext=${2##*.}
  archive_in "$folder" -add "$(win "$folder")\\$base$dot$ext" "$(win "$folder")\\$name" || return
  mv "$folder/$base$dot$ext.ZIP" "$folder/$base$dot$ext.SAFE" && rm "$folder/$name"
}
# An unlock as the program makes it: the safe file under its archive name, the extract in its
# folder, the archive gone.
unlock_as_program() {  # folder name
  local folder=$1 name=$2 base=${2%.*} ext=${2##*.}
  mv "$folder/$base$dot$ext.SAFE" "$folder/$base.ZIP"
  archive_in "$folder" -extract "$(win "$folder")\\$base.ZIP" || return
  rm "$folder/$base.ZIP"
}
hidden_names() { find "$1" -maxdepth 1 -name '.*' ! -name . -printf '%f\n'; }
# How far an archiver's run has come, from its window entry: "done total". A killed run's entry
# stays until the program next looks, so the entry is the run's own.
progress() {  # pid
  local entry
  for entry in "$XDG_RUNTIME_DIR/brennik/windows/$1"-*.window; do
    [ -f "$entry" ] && sed -n 2p "$entry"
  done
}
halfway() {  # pid
  local done total
  read -r done total < <(progress "$1"; echo) && [ "${done:-0}" -gt 0 ] && [ "$done" -lt "$total" ]
}
# Kills the run once it has come part of the way; false when it ended or never came that far.
kill_halfway() {  # pid
  for _ in $(seq 3000); do
    if halfway "$1"; then
      [ "$(cat "/proc/$1/comm" 2>/dev/null)" = pkzip25 ] || fail "the run to kill, $1, is no archiver"
      kill -9 "$1"
      wait "$1" 2>/dev/null
      return 0
    fi
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}
random_file() { head -c "$2" /dev/urandom >"$1"; }

# What the mounted file system keeps, tried rather than assumed from its name.
keeps_modes() { touch "$1/.m" && chmod 640 "$1/.m" 2>/dev/null && [ "$(stat -c %a "$1/.m")" = 640 ]; }
ignores_case() { touch "$1/.casetest" && [ -e "$1/.CASETEST" ]; }
has_anonymous_files() {
  python3 -c 'import os,sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_RDWR, 0o600))' "$1" 2>/dev/null
}
keeps_links() { ln -s x "$1/.l" 2>/dev/null; }
# Whether it takes the names a lock gives, with a middle dot (fusefat takes ASCII alone).
takes_lock_names() { touch "$1/.n${dot}é" 2>/dev/null; }
facts_of() {
  local dir=$1 facts=""
  keeps_modes "$dir" && facts+="modes " || facts+="no-modes "
  ignores_case "$dir" && facts+="ignores-case " || facts+="case "
  has_anonymous_files "$dir" && facts+="anonymous-files " || facts+="no-anonymous-files "
  keeps_links "$dir" && facts+="links " || facts+="no-links "
  takes_lock_names "$dir" && facts+="lock-names" || facts+="ascii-names"
  rm -f "$dir/.m" "$dir/.casetest" "$dir/.l" "$dir/.n${dot}é"
  echo "$facts"
}

# The add and the extract as a lock and an unlock do them: bytes, the time as the file system
# held it, the mode where modes are kept; names with a middle dot, accents and blanks.
check_round_trips() {  # name dir facts
  local fs=$1 dir=$2 facts=$3 name
  mkdir -p "$work/originals/$fs"
  random_file "$dir/Résumé 2026.doc" 3500000
  seq 1 200000 >"$dir/naïve${dot}notes.txt"
  : >"$dir/empty.dat"
  # Zeros at the end come back as a hole where the file system makes them, else written.
  { head -c 100000 /dev/urandom; head -c 3000000 /dev/zero; } >"$dir/disk.img"
  for name in "Résumé 2026.doc" "naïve${dot}notes.txt" "empty.dat" "disk.img"; do
    touch -d '2021-06-15 10:20:31' "$dir/$name"
    [[ $facts == modes* ]] && chmod 640 "$dir/$name"
    cp -p "$dir/$name" "$work/originals/$fs/"
    local held mode
    held=$(stat -c %Y "$dir/$name") mode=$(stat -c %a "$dir/$name")
    local base=${name%.*} ext=${name##*.}
    if ! lock_as_program "$dir" "$name"; then
      fail "$fs: the add of $name failed: $(tail -n 1 "$work/archiver.log")"
      continue
    fi
    if [[ $facts == modes* ]] && [ "$(stat -c %a "$dir/$base$dot$ext.SAFE")" != 600 ]; then
      fail "$fs: the safe file of $name is $(stat -c %a "$dir/$base$dot$ext.SAFE"), not 600"
    fi
    if ! unlock_as_program "$dir" "$name"; then
      fail "$fs: the extract of $name failed: $(tail -n 1 "$work/archiver.log")"
      continue
    fi
    cmp -s "$dir/$name" "$work/originals/$fs/$name" || fail "$fs: $name came back changed"
    [ "$(stat -c %Y "$dir/$name")" = "$held" ] ||
      fail "$fs: $name came back with the time $(stat -c %y "$dir/$name"), not $(date -d "@$held")"
    if [[ $facts == modes* ]] && [ "$(stat -c %a "$dir/$name")" != "$mode" ]; then
      fail "$fs: $name came back with mode $(stat -c %a "$dir/$name"), not $mode"
    fi
  done
  [ -z "$(hidden_names "$dir")" ] || fail "$fs: left behind: $(hidden_names "$dir")"
}

# How many holes a file has before its end.
holes_in() {
  python3 - "$1" <<'PY'
import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
end, at, holes = os.lseek(fd, 0, os.SEEK_END), 0, 0
while at < end:
    hole = os.lseek(fd, at, os.SEEK_HOLE)
    if hole >= end:
        break
    holes += 1
    try:
        at = os.lseek(fd, hole, os.SEEK_DATA)
    except OSError:
        break
print(holes)
PY
}

# A sparse image comes back as sparse as cp --sparse=always makes it: no more blocks allocated
# than cp's copy has, but one for each hole. Its data: 64 KiB at the start of each MiB, then
# single blocks a few blocks apart.
check_holes_as_cp_makes_them() {  # name dir
  local fs=$1 dir=$2 i block
  block=$(stat -f -c %S "$dir")
  rm -f "$dir/sparse.img"
  truncate -s 24M "$dir/sparse.img"
  for i in $(seq 0 15); do
    dd if=/dev/urandom of="$dir/sparse.img" bs=64K count=1 seek=$((i * 16)) conv=notrunc status=none
  done
  for i in $(seq 0 40); do
    dd if=/dev/urandom of="$dir/sparse.img" bs=4K count=1 seek=$((4096 + i * 37)) conv=notrunc status=none
  done
  cp "$dir/sparse.img" "$work/sparse.orig"
  cp --sparse=always "$dir/sparse.img" "$dir/sparse.cp"
  sync
  local copied holes
  copied=$(($(stat -c '%b * %B' "$dir/sparse.cp"))) holes=$(holes_in "$dir/sparse.cp")
  rm "$dir/sparse.cp"
  if ! lock_as_program "$dir" sparse.img || ! unlock_as_program "$dir" sparse.img; then
    fail "$fs: the round trip of sparse.img failed: $(tail -n 1 "$work/archiver.log")"
    return
  fi
  sync
  local restored
  restored=$(($(stat -c '%b * %B' "$dir/sparse.img")))
  cmp -s "$dir/sparse.img" "$work/sparse.orig" || fail "$fs: sparse.img came back changed"
  [ "$restored" -le $((copied + holes * block)) ] ||
    fail "$fs: sparse.img came back with $restored bytes allocated; cp's copy has $copied, $holes holes"
  echo "  $fs: sparse.img came back with $((restored >> 10)) KiB allocated; cp --sparse=always's copy has $((copied >> 10)) KiB"
  rm -f "$dir/sparse.img" "$work/sparse.orig"
}

# Fills the file system to its last byte.
fill() {
  fallocate -l "$(($(df --output=avail -B1 "$1" | tail -1) - 65536))" "$1/filler" 2>/dev/null ||
    dd if=/dev/zero of="$1/filler" bs=1M 2>/dev/null || true
  dd if=/dev/zero of="$1/filler2" bs=4k 2>/dev/null || true
}

# A full disk: the add fails as such and leaves the plain file and nothing else; so does the
# extract, which leaves the archive.
check_full_disk() {  # name dir
  local fs=$1 dir=$2 base=report ext=doc code
  random_file "$dir/$base.$ext" 4000000
  cp "$dir/$base.$ext" "$work/report.$fs"
  random_file "$dir/kept.doc" 4000000
  cp "$dir/kept.doc" "$work/kept.$fs"
  lock_as_program "$dir" kept.doc || { fail "$fs: could not lock before the disk was full"; return; }
  fill "$dir"
  code=0
  archive_in "$dir" -add "$(win "$dir")\\$base$dot$ext" "$(win "$dir")\\$base.$ext" || code=$?
  [ "$code" -eq 6 ] || fail "$fs: the add on a full disk ended with $code, not 6 (the disk is full)"
  cmp -s "$dir/$base.$ext" "$work/report.$fs" || fail "$fs: the full disk changed the plain file"
  [ ! -e "$dir/$base$dot$ext.ZIP" ] || fail "$fs: the full disk left an archive"
  mv "$dir/kept${dot}doc.SAFE" "$dir/kept.ZIP"
  code=0
  archive_in "$dir" -extract "$(win "$dir")\\kept.ZIP" || code=$?
  [ "$code" -eq 6 ] || fail "$fs: the extract on a full disk ended with $code, not 6"
  [ ! -e "$dir/kept.doc" ] || fail "$fs: the full disk left a part of kept.doc"
  [ -z "$(hidden_names "$dir")" ] || fail "$fs: the full disk left $(hidden_names "$dir")"
  rm -f "$dir/filler" "$dir/filler2"
  archive_in "$dir" -extract "$(win "$dir")\\kept.ZIP" || fail "$fs: no extract once space was free"
  cmp -s "$dir/kept.doc" "$work/kept.$fs" || fail "$fs: kept.doc came back changed"
  rm -f "$dir/kept.ZIP" "$dir/kept.doc" "$dir/$base.$ext"
}

# A run killed halfway leaves no archive and no plain file under a name; its hidden temporary,
# where the file system has no anonymous files, goes with the next run, and holds plain text
# only until then.
check_killed_runs() {  # name dir
  local fs=$1 dir=$2
  random_file "$dir/big.doc" 300000000
  cp "$dir/big.doc" "$work/big.$fs"
  # The archiver takes the subshell's place, so that the kill reaches it and not a shell that
  # would leave it running.
  (cd "$dir" && exec "$archiver" -add -PASSWORD-FD=0 "$(win "$dir")\\big${dot}doc" "$(win "$dir")\\big.doc" \
    2>/dev/null < <(printf %s "$password")) &
  kill_halfway $! || fail "$fs: the add ended before it could be killed halfway"
  [ ! -e "$dir/big${dot}doc.ZIP" ] || fail "$fs: a killed add left an archive under its name"
  cmp -s "$dir/big.doc" "$work/big.$fs" || fail "$fs: a killed add changed the plain file"
  echo "  $fs: a killed add left: $(hidden_names "$dir" | tr '\n' ' ')"
  lock_as_program "$dir" big.doc || { fail "$fs: the add after a killed one failed"; return; }
  [ -z "$(hidden_names "$dir")" ] || fail "$fs: the add after a killed one left $(hidden_names "$dir")"

  mv "$dir/big${dot}doc.SAFE" "$dir/big.ZIP"
  (cd "$dir" && exec "$archiver" -extract -PASSWORD-FD=0 "$(win "$dir")\\big.ZIP" 2>/dev/null \
    < <(printf %s "$password")) &
  kill_halfway $! || fail "$fs: the extract ended before it could be killed halfway"
  [ ! -e "$dir/big.doc" ] || fail "$fs: a killed extract left a file under its name"
  echo "  $fs: a killed extract left: $(hidden_names "$dir" | tr '\n' ' ')"
  archive_in "$dir" -extract "$(win "$dir")\\big.ZIP" || fail "$fs: the extract after a killed one failed"
  cmp -s "$dir/big.doc" "$work/big.$fs" || fail "$fs: big.doc came back changed"
  [ -z "$(hidden_names "$dir")" ] ||
    fail "$fs: the extract after a killed one left $(hidden_names "$dir")"
  rm -f "$dir/big.ZIP" "$dir/big.doc" "$work/big.$fs"
}

# A file system that takes no name a lock gives: the lock ends as refused there (7, no right to
# write), not as an archive that failed its check, and keeps the plain file, and leaves nothing.
check_lock_names_refused() {  # name dir
  local fs=$1 dir=$2 code=0
  random_file "$dir/report.doc" 100000
  cp "$dir/report.doc" "$work/report.$fs"
  archive_in "$dir" -add "$(win "$dir")\\report${dot}doc" "$(win "$dir")\\report.doc" || code=$?
  [ "$code" -eq 7 ] || fail "$fs: the add ended with $code, not 7: $(tail -n 1 "$work/archiver.log")"
  cmp -s "$dir/report.doc" "$work/report.$fs" || fail "$fs: the refused lock changed the plain file"
  [ "$(ls -A "$dir")" = report.doc ] || fail "$fs: the refused lock left $(ls -A "$dir")"
  echo "  $fs: a lock ends with $code ($(tail -n 1 "$work/archiver.log")); the plain file stays"
  rm -f "$dir/report.doc"
}

# Where the names a lock gives are refused, the archiver still adds and extracts under ASCII names
# as its other callers give them: files of many pieces, stored and deflated, come back whole.
check_ascii_round_trip() {  # name dir
  local fs=$1 dir=$2 name
  random_file "$dir/random.bin" 6000000
  seq 1 900000 >"$dir/counts.txt"
  for name in random.bin counts.txt; do
    # An even second, which FAT keeps.
    touch -d '2021-06-15 10:20:30' "$dir/$name"
    cp -p "$dir/$name" "$work/$name.$fs"
    archive_in "$dir" -add "$(win "$dir")\\${name%.*}" "$(win "$dir")\\$name" ||
      { fail "$fs: the add of $name under an ASCII name failed: $(tail -n 1 "$work/archiver.log")"; continue; }
    rm "$dir/$name"
    archive_in "$dir" -extract "$(win "$dir")\\${name%.*}.ZIP" ||
      { fail "$fs: the extract of $name failed: $(tail -n 1 "$work/archiver.log")"; continue; }
    cmp -s "$dir/$name" "$work/$name.$fs" || fail "$fs: $name came back changed"
    [ "$(stat -c %Y "$dir/$name")" = "$(stat -c %Y "$work/$name.$fs")" ] ||
      fail "$fs: $name came back with the time $(stat -c %y "$dir/$name")"
    rm -f "$dir/$name" "$dir/${name%.*}.ZIP" "$work/$name.$fs"
  done
  [ -z "$(ls -A "$dir")" ] || fail "$fs: the ASCII round trips left $(ls -A "$dir")"
  echo "  $fs: random.bin and counts.txt came back through ASCII names"
}

# A full disk under ASCII names, where the names a lock gives are refused: the add and the
# extract end as a full disk (6), whatever the driver answers (fusefat says EPERM), and leave
# nothing.
check_full_disk_ascii() {  # name dir
  local fs=$1 dir=$2 code
  random_file "$dir/kept.doc" 4000000
  cp "$dir/kept.doc" "$work/kept.$fs"
  archive_in "$dir" -add "$(win "$dir")\\kept" "$(win "$dir")\\kept.doc" ||
    { fail "$fs: could not add before the disk was full"; return; }
  rm "$dir/kept.doc"
  random_file "$dir/report.doc" 4000000
  fill "$dir"
  code=0
  archive_in "$dir" -add "$(win "$dir")\\report" "$(win "$dir")\\report.doc" || code=$?
  [ "$code" -eq 6 ] || fail "$fs: the add on a full disk ended with $code, not 6: $(tail -n 1 "$work/archiver.log")"
  code=0
  archive_in "$dir" -extract "$(win "$dir")\\kept.ZIP" || code=$?
  [ "$code" -eq 6 ] || fail "$fs: the extract on a full disk ended with $code, not 6: $(tail -n 1 "$work/archiver.log")"
  [ ! -e "$dir/kept.doc" ] && [ ! -e "$dir/report.ZIP" ] && [ -z "$(hidden_names "$dir")" ] ||
    fail "$fs: the full disk left $(ls -A "$dir")"
  rm -f "$dir/filler" "$dir/filler2" "$dir/kept.ZIP" "$dir/report.doc"
  echo "  $fs: a full disk ends the add and the extract as a full disk"
}

# FAT32's largest file is 4 GiB - 1: a file of zeros that size comes back; an unlock of a file
# one byte past it, and a lock whose archive would be larger, end as "too large" (14), keeping
# what was there and leaving nothing else. The safe files are made elsewhere and the names are
# ASCII, which every FAT driver takes.
check_largest_files() {  # dir
  local dir=$1 largest=$((4 * 1024 * 1024 * 1024 - 1)) code
  mkdir -p "$HOME/elsewhere"
  truncate -s $largest "$HOME/elsewhere/zeros.img"
  truncate -s $((largest + 2)) "$HOME/elsewhere/past.img"
  archive_in "$HOME/elsewhere" -add "$(win "$HOME/elsewhere")\\zeros" "$(win "$HOME/elsewhere")\\zeros.img" &&
    archive_in "$HOME/elsewhere" -add "$(win "$HOME/elsewhere")\\past" "$(win "$HOME/elsewhere")\\past.img" ||
    { fail "FAT32: no safe files of 4 GiB - 1 and + 1 elsewhere"; return; }
  mv "$HOME/elsewhere/zeros.ZIP" "$HOME/elsewhere/past.ZIP" "$dir/"
  rm -rf "$HOME/elsewhere"

  archive_in "$dir" -extract "$(win "$dir")\\zeros.ZIP" ||
    fail "FAT32: the unlock of 4 GiB - 1 failed: $(tail -n 1 "$work/archiver.log")"
  [ "$(stat -c %s "$dir/zeros.img" 2>/dev/null)" = $largest ] && cmp -s -n $largest "$dir/zeros.img" /dev/zero ||
    fail "FAT32: the file of 4 GiB - 1 came back changed"
  rm -f "$dir/zeros.img" "$dir/zeros.ZIP"

  code=0
  archive_in "$dir" -extract "$(win "$dir")\\past.ZIP" || code=$?
  [ "$code" -eq 14 ] || fail "FAT32: the unlock of 4 GiB + 1 ended with $code, not 14"
  grep -q "too large for this file system" "$work/archiver.log" || fail "FAT32: no words for too large"
  [ "$(ls -A "$dir")" = past.ZIP ] || fail "FAT32: the unlock of 4 GiB + 1 left $(ls -A "$dir")"
  rm -f "$dir/past.ZIP"

  random_file "$dir/film.mkv" $largest
  code=0
  archive_in "$dir" -add "$(win "$dir")\\film" "$(win "$dir")\\film.mkv" || code=$?
  [ "$code" -eq 14 ] || fail "FAT32: the lock of 4 GiB - 1 random bytes ended with $code, not 14"
  [ "$(stat -c %s "$dir/film.mkv")" = $largest ] && [ "$(ls -A "$dir")" = film.mkv ] ||
    fail "FAT32: the lock of 4 GiB - 1 random bytes left $(ls -A "$dir")"
  rm -f "$dir/film.mkv"
}

# The real program, started with a file as "Open with" starts it (a second start hands the file
# to the running copy), under a window manager: what is typed locks the file and unlocks it.
hand_over() { QT_QPA_PLATFORM=xcb "$work/program/brennik" "$1" >>"$work/brennik.log" 2>&1 & }
lock_by_hand() {  # path
  hand_over "$1"
  wait_for focus_sized 182 75 || { fail "$fs: no password dialog to lock $1"; return 1; }
  type_password abc
  type_password abc
}
unlock_by_hand() {  # path of the safe file
  hand_over "$1"
  wait_for focus_sized 182 75 || { fail "$fs: no password dialog to unlock $1"; return 1; }
  type_password abc
}
# Answers the message the program shows, which must come.
answer_message() {  # what it is about
  if wait_for modal_window; then
    wait_for focus_sized "$(xwininfo -id "$(modal_window)" | awk '/  Width:/ {print $2}')" \
      "$(xwininfo -id "$(modal_window)" | awk '/  Height:/ {print $2}')" || fail "$fs: $1: the message lacks the keyboard"
    xdotool key Return
    wait_for not modal_window || fail "$fs: $1: the message stays"
  else
    fail "$fs: $1: no message"
  fi
}

# On a stick's file system: a lock and an unlock; where names are one whatever their case, a
# lock beside the user's REPORT·DOC.ZIP and an unlock beside REPORT.zip are refused with a
# message and change nothing, and report.DOC comes back under that very name.
check_real_program() {  # name dir facts
  local fs=$1 dir=$2/Program facts=$3 pid settings="$XDG_CONFIG_HOME/brennik/Brennik.ini"
  mkdir -p "$dir"
  cp -r "$program" "$work/program"
  mkdir -p "$XDG_CONFIG_HOME/brennik"
  printf '[OPTIONS]\nPOS= 3000, 2370\nSIZE= 2805\nPATH=%s\nSOUND=False\n[FILES]\n' "$(win "$dir")" >"$settings"
  random_file "$dir/report.doc" 200000
  cp "$dir/report.doc" "$work/report.gui"
  start_wm || { fail "openbox did not start"; return; }
  lock_by_hand "$dir/report.doc" || return
  pid=$(pgrep -o -f "^$work/program/brennik" || true)
  wait_for test -f "$dir/report${dot}doc.SAFE" || fail "$fs: the program's lock made no safe file"
  wait_for grep -q 'report.doc' "$settings" || fail "$fs: the program's lock made no record"
  [ ! -e "$dir/report.doc" ] || fail "$fs: the program's lock left the plain file"
  unlock_by_hand "$dir/report${dot}doc.SAFE" || return
  wait_for cmp -s "$dir/report.doc" "$work/report.gui" || fail "$fs: the program's unlock did not restore report.doc"
  wait_for not grep -q 'report.doc' "$settings" || fail "$fs: the program's unlock kept its record"
  echo "  $fs: the real program locked and unlocked report.doc"

  if [[ $facts == *ignores-case* ]]; then
    printf 'the user' >"$dir/REPORT${dot}DOC.ZIP"
    hand_over "$dir/report.doc"
    answer_message "a lock beside REPORT${dot}DOC.ZIP"
    cmp -s "$dir/report.doc" "$work/report.gui" && [ "$(cat "$dir/REPORT${dot}DOC.ZIP")" = "the user" ] &&
      [ ! -e "$dir/report${dot}doc.SAFE" ] || fail "$fs: the refused lock changed $(ls -A "$dir")"
    # Removed under the name the program looks up: FUSE keeps a name it looked up for a second,
    # and the other case of a removed name would stand that long.
    rm "$dir/report${dot}doc.ZIP"

    lock_by_hand "$dir/report.doc" || return
    wait_for test -f "$dir/report${dot}doc.SAFE" || fail "$fs: no second lock"
    wait_for grep -q 'report.doc' "$settings" || fail "$fs: the second lock made no record"
    printf 'the user' >"$dir/REPORT.zip"
    hand_over "$dir/report${dot}doc.SAFE"
    if wait_for focus_sized 182 75; then type_password abc; fi
    answer_message "an unlock beside REPORT.zip"
    [ -f "$dir/report${dot}doc.SAFE" ] && [ "$(cat "$dir/REPORT.zip")" = "the user" ] &&
      [ ! -e "$dir/report.doc" ] && grep -q 'report.doc' "$settings" ||
      fail "$fs: the refused unlock changed $(ls -A "$dir")"
    rm "$dir/report.ZIP"
    unlock_by_hand "$dir/report${dot}doc.SAFE" || return
    wait_for cmp -s "$dir/report.doc" "$work/report.gui" || fail "$fs: no unlock once REPORT.zip was gone"
    wait_for not grep -q 'report.doc' "$settings" || fail "$fs: that unlock kept its record"

    mv "$dir/report.doc" "$dir/report.DOC"
    lock_by_hand "$dir/report.DOC" || return
    wait_for test -f "$dir/report${dot}DOC.SAFE" || fail "$fs: report.DOC was not locked"
    wait_for grep -q 'report.DOC' "$settings" || fail "$fs: the lock of report.DOC made no record"
    unlock_by_hand "$dir/report${dot}DOC.SAFE" || return
    wait_for cmp -s "$dir/report.DOC" "$work/report.gui" || fail "$fs: report.DOC did not come back"
    wait_for not grep -q 'report.DOC' "$settings" || fail "$fs: the unlock of report.DOC kept its record"
    [ "$(ls -A "$dir")" = report.DOC ] || fail "$fs: after report.DOC came back the folder holds $(ls -A "$dir")"
    echo "  $fs: refused beside REPORT${dot}DOC.ZIP and REPORT.zip, and report.DOC came back as named"
  fi
  [ -n "$pid" ] && end_program "$pid"
  stop_wm
}

tried=""
for spec in "FAT32 vfat 1G" "exFAT exfat 1G" "NTFS ntfs 1G" "btrfs btrfs 1G" "xfs xfs 1G" "ext4 ext4 1G"; do
  read -r fs type size <<<"$spec"
  if ! mount_image "$fs" "$type" "$size"; then
    echo "SKIPPED $fs: neither the kernel nor a FUSE driver mounts it here"
    continue
  fi
  dir="$HOME/$fs"
  facts=$(facts_of "$dir")
  echo "$fs through $driver: $facts"
  tried+="$fs "
  if [[ $facts == *ascii-names ]]; then
    check_lock_names_refused "$fs" "$dir"
    check_ascii_round_trip "$fs" "$dir"
    check_full_disk_ascii "$fs" "$dir"
    continue
  fi
  check_round_trips "$fs" "$dir" "$facts"
  check_holes_as_cp_makes_them "$fs" "$dir"
  check_full_disk "$fs" "$dir"
  check_killed_runs "$fs" "$dir"
done

# The largest files want the kernel's FAT driver: fusefat holds no file past 2 GiB. Without it
# the same checks run on xfs under a file-size limit of 4 GiB - 1, as FAT32's own. Their images
# take up to 9 GiB of the disk the test runs on.
if [ "$(df --output=avail -B1G "$work" | tail -1)" -lt 12 ]; then
  echo "SKIPPED the largest files of FAT32: less than 12 GiB free for their images"
elif mount_image STICK vfat 9G 64 && [[ $driver == kernel* ]]; then
  echo "FAT32 of 9 GiB through $driver, for its largest files"
  check_largest_files "$HOME/STICK"
elif { [ -z "$driver" ] || umount "$HOME/STICK"; } && mount_image LIMITED xfs 9G; then
  echo "FAT32's largest files: no kernel driver of FAT here, and fusefat holds no file past 2 GiB;"
  echo "  so on xfs under a file-size limit of 4 GiB - 1"
  limit=(prlimit --fsize=$((4 * 1024 * 1024 * 1024 - 1)))
  check_largest_files "$HOME/LIMITED"
  limit=()
else
  echo "SKIPPED the largest files of FAT32: no driver mounts an image for them here"
fi

# The program where users meet FAT32 and exFAT: on FAT32 where its driver takes the names a
# lock gives, else on exFAT.
stick=""
for fs in FAT32 exFAT; do
  [ -d "$HOME/$fs" ] && [[ $(facts_of "$HOME/$fs") == *lock-names ]] && { stick=$fs; break; }
done
if [ -z "${DISPLAY:-}" ] || ! command -v openbox >/dev/null; then
  echo "SKIPPED the real program: no display or no openbox"
elif [ -z "$stick" ]; then
  echo "SKIPPED the real program: no stick file system here takes the names a lock gives"
else
  [ "$stick" = FAT32 ] || echo "The real program on exFAT: fusefat takes no name a lock gives"
  fs=$stick
  check_real_program "$stick" "$HOME/$stick" "$(facts_of "$HOME/$stick")"
fi

[ -n "$tried" ] || { echo "SKIPPED: no file system could be mounted"; exit $skip; }
[ "$failures" -eq 0 ] || exit 1
echo "file systems tried: ${tried% }: fine"
