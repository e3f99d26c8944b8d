#!/usr/bin/env bash
# The page suite's wall time and its ten slowest files, one ctest test per file spread over the
# cores. Run after `make build`, from the checkout:
#
#   bash bench/page_suite_time.sh [JOBS]        # JOBS defaults to the number of cores
#
# Goals: under 180 s on 8 cores; `make test` under 15 minutes on two busy cores.
set -euo pipefail
build_dir=${BUILD_DIR:-build}
jobs=${1:-$(nproc)}
log=$(mktemp)
trap 'rm -f "$log"' EXIT
started=$(date +%s)
status=0
(cd "$build_dir" && ctest --parallel "$jobs" --label-regex page) >"$log" 2>&1 || status=$?
elapsed=$(( $(date +%s) - started ))
echo "page suite on $jobs jobs: ${elapsed} s wall time (goal on 8 cores: under 180 s)"
grep -E 'Test +#[0-9]+: page/' "$log" | grep -v '^ *Start' |
    sed -E 's/.*page\/([^ ]+) \.*\** *([A-Za-z]+).* ([0-9.]+) sec.*/\3 \1 \2/' | sort -rn | head -10 |
    awk '{ printf "  %8.1f s  %-28s %s\n", $1, $2, $3 }'
grep -E 'tests passed|tests failed' "$log" || true
exit "$status"
