#!/bin/sh
# Makes a folder of 500 twelve-megapixel JPEGs and runs the image list scrolling benchmark on it
# offscreen. The pictures are Debian's mate-backgrounds photographs scaled to 4000 × 3000
# (CORPUS=real, the default) or seeded plasma fractals (CORPUS=generated); DISTINCT of them are
# written and hard-linked under 500 names, so the folder costs the disk only a few files while
# every name is its own picture to the editor and to the thumbnail cache.
#   run-listscroll-bench.sh LISTSCROLL [DIR] [DISTINCT]
set -eu
bench=${1:?usage: run-listscroll-bench.sh LISTSCROLL [DIR] [DISTINCT]}
corpus=${CORPUS:-real}
dir=${2:-${TMPDIR:-/tmp}/slidora-listscroll-bench-$corpus}
distinct=${3:-8}
here=$(dirname "$0")
. "$here/need-tools.sh"
need_tools convert
mkdir -p "$dir/source" "$dir/list"
if [ "$corpus" = real ]; then
    backgrounds=$(photo_folder)
    i=1
    find "$backgrounds" -type f -name '*.jpg' | sort | head -n "$distinct" | while read -r photo; do
        out="$dir/source/photo$i.jpg"
        [ -f "$out" ] || { convert "$photo" -resize '4000x3000!' -quality 90 "JPG:$out.part" &&
            mv "$out.part" "$out"; }
        i=$((i + 1))
    done
    distinct=$(find "$dir/source" -name 'photo*.jpg' | wc -l)
else
    FIXTURE_FORMATS=jpg "$here/make-thumb-fixtures.sh" "$dir/source" "$distinct" >/dev/null
fi
i=0
while [ "$i" -lt 500 ]; do
    name=$(printf 'photo%03d.jpg' "$i")
    [ -f "$dir/list/$name" ] || ln "$dir/source/photo$((i % distinct + 1)).jpg" "$dir/list/$name"
    i=$((i + 1))
done
QT_QPA_PLATFORM=offscreen exec "$bench" "$dir/list" "${ROUNDS:-5}"
