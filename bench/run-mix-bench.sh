#!/bin/sh
# Makes the mixer benchmark's material once: spoken narration from espeak-ng (22.05 kHz mono,
# real speech) and two minutes of 44.1 kHz stereo music as Ogg Vorbis and FLAC (sox: a chord
# with tremolo and noise, so the codecs work as on music), then runs the benchmark on one core
# for each music file.
#   run-mix-bench.sh MIXBENCH [DIR] [SECONDS] [RUNS]
set -eu
bench=${1:?usage: run-mix-bench.sh MIXBENCH [DIR] [SECONDS] [RUNS]}
dir=${2:-${TMPDIR:-/tmp}/slidora-mix-bench}
seconds=${3:-120}
runs=${4:-7}
. "$(dirname "$0")/need-tools.sh"
need_tools espeak-ng sox taskset
mkdir -p "$dir"
if [ ! -f "$dir/narration.wav" ]; then
    espeak-ng -w "$dir/narration.part.wav" "Here we are at the lake, early in the morning. \
The mist is still on the water, and the hills behind are only just catching the light."
    mv "$dir/narration.part.wav" "$dir/narration.wav"
fi
for kind in ogg flac; do
    out="$dir/music.$kind"
    [ -f "$out" ] && continue
    sox -n -r 44100 -c 2 "$dir/music.part.$kind" synth 120 sine 220 sine 277 sine 330 \
        pinknoise tremolo 3 40 vol 0.3
    mv "$dir/music.part.$kind" "$out"
done
for kind in ogg flac; do
    taskset -c 0 "$bench" "$dir/music.$kind" "$dir/narration.wav" "$seconds" "$runs"
done
