#!/bin/sh
# Makes the LHA benchmark's corpus once (kept in a cache folder) and runs the benchmark on it:
# a program binary, photo-like JPEGs and a BMP from seeded ImageMagick plasma fractals, a WAV
# made by sox (tones and pink noise), English text and random bytes.
#   run-lha-bench.sh LHABENCH [DIR] [REPEATS]
# Needs convert (ImageMagick) and sox to make the corpus; the benchmark compares with jlha,
# lhasa and gzip when they are installed.
set -eu
bench=${1:?usage: run-lha-bench.sh LHABENCH [DIR] [REPEATS]}
dir=${2:-${TMPDIR:-/tmp}/slidora-lha-bench}
repeats=${3:-3}
command -v convert >/dev/null || { echo "ImageMagick's convert is needed" >&2; exit 2; }
command -v sox >/dev/null || { echo "sox is needed" >&2; exit 2; }
mkdir -p "$dir"

# Each file is written under a temporary name first, so an interrupted run is redone.
make() { # NAME COMMAND... (the command writes "$dir/NAME.part")
    name=$1
    shift
    [ -f "$dir/$name" ] && return 0
    "$@" && mv "$dir/$name.part" "$dir/$name"
}
photo() { # SEED SIZE QUALITY OUT
    convert -seed "$1" -size "$2" plasma:fractal -blur 0x1 -seed "$1" -attenuate 0.3 \
        +noise Gaussian -quality "$3" "JPG:$4"
}
make program.bin cp "$(command -v cmake)" "$dir/program.bin.part"
make photo1.jpg photo 1 2400x1800 90 "$dir/photo1.jpg.part"
make photo2.jpg photo 2 1600x1200 85 "$dir/photo2.jpg.part"
make photo3.jpg photo 3 1024x768 95 "$dir/photo3.jpg.part"
make photo4.bmp convert -seed 4 -size 800x600 plasma:fractal -blur 0x1 "BMP3:$dir/photo4.bmp.part"
make music.wav sh -c "sox -n -r 44100 -c 2 -b 16 '$dir/tone.wav' synth 8 sine 220-880 sine 330-990 &&
    sox -n -r 44100 -c 2 -b 16 '$dir/noise.wav' synth 8 pinknoise vol 0.2 &&
    sox -m '$dir/tone.wav' '$dir/noise.wav' -t wav '$dir/music.wav.part' &&
    rm '$dir/tone.wav' '$dir/noise.wav'"
make text.txt sh -c "cat /usr/share/common-licenses/* > '$dir/text.txt.part'"
make random.bin sh -c "head -c 2000000 /dev/urandom > '$dir/random.bin.part'"
exec "$bench" "$dir" "$repeats"
