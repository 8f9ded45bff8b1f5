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
mkdir -p "$dir"
for seed in 1 2; do
    out="$dir/photo$seed.jpg"
    [ -f "$out" ] && continue
    # Written under a temporary name first, so an interrupted run is redone.
    convert -seed "$seed" -size 1500x1000 plasma:fractal -blur 0x1 -resize 6000x4000! \
        -seed "$seed" -attenuate 0.3 +noise Gaussian -quality 90 "JPG:$out.part"
    mv "$out.part" "$out"
done
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec taskset -c 0 "$bench" "$dir" "$frames"
