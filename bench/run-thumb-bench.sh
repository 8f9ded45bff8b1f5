#!/bin/sh
# Generates the benchmark pictures (once; kept in a cache folder) and runs the thumbnail
# benchmark on them.
#   run-thumb-bench.sh THUMBBENCH [DIR] [COUNT] [REPEATS]
set -eu
bench=${1:?usage: run-thumb-bench.sh THUMBBENCH [DIR] [COUNT] [REPEATS]}
dir=${2:-${TMPDIR:-/tmp}/slidora-thumb-bench}
count=${3:-3}
repeats=${4:-5}
"$(dirname "$0")/make-thumb-fixtures.sh" "$dir" "$count" >/dev/null
exec "$bench" "$dir" "$repeats"
