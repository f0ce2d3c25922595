# Images of the file systems users keep files on, mounted through the kernel's driver where the
# kernel has one and else the distribution's FUSE driver. The script that sources it has made
# work, its own folder; when it ends, every image is unmounted, every loop device let go and the
# folder removed. HOME is where images are mounted.
mounted=()
loops=()
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  local m
  for m in "${mounted[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  for m in "${loops[@]}"; do losetup -d "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Makes an image of the type and mounts it on $HOME/<name>; the driver's name in driver.
mount_image() {  # name type size
  local name=$1 type=$2 size=$3 image="$work/$1.img" dir="$HOME/$1" loop
  mkdir -p "$dir"
  truncate -s "$size" "$image"
  case $type in
    vfat) mkfs.vfat -F 32 -s "${4:-8}" "$image" >/dev/null ;;
    exfat) mkfs.exfat "$image" >/dev/null ;;
    ntfs) mkfs.ntfs -F -Q "$image" >/dev/null 2>&1 ;;
    btrfs) mkfs.btrfs -q "$image" >/dev/null 2>&1 ;;
    xfs) mkfs.xfs -q "$image" ;;
    ext4) mkfs.ext4 -q -F "$image" ;;
  esac
  driver=""
  local kernel=$type
  [ "$type" = ntfs ] && kernel=ntfs3
  if mount -t "$kernel" -o loop "$image" "$dir" 2>/dev/null; then
    driver="kernel $kernel"
  elif [ -c /dev/fuse ]; then
    case $type in
      vfat) command -v fusefat >/dev/null && fusefat -o rw+,big_writes "$image" "$dir" >/dev/null 2>&1 &&
        driver="fusefat" ;;
      exfat)
        loop=$(losetup -f --show "$image") && loops+=("$loop")
        command -v mount.exfat-fuse >/dev/null && mount.exfat-fuse "$loop" "$dir" >/dev/null 2>&1 &&
          driver="exfat-fuse" ;;
      ntfs) command -v ntfs-3g >/dev/null && ntfs-3g "$image" "$dir" 2>/dev/null && driver="ntfs-3g" ;;
    esac
  fi
  if [ -z "$driver" ]; then
    rmdir "$dir"
    return 1
  fi
  mounted+=("$dir")
}


# Unmounts an image mounted by mount_image, so that all it holds is in the image file.
unmount_image() {  # name
  local dir="$HOME/$1" loop
  sync
  umount "$dir" 2>/dev/null || fusermount -u "$dir" 2>/dev/null || return 1
  # A FUSE driver may still be writing the image, or its loop device, as the mount goes.
  for _ in $(seq 100); do
    pgrep -f -- "$work/$1.img" >/dev/null || break
    sleep 0.1
  done
  for loop in "${loops[@]}"; do
    for _ in $(seq 100); do pgrep -f -- "$loop" >/dev/null || break; sleep 0.1; done
    losetup -d "$loop" 2>/dev/null || true
  done
  loops=()
}
