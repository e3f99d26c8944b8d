#!/usr/bin/env bash
# Tries the project as a newcomer would: makes a minimal Debian 12 root with debootstrap, gives it
# only git, make, ca-certificates and sudo and a user who may use sudo, clones this repository's
# current commit into that user's home and runs the README's `make test` there, in three timed
# steps: the set-up (`make deps`), the build (`make build`) and the tests (`make test`, in a
# network namespace with only loopback up, as the tests must reach nothing else). It ends with
# the three times, and fails when a step fails or a test was skipped.
#
#   sudo bash tools/fresh-root.sh [ROOT]
#
# ROOT defaults to build-fresh-root/ in the clone, made anew each run. The root reaches the
# package archives as this machine does: it gets this machine's apt configuration, its npm
# configuration and the certificate authorities it trusts (a network that inspects its traffic
# has an authority of its own). Needs root (debootstrap, chroot, mounts); debootstrap is
# installed when missing.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
root=$(realpath -m "${1:-$here/build-fresh-root}")
user=newcomer
home=/home/$user

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root.sh needs root: sudo bash tools/fresh-root.sh" >&2
  exit 1
fi
command -v debootstrap >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
}

unmount_all() {
  for point in dev/pts dev/shm dev proc sys; do
    mountpoint -q "$root/$point" && umount -l "$root/$point"
  done
  return 0
}
trap unmount_all EXIT

if [ -e "$root" ]; then
  unmount_all
  rm -rf --one-file-system "$root"
fi

started=$(date +%s)
debootstrap --variant=minbase bookworm "$root"
rm -f "$root/etc/apt/sources.list"
cp -a /etc/apt/sources.list* /etc/apt/apt.conf.d "$root/etc/apt/" 2>/dev/null || true
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount -t devpts devpts "$root/dev/pts"
mount -t tmpfs tmpfs "$root/dev/shm"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
# Runs COMMAND as the newcomer in the clone, behind the optional PREFIX words.
as_user() {
  "${@:2}" chroot --userspec=$user:$user "$root" /usr/bin/env -i HOME=$home USER=$user \
    LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin bash -c "cd $home/tillora && $1"
}
offline() { unshare --net bash -c 'ip link set lo up && exec "$@"' offline "$@"; }

in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  git make ca-certificates sudo
cp -L /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
[ ! -f /etc/npmrc ] || cp -L /etc/npmrc "$root/etc/npmrc"
in_root useradd --create-home --shell /bin/bash $user
echo "$user ALL=(ALL) NOPASSWD: ALL" > "$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
git clone --quiet --no-hardlinks "$here" "$root$home/tillora"
chown -R --reference="$root$home" "$root$home/tillora"

log=$root$home/make-test.log
as_user "make deps"
setup_done=$(date +%s)
as_user "make build"
build_done=$(date +%s)
set +e
as_user "make test" offline 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
tests_done=$(date +%s)

minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }
echo "fresh Debian 12 root: $root"
echo "set-up (debootstrap, make deps): $(minutes $((setup_done - started)))"
echo "build (make build):              $(minutes $((build_done - setup_done)))"
echo "tests (make test):               $(minutes $((tests_done - build_done)))"
[ "$status" -eq 0 ] || { echo "make test failed: see $log" >&2; exit 1; }
if grep -q '(Skipped)' "$log"; then
  echo "tests were skipped:" >&2
  grep '(Skipped)' "$log" >&2
  exit 1
fi
