#!/usr/bin/env bash
# Runs a program in a virtual X display of its own, as the desktop tests need a display; fails
# with the package to install when the display server or its helpers are missing.
#
#   tests/shell/under_xvfb.sh PROGRAM [ARGS...]
set -euo pipefail

for tool in xvfb-run:xvfb Xvfb:xvfb xauth:xauth; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "${tool%%:*} is not installed (Debian package: ${tool#*:})" >&2
    exit 1
  fi
done
# The screen of a small laptop: wide enough for the print preview and its dialog side by side, and
# not as tall as the preview would like.
exec xvfb-run -a -s "-screen 0 1600x900x24" "$@"
