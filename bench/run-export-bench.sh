#!/bin/sh
# Makes the export benchmark's material once (kept in a cache folder) and runs it: the 16 real
# photographs of Debian's mate-backgrounds package scaled to 12, 16 and 24 megapixels (12
# JPEGs at quality 92, 4 PNGs) and five spoken narrations (espeak-ng, WAV); the show has SLIDES
# slides going through them. With BASELINE_CLI (another build's slidora-cli, today's say) the
# two builds are timed in the same turns.
#   run-export-bench.sh EXPORTBENCH [SLIDES] [RUNS] [BASELINE_CLI] [DIR]
set -eu
bench=${1:?usage: run-export-bench.sh EXPORTBENCH [SLIDES] [RUNS] [BASELINE_CLI] [DIR]}
slides=${2:-100}
runs=${3:-3}
baseline=${4:-}
dir=${5:-${TMPDIR:-/tmp}/slidora-export-bench}
. "$(dirname "$0")/show-material.sh"
make_show_material "$dir"

if [ -n "$baseline" ]; then
    exec "$bench" "$dir/pictures" "$dir/sounds" "$dir/work" "$slides" "$runs" --baseline "$baseline"
fi
exec "$bench" "$dir/pictures" "$dir/sounds" "$dir/work" "$slides" "$runs"
