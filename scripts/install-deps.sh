#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Brennik.
# Quick when everything is there: it asks dpkg first and calls apt-get only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-qpa-plugins libgl-dev
  libzip-dev libisal-dev libdeflate-dev zlib1g-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps imagemagick
  p7zip-full libarchive-tools time xdotool openbox x11-utils
  dbus-daemon at-spi2-core python3-pyatspi orca pcmanfm libglib2.0-bin shared-mime-info
  dosfstools exfatprogs ntfs-3g btrfs-progs xfsprogs fusefat exfat-fuse
  dpkg-dev desktop-file-utils lintian appstream
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
