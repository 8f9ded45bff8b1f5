#!/bin/sh
# Makes the LHA benchmark's corpora once (kept in a cache folder) and runs the benchmark on
# each, whole process against whole process:
#   photos     the pictures of Debian's mate-backgrounds package (JPEG and PNG photographs and
#              artwork, installed when missing)
#   textlike   English text, a program binary, spoken narration (espeak-ng) and a WAV of tones
#              and pink noise (sox)
#   generated  photo-like JPEGs and a BMP from seeded ImageMagick plasma fractals, random bytes
#   run-lha-bench.sh LHABENCH [DIR] [REPEATS]
# Needs convert (ImageMagick), sox and espeak-ng to make the corpora; the benchmark compares
# with jlha, lhasa and gzip when they are installed.
set -eu
bench=${1:?usage: run-lha-bench.sh LHABENCH [DIR] [REPEATS]}
dir=${2:-${TMPDIR:-/tmp}/slidora-lha-bench}
repeats=${3:-3}
. "$(dirname "$0")/need-tools.sh"
need_tools convert sox espeak-ng
backgrounds=$(photo_folder)
mkdir -p "$dir/photos" "$dir/textlike" "$dir/generated"

# Each file is written under a temporary name first, so an interrupted run is redone.
make() { # FILE COMMAND... (the command writes "FILE.part")
    file=$1
    shift
    [ -f "$file" ] && return 0
    "$@" && mv "$file.part" "$file"
}
photo() { # SEED SIZE QUALITY OUT
    convert -seed "$1" -size "$2" plasma:fractal -blur 0x1 -seed "$1" -attenuate 0.3 \
        +noise Gaussian -quality "$3" "JPG:$4"
}

find "$backgrounds" -type f \( -name '*.jpg' -o -name '*.png' \) | while read -r picture; do
    make "$dir/photos/$(basename "$picture")" cp "$picture" "$dir/photos/$(basename "$picture").part"
done

t=$dir/textlike
make "$t/text.txt" sh -c "cat /usr/share/common-licenses/* > '$t/text.txt.part'"
make "$t/program.bin" cp "$(command -v cmake)" "$t/program.bin.part"
make "$t/narration.wav" sh -c "head -c 6000 /usr/share/common-licenses/GPL-3 |
    espeak-ng --stdin -w '$t/narration.wav.part'"
make "$t/music.wav" sh -c "sox -n -r 44100 -c 2 -b 16 '$t/tone.wav' synth 8 sine 220-880 sine 330-990 &&
    sox -n -r 44100 -c 2 -b 16 '$t/noise.wav' synth 8 pinknoise vol 0.2 &&
    sox -m '$t/tone.wav' '$t/noise.wav' -t wav '$t/music.wav.part' &&
    rm '$t/tone.wav' '$t/noise.wav'"

g=$dir/generated
make "$g/photo1.jpg" photo 1 2400x1800 90 "$g/photo1.jpg.part"
make "$g/photo2.jpg" photo 2 1600x1200 85 "$g/photo2.jpg.part"
make "$g/photo3.jpg" photo 3 1024x768 95 "$g/photo3.jpg.part"
make "$g/photo4.bmp" convert -seed 4 -size 800x600 plasma:fractal -blur 0x1 "BMP3:$g/photo4.bmp.part"
make "$g/random.bin" sh -c "head -c 2000000 /dev/urandom > '$g/random.bin.part'"

for corpus in photos textlike generated; do
    "$bench" "$dir/$corpus" "$repeats"
    echo
done
