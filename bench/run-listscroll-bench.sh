#!/bin/sh
# Makes a folder of 500 twelve-megapixel JPEGs (a few distinct pictures, hard-linked under 500
# names, so the folder costs the disk only a few files) and runs the image list scrolling
# benchmark on it offscreen.
#   run-listscroll-bench.sh LISTSCROLL [DIR] [DISTINCT]
set -eu
bench=${1:?usage: run-listscroll-bench.sh LISTSCROLL [DIR] [DISTINCT]}
dir=${2:-${TMPDIR:-/tmp}/slidora-listscroll-bench}
distinct=${3:-4}
"$(dirname "$0")/make-thumb-fixtures.sh" "$dir/source" "$distinct" >/dev/null
mkdir -p "$dir/list"
i=0
while [ "$i" -lt 500 ]; do
    name=$(printf 'photo%03d.jpg' "$i")
    [ -f "$dir/list/$name" ] || ln "$dir/source/photo$((i % distinct + 1)).jpg" "$dir/list/$name"
    i=$((i + 1))
done
QT_QPA_PLATFORM=offscreen exec "$bench" "$dir/list" "${ROUNDS:-5}"
