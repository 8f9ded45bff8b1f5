#!/bin/sh
# Makes the material of the stand-alone benchmarks once (see show-material.sh: real photographs
# at 12 to 24 megapixels, spoken narration) and times the start-up of an exported show of SLIDES
# slides (17: a bundle of about 50 MB), plain and portable, from its start to its first slide,
# against lhasa unpacking the same archive plus the player's start in the unpacked folder. With
# BASELINE_DATA (a folder holding another build's slidora1.dat, slidora2.dat and slidora3.dat,
# whose player writes the first-slide mark) that build's bundle runs in the same turns. Without
# a display a private Xvfb is started.
#   run-startup-bench.sh STARTUPBENCH [SLIDES] [RUNS] [BASELINE_DATA] [DIR]
set -eu
bench=${1:?usage: run-startup-bench.sh STARTUPBENCH [SLIDES] [RUNS] [BASELINE_DATA] [DIR]}
slides=${2:-17}
runs=${3:-5}
baseline=${4:-}
dir=${5:-${TMPDIR:-/tmp}/slidora-export-bench}
. "$(dirname "$0")/show-material.sh"
make_show_material "$dir"
need_tools lhasa

set -- "$bench" "$dir/pictures" "$dir/sounds" "$dir/startup" "$slides" "$runs"
[ -n "$baseline" ] && set -- "$@" --baseline-data "$baseline"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    need_tools xvfb-run
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
exec "$@"
