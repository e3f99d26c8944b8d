#!/usr/bin/env bash
# The page suite through ctest, as many page files at once as there are processors, plus the
# pair of files that type on a busy page, which mostly wait and so take no processor of the count.
#
#   bash tests/e2e/run_page_suite.sh BUILD_DIR JOBS [ctest options...]
set -euo pipefail
build_dir=$1
jobs=$2
shift 2
printf '{"version":{"major":1,"minor":0},"local":[{"processors":[{"id":"0","slots":%d}]}]}\n' "$jobs" \
    >"$build_dir/page_processors.json"
cd "$build_dir"
exec ctest --parallel $((jobs + 1)) --resource-spec-file page_processors.json --label-regex page "$@"
