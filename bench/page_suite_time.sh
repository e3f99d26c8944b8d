#!/usr/bin/env bash
# The page suite's wall time and its ten slowest files, one ctest test per file spread over the
# cores. Run after `make build`, from the checkout:
#
#   bash bench/page_suite_time.sh [JOBS]        # JOBS defaults to the number of cores
#   bash bench/page_suite_time.sh busy          # on cores 0 and 1 only, each kept busy by a loop
#
# Goals: under 180 s on 8 cores; under 15 minutes on two cores that another program keeps busy,
# as a small laptop running other work has them.
set -euo pipefail
build_dir=${BUILD_DIR:-build}
log=$(mktemp)
busy_loops=()
stop_busy_loops() {
    if [ ${#busy_loops[@]} -gt 0 ]; then kill "${busy_loops[@]}" 2>/dev/null || true; fi
    rm -f "$log"
}
trap stop_busy_loops EXIT
pinned=()
if [ "${1:-}" = busy ]; then
    jobs=2
    for core in 0 1; do
        taskset -c $core sh -c 'while :; do :; done' &
        busy_loops+=($!)
    done
    pinned=(taskset -c 0,1)
    goal="on two busy cores: under 900 s"
else
    jobs=${1:-$(nproc)}
    goal="on 8 cores: under 180 s"
fi
started=$(date +%s)
status=0
"${pinned[@]}" bash tests/e2e/run_page_suite.sh "$build_dir" "$jobs" >"$log" 2>&1 || status=$?
elapsed=$(( $(date +%s) - started ))
echo "page suite on $jobs jobs${pinned:+ (two busy cores)}: ${elapsed} s wall time (goal $goal)"
grep -E 'Test +#[0-9]+: page/' "$log" | grep -v '^ *Start' |
    sed -E 's/.*page\/([^ ]+) \.*\** *([A-Za-z]+).* ([0-9.]+) sec.*/\3 \1 \2/' | sort -rn | head -10 |
    awk '{ printf "  %8.1f s  %-28s %s\n", $1, $2, $3 }'
grep -E 'tests passed|tests failed' "$log" || true
exit "$status"
