#!/bin/sh
# Makes the motion benchmark's two 24-megapixel (6000 × 4000) photo-like JPEGs once (kept in a
# cache folder, the viewer benchmark's way), then runs the benchmark on one core (taskset)
# on the offscreen platform.
#   run-motion-bench.sh MOTIONBENCH [DIR] [FRAMES]
set -eu
bench=${1:?usage: run-motion-bench.sh MOTIONBENCH [DIR] [FRAMES]}
dir=${2:-${TMPDIR:-/tmp}/slidora-motion-bench}
frames=${3:-600}
. "$(dirname "$0")/need-tools.sh"
need_tools convert taskset
. "$(dirname "$0")/plasma-photos.sh"
make_plasma_photos "$dir" 2
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec taskset -c 0 "$bench" "$dir" "$frames"
