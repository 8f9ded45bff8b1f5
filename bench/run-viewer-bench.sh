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
. "$(dirname "$0")/plasma-photos.sh"
make_plasma_photos "$dir" 4
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} exec "$bench" "$dir" "$changes"
