#!/bin/sh
# Makes the viewer benchmark's pictures once (kept in a cache folder): 24-megapixel
# (6000 × 4000) photo-like JPEGs from seeded ImageMagick plasma fractals, then runs the
# benchmark on them on the offscreen platform.
#   run-viewer-bench.sh VIEWERBENCH [DIR] [SLIDE CHANGES]
set -eu
bench=${1:?usage: run-viewer-bench.sh VIEWERBENCH [DIR] [SLIDE CHANGES]}
dir=${2:-${TMPDIR:-/tmp}/slidora-viewer-bench}
changes=${3:-8}
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }
mkdir -p "$dir"
for seed in 1 2 3 4; do
    out="$dir/photo$seed.jpg"
    [ -f "$out" ] && continue
    # Written under a temporary name first, so an interrupted run is redone.
    convert -seed "$seed" -size 1500x1000 plasma:fractal -blur 0x1 -resize 6000x4000! \
        -seed "$seed" -attenuate 0.3 +noise Gaussian -quality 90 "JPG:$out.part"
    mv "$out.part" "$out"
done
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$bench" "$dir" "$changes"
