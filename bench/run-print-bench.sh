#!/bin/sh
# Runs the print benchmark on generated photos (made once, kept in a cache folder): a show of
# SLIDES slides naming COUNT distinct 12-megapixel JPEGs in turn, printed to PDF beside
# decoding its pictures alone.
#   run-print-bench.sh PRINTBENCH [SLIDES] [LAYOUT] [DPI] [COUNT] [DIR]
set -eu
bench=${1:?usage: run-print-bench.sh PRINTBENCH [SLIDES] [LAYOUT] [DPI] [COUNT] [DIR]}
slides=${2:-500}
layout=${3:-1}
dpi=${4:-600}
count=${5:-25}
dir=${6:-${TMPDIR:-/tmp}/slidora-print-bench}
FIXTURE_FORMATS=jpg "$(dirname "$0")/make-thumb-fixtures.sh" "$dir" "$count" >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec "$bench" "$dir" "$count" "$slides" "$layout" "$dpi"
