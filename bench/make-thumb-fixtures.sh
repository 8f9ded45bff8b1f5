#!/bin/sh
# Writes a reproducible set of large photo-like pictures for the thumbnail benchmark:
# 12-megapixel JPEGs (quality 90) and large PNG, BMP and TIFF files, all from seeded plasma
# fractals, so every run measures the same bytes.
#   make-thumb-fixtures.sh DIR [COUNT]
set -eu
dir=${1:?usage: make-thumb-fixtures.sh DIR [COUNT]}
count=${2:-3}
size=4000x3000
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }
mkdir -p "$dir"

i=1
while [ "$i" -le "$count" ]; do
    base="$dir/photo$i"
    if [ ! -f "$base.jpg" ]; then
        # Plasma plus a little noise and blur looks like a photograph to a codec: smooth areas,
        # fine texture, no long runs of equal pixels.
        convert -seed "$i" -size "$size" plasma:fractal -blur 0x1 \
            -seed "$i" -attenuate 0.3 +noise Gaussian -depth 8 "$base.ppm"
        convert "$base.ppm" -quality 90 -sampling-factor 2x2 "$base.jpg"
        convert "$base.ppm" -define png:compression-level=6 "$base.png"
        convert "$base.ppm" -type TrueColor "BMP3:$base.bmp"
        convert "$base.ppm" -compress lzw "$base.tif"
        rm -f "$base.ppm"
    fi
    i=$((i + 1))
done
ls -l "$dir"
