#!/bin/sh
# Makes the imaging library benchmark's photo once (kept in a cache folder): a 24-megapixel
# (6000 × 4000) photo-like JPEG from a seeded ImageMagick plasma fractal; the benchmark saves
# it as PIC inside an image data file and times slide changes through the shared library.
#   run-imaginglib-bench.sh IMAGINGLIBBENCH [DIR] [RUNS]
set -eu
bench=${1:?usage: run-imaginglib-bench.sh IMAGINGLIBBENCH [DIR] [RUNS]}
dir=${2:-${TMPDIR:-/tmp}/slidora-imaginglib-bench}
runs=${3:-9}
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }
mkdir -p "$dir"
out="$dir/photo.jpg"
if [ ! -f "$out" ]; then
    # Written under a temporary name first, so an interrupted run is redone.
    convert -seed 5 -size 1500x1000 plasma:fractal -blur 0x1 -resize 6000x4000! \
        -seed 5 -attenuate 0.3 +noise Gaussian -quality 90 "JPG:$out.part"
    mv "$out.part" "$out"
fi
exec "$bench" "$out" "$runs"
