#!/bin/sh
# Runs the stand-alone build benchmark on generated photos (made once, kept in a cache
# folder): serial PIC conversion against the build's parallel conversion and the whole build.
#   run-export-bench.sh EXPORTBENCH [COUNT] [MEGAPIXELS] [DIR]
set -eu
bench=${1:?usage: run-export-bench.sh EXPORTBENCH [COUNT] [MEGAPIXELS] [DIR]}
count=${2:-40}
megapixels=${3:-12}
dir=${4:-${TMPDIR:-/tmp}/slidora-export-bench}
mkdir -p "$dir"
exec "$bench" "$dir" "$count" "$megapixels"
