#!/usr/bin/env bash
# Installs the build into a temporary root as a package build would (DESTDIR, prefix /usr) and
# checks what a Linux desktop looks for: the program, its desktop entry naming the installed
# program and the icon, and the icon at each size of the theme; and that nothing else is installed.
#
#   tests/install/install_layout.sh BUILD_DIR APP_IDENTIFIER
set -euo pipefail

build=$1
id=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# CMAKE names the cmake that configured the build, which ctest passes on.
DESTDIR="$root" "${CMAKE:-cmake}" --install "$build" --prefix /usr >/dev/null

sizes=(32 48 128 256)
expected=(usr/bin/tillora "usr/share/applications/$id.desktop" "usr/share/icons/hicolor/scalable/apps/$id.svg")
for size in "${sizes[@]}"; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png"); done
if ! diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . ! -type d | sed 's|^\./||' | sort); then
  echo "the installed files differ from the expected ones (< expected, > installed)" >&2
  exit 1
fi
test -x "$root/usr/bin/tillora"

# A PNG's header holds its width and height as 4-byte big-endian numbers at bytes 16 and 20.
for size in "${sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  if [ "$width x $height" != "$size x $size" ]; then
    echo "$png is $width x $height, not $size x $size" >&2
    exit 1
  fi
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$id.svg"

entry="$root/usr/share/applications/$id.desktop"
for line in "Type=Application" "Exec=/usr/bin/tillora" "Icon=$id" "StartupWMClass=$id" "Name=Tillora Manager"; do
  if ! grep -qxF "$line" "$entry"; then
    echo "the desktop entry lacks the line $line:" >&2
    cat "$entry" >&2
    exit 1
  fi
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry"
else
  echo "desktop-file-validate is not installed (Debian package: desktop-file-utils); the entry was checked by its lines only"
fi
