#!/usr/bin/env bash
# Starts the desktop program under Xvfb on a fresh data folder, lets it run one script in the main
# page through the real bridge, and checks the answers that came back.
#
#   tests/shell/smoke.sh PATH/TO/tillora
set -euo pipefail

program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

script='return [
  await window.api.app.isDev(),
  await window.__tilloraInvoke("get_print_html", {}),
  await window.__tilloraInvoke("no_such_command", {}).catch((error) => error instanceof Error && error.message),
];'
expected='smoke result: [false,null,"Command no_such_command not found"]'

output=$(HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" TILLORA_SMOKE_SCRIPT="$script" \
  timeout 90 bash "$(dirname "$0")/under_xvfb.sh" "$program" 2>"$home/stderr") || { cat "$home/stderr" >&2; echo "$output"; exit 1; }
echo "$output"
if [ "$(grep '^smoke ' <<<"$output")" != "$expected" ]; then
  cat "$home/stderr" >&2
  echo "expected: $expected" >&2
  exit 1
fi
test -f "$home/data/com.tillora.manager/data/business.db"
