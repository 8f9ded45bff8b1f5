#!/bin/sh
# Generates the show-open benchmark's pictures once (kept in a cache folder) and runs the
# benchmark: COUNT distinct 12-megapixel photo-like JPEGs (quality 90, 4:2:0), made by the
# same seeded recipe as make-thumb-fixtures.sh, so photo1..3 are the thumbnail benchmark's
# JPEGs byte for byte. Only JPEGs are written: the other formats would cost ~100 MB a file.
# The benchmark itself writes the 500-slide show document naming them in turn.
#   run-showopen-bench.sh SHOWOPENBENCH [DIR] [COUNT] [RUNS]
#
# The target needs both cores. On a machine where other programs run (builds), the kernel
# shares the cores between sessions (autogroups), not threads, so the open gets about one
# core however many decoders it starts and the figures measure the neighbours. As root,
# BENCH_NICE=-15 runs the benchmark in a session of its own whose group and process nice are
# raised to that value, which stands in for an idle machine; the benchmark prints the
# scheduling it ran with.
set -eu
bench=${1:?usage: run-showopen-bench.sh SHOWOPENBENCH [DIR] [COUNT] [RUNS]}
dir=${2:-${TMPDIR:-/tmp}/slidora-showopen-bench}
count=${3:-25}
runs=${4:-3}
FIXTURE_FORMATS=jpg "$(dirname "$0")/make-thumb-fixtures.sh" "$dir" "$count" >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -n "${BENCH_NICE:-}" ]; then
    exec setsid -w sh -c 'echo "$0" >/proc/self/autogroup 2>/dev/null ||
            echo "cannot raise the scheduling group (root and autogroups are needed)" >&2
        exec nice -n "$0" "$@"' "$BENCH_NICE" "$bench" "$dir" "$count" "$runs"
fi
exec "$bench" "$dir" "$count" "$runs"
