#!/bin/sh
# Writes a reproducible set of large photo-like pictures for the thumbnail benchmark:
# 12-megapixel JPEGs (quality 90) and large PNG, BMP and TIFF files, all from seeded plasma
# fractals, so every run measures the same bytes.
#   make-thumb-fixtures.sh DIR [COUNT]
# FIXTURE_FORMATS (default "jpg png bmp tif") chooses which files are written.
set -eu
dir=${1:?usage: make-thumb-fixtures.sh DIR [COUNT]}
count=${2:-3}
size=4000x3000
formats=${FIXTURE_FORMATS:-jpg png bmp tif}
wants() { case " $formats " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }
mkdir -p "$dir"

i=1
while [ "$i" -le "$count" ]; do
    base="$dir/photo$i"
    missing=""
    for f in $formats; do [ -f "$base.$f" ] || missing=yes; done
    if [ -n "$missing" ]; then
        # Plasma plus a little noise and blur looks like a photograph to a codec: smooth areas,
        # fine texture, no long runs of equal pixels.
        convert -seed "$i" -size "$size" plasma:fractal -blur 0x1 \
            -seed "$i" -attenuate 0.3 +noise Gaussian -depth 8 "$base.ppm"
        # Each file is written under a temporary name first, so an interrupted run is redone.
        wants jpg && convert "$base.ppm" -quality 90 -sampling-factor 2x2 "JPG:$base.part" &&
            mv "$base.part" "$base.jpg"
        wants png && convert "$base.ppm" -define png:compression-level=6 "PNG:$base.part" &&
            mv "$base.part" "$base.png"
        wants bmp && convert "$base.ppm" -type TrueColor "BMP3:$base.part" &&
            mv "$base.part" "$base.bmp"
        wants tif && convert "$base.ppm" -compress lzw "TIFF:$base.part" &&
            mv "$base.part" "$base.tif"
        rm -f "$base.ppm"
    fi
    i=$((i + 1))
done
ls -l "$dir"
