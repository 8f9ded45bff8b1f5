#!/bin/sh
# A large TIFF stored as one LZW strip, made into a tile: `slidora-cli thumb` against
# `vipsthumbnail` at the tile's size, whole process against whole process, runs alternating.
# Prints each run's wall seconds and peak memory (GNU time), then min and median per side and
# the ratio of the medians.
#   run-strip-bench.sh SLIDORA_CLI [PICTURE ...] [-- RUNS]
# A PICTURE that is no TIFF is converted once into a single-strip LZW TIFF beside the cache
# (ImageMagick); without pictures, a 6000 × 4000 plasma photo is generated. Use a release build.
set -eu
cli=${1:?usage: run-strip-bench.sh SLIDORA_CLI [PICTURE ...] [-- RUNS]}
shift
runs=7
pictures=""
while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then runs=${2:-7}; break; fi
    pictures="$pictures $1"
    shift
done
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail is needed" >&2; exit 2; }
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed" >&2; exit 2; }
cache=${TMPDIR:-/tmp}/slidora-strip-bench
mkdir -p "$cache"

# One strip: rows-per-strip is the picture's height.
single_strip() {
    out="$cache/$(basename "$1" | sed 's/\.[^.]*$//').tif"
    if [ ! -f "$out" ]; then
        height=$(identify -format %h "$1")
        convert "$1" -alpha off -depth 8 -compress lzw -define "tiff:rows-per-strip=$height" "TIFF:$out.part"
        mv "$out.part" "$out"
    fi
    echo "$out"
}

if [ -z "$pictures" ]; then
    plasma="$cache/plasma.tif"
    if [ ! -f "$plasma" ]; then
        convert -seed 3 -size 6000x4000 plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
            -depth 8 -compress lzw -define tiff:rows-per-strip=4000 "TIFF:$plasma.part"
        mv "$plasma.part" "$plasma"
    fi
    files=$plasma
else
    files=""
    for p in $pictures; do files="$files $(single_strip "$p")"; done
fi

# Wall seconds and peak kilobytes of one command, on one line.
measure() {
    /usr/bin/time -f '%e %M' -o "$cache/time.txt" "$@" >/dev/null 2>&1
    cat "$cache/time.txt"
}

summary() { # NAME FILE-OF-"seconds kilobytes"-lines
    sort -n "$2" | awk -v name="$1" '{ t[NR] = $1; m[NR] = $2 } END {
        printf "%-6s wall min %.3f s median %.3f s   peak memory median %.0f MB\n",
               name, t[1], t[int((NR + 1) / 2)], m[int((NR + 1) / 2)] / 1024 }'
}

for f in $files; do
    echo "== $f ($(stat -c %s "$f") bytes)"
    : >"$cache/ours.txt"
    : >"$cache/vips.txt"
    i=0
    while [ "$i" -le "$runs" ]; do # the first pair warms the file cache and is not counted
        ours=$(QT_QPA_PLATFORM=offscreen measure "$cli" thumb "$f" "$cache/tile.png")
        vips=$(measure vipsthumbnail "$f" --size 64x56 -o "$cache/vips.png")
        if [ "$i" -gt 0 ]; then
            echo "$ours" >>"$cache/ours.txt"
            echo "$vips" >>"$cache/vips.txt"
            echo "run $i: ours $ours   vips $vips   (seconds kilobytes)"
        fi
        i=$((i + 1))
    done
    summary ours "$cache/ours.txt"
    summary vips "$cache/vips.txt"
    paste "$cache/ours.txt" "$cache/vips.txt" | awk '{ printf "%.4f\n", $1 / $3 }' | sort -n |
        awk '{ r[NR] = $1 } END { printf "ratio ours/vips (pair by pair) median %.2f\n", r[int((NR + 1) / 2)] }'
done
