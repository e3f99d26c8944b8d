#!/usr/bin/env bash
# The page suite through ctest, its files spread over the processors by the share each uses
# (CMakeLists.txt): the resource file counts two halves a processor, and ctest may run as many
# files at once as there are halves, plus the busy pair that takes none.
#
#   bash tests/e2e/run_page_suite.sh BUILD_DIR JOBS [ctest options...]
set -euo pipefail
build_dir=$1
halves=$(( $2 * 2 ))
shift 2
printf '{"version":{"major":1,"minor":0},"local":[{"processor_halves":[{"id":"0","slots":%d}]}]}\n' "$halves" \
    >"$build_dir/page_processors.json"
cd "$build_dir"
exec ctest --parallel $((halves + 1)) --resource-spec-file page_processors.json --label-regex page "$@"
