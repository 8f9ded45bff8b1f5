#!/bin/sh
# Sourced by the benchmarks of stand-alone shows: `make_show_material DIR` makes, once (kept in
# DIR), DIR/pictures: the 16 real photographs of Debian's mate-backgrounds package scaled to 12,
# 16 and 24 megapixels (12 JPEGs at quality 92, 4 PNGs), and DIR/sounds: five spoken narrations
# (espeak-ng, WAV).
. "$(dirname "$0")/need-tools.sh"
make_show_material() {
    need_tools convert espeak-ng
    backgrounds=$(photo_folder)
    mkdir -p "$1/pictures" "$1/sounds"

    i=0
    find "$backgrounds" -type f -name '*.jpg' | sort | head -n 16 | while read -r photo; do
        i=$((i + 1))
        case $((i % 3)) in
            0) size=4000x3000 ;;
            1) size=4899x3266 ;;
            *) size=6000x4000 ;;
        esac
        ext=jpg
        [ $((i % 4)) -eq 0 ] && ext=png
        out="$1/pictures/photo$(printf %02d "$i").$ext"
        [ -f "$out" ] && continue
        # Each file is written under a temporary name first, so an interrupted run is redone.
        convert "$photo" -resize "$size!" -quality 92 "$(echo "$ext" | tr a-z A-Z):$out.part" &&
            mv "$out.part" "$out"
    done

    n=0
    for offset in 0 3000 6000 9000 12000; do
        n=$((n + 1))
        out="$1/sounds/narration$n.wav"
        [ -f "$out" ] && continue
        tail -c +"$((offset + 1))" /usr/share/common-licenses/GPL-3 | head -c 1500 |
            espeak-ng --stdin -w "$out.part" && mv "$out.part" "$out"
    done
}
