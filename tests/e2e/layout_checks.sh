# The checks of an installed layout that the install and the package tests share; sourced.

# A failed check ends the test at once.
fail() { echo "FAILED: $*"; exit 1; }

# The program folder holds the programs, the help pages, the sounds and getpk.url, and bin/brennik
# is a link into it.
check_program_folder() {  # prefix
  local prefix=$1 f
  for f in brennik pkzip25 plantlink getpk.url grab.wav drop.wav alarm.wav goodbye.wav \
           BRK000.dat BRK001.dat BRK002.dat BRK003.dat BRK004.dat BRK005.dat BRK006.dat \
           BRK007.dat BRK008.dat BRK009.dat; do
    [ -e "$prefix/lib/brennik/$f" ] || fail "lib/brennik/$f is not installed"
  done
  [ "$(readlink "$prefix/bin/brennik")" = "../lib/brennik/brennik" ] ||
    fail "bin/brennik is no link into the program folder"
  [ -f "$prefix/share/icons/hicolor/32x32/apps/brennik.png" ] || fail "no icon"
}

# plantlink, run from the program folder with a private home, puts a shortcut to brennik on the
# desktop and leaves none in the Recent folder.
check_plantlink() {  # prefix work-folder
  local prefix=$1 work=$2
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  QT_QPA_PLATFORM=offscreen "$prefix/lib/brennik/plantlink"
  local link="$HOME/Desktop/Brennik.lnk"
  [ -L "$link" ] || fail "no Brennik.lnk on the desktop"
  [ "$(readlink -f "$link")" = "$prefix/lib/brennik/brennik" ] || fail "the shortcut points elsewhere"
  [ -x "$link" ] || fail "the shortcut does not open a program"
  [ -z "$(ls -A "$XDG_CONFIG_HOME/brennik/Recent")" ] || fail "the Recent folder keeps a shortcut"
}
