#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer) and runs fuzz targets one after another.
#
#   scripts/fuzz.sh [TARGET...] [--minutes N] [--outside-seeds]
#       Runs each target (all by default) for N minutes (default 10) over its corpus
#       fuzz/corpus/TARGET, then merges the inputs that found new coverage into that corpus
#       (-merge=1, inputs cut to MERGE_MAX_LEN bytes, so the folder stays small). With
#       --outside-seeds it first gathers outside material into build/fuzz/seeds/TARGET (test
#       pictures that Debian packages ship, pictures converted with ImageMagick, sounds made
#       with sox/espeak-ng/lame/oggenc/flac, archives made with jlha) and seeds from it too;
#       seeds gathered by an earlier run are used whenever they are there.
#   scripts/fuzz.sh --seeds-only
#       Only gathers the outside seeds.
#   scripts/fuzz.sh [TARGET...] --runs N
#       CI: replays each corpus and fuzzes N runs per target; nothing is kept.
#
# Prints each target's runs, coverage (libFuzzer's cov/ft) and findings; exits non-zero when
# a target crashed, leaked, hung or tripped a sanitizer (the input is in
# build/fuzz/findings/TARGET/), or when the build failed. Fuzzing runs under `nice -n 19`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

minutes=10
runs=
outside=false
seeds_only=false
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) minutes=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --outside-seeds) outside=true; shift ;;
        --seeds-only) outside=true; seeds_only=true; shift ;;
        -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
        -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
if [ ${#targets[@]} -eq 0 ]; then
    for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi
for t in "${targets[@]}"; do
    [ -d "fuzz/corpus/$t" ] || { echo "fuzz.sh: no target $t (no fuzz/corpus/$t)" >&2; exit 2; }
done

MAX_LEN=32768 # longest input tried; long enough for small pictures, sounds, archives
MERGE_MAX_LEN=8192 # longest input kept in a corpus, so that corpora stay small
build=build/fuzz
work=$build/work
seeds=$build/seeds

nice -n 10 cmake --preset fuzz >/dev/null
nice -n 10 cmake --build --preset fuzz

# Leak reports stop a run, except the one library leak named in lsan.supp; undefined
# behaviour stops it too (the sanitizers report but go on by default).
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=1"

# --- outside seeds -------------------------------------------------------------------------

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_tools() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        sudo_if_needed apt-get update -qq
        sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
            --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

# Packages whose test suites ship pictures: unpacked, not installed (their tests need more).
picture_packages=(gdk-pixbuf-tests libsdl2-image-tests libjxl-testdata)

unpack_picture_packages() {
    local debs=$build/outside/debs tree=$build/outside/tree p
    mkdir -p "$debs" "$tree"
    for p in "${picture_packages[@]}"; do
        if ! ls "$debs/${p}_"*.deb >/dev/null 2>&1; then
            (cd "$debs" && apt-get download "$p" 2>/dev/null) || echo "fuzz.sh: cannot fetch $p" >&2
        fi
        for deb in "$debs/${p}_"*.deb; do [ -f "$deb" ] && dpkg-deb -x "$deb" "$tree"; done
    done
}

# Copies files up to 256 KiB matching find's arguments into folder $1, named after their path.
copy_small() {
    local to=$1; shift
    mkdir -p "$to"
    find "$build/outside/tree" -type f -size -257k \( "$@" \) -print0 |
        while IFS= read -r -d '' f; do
            cp "$f" "$to/$(echo "${f#"$build"/outside/tree/}" | tr '/ ' '__')"
        done
}

gather_pictures() {
    local p=$seeds/picture
    copy_small "$seeds/bmp" -iname '*.bmp' -o -iname '*.dib' -o -iname '*.ico'
    copy_small "$seeds/tga" -iname '*.tga'
    copy_small "$p" -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.gif' \
        -o -iname '*.tif' -o -iname '*.tiff' -o -iname '*.webp' -o -iname '*.bmp' \
        -o -iname '*.tga' -o -iname '*.pcx' -o -iname '*.ppm' -o -iname '*.pgm' -o -iname '*.ico'
    copy_small "$seeds/pic" -iname '*.jpg' -o -iname '*.jpeg'
    # The same pictures in the formats and variants no package ships, made with ImageMagick
    # and the codecs' own tools from a few small PNGs.
    local made=$build/outside/made n=0 f base
    mkdir -p "$made" "$seeds/pcx"
    for f in $(find "$build/outside/tree" -type f -iname '*.png' -size -40k | sort | head -n 24); do
        n=$((n + 1)); base=$made/p$n
        convert "$f" -resize '48x48>' "$base.png" 2>/dev/null || continue
        convert "$base.png" "$seeds/pcx/p$n.pcx" 2>/dev/null || true
        convert "$base.png" -colors 16 "$seeds/pcx/p$n-16.pcx" 2>/dev/null || true
        convert "$base.png" -colorspace gray "$seeds/pcx/p$n-grey.pcx" 2>/dev/null || true
        convert "$base.png" -monochrome "$seeds/pcx/p$n-mono.pcx" 2>/dev/null || true
        convert "$base.png" "BMP3:$seeds/bmp/p$n-v3.bmp" 2>/dev/null || true
        convert "$base.png" "BMP2:$seeds/bmp/p$n-v2.bmp" 2>/dev/null || true
        convert "$base.png" -colors 16 -compress RLE "BMP3:$seeds/bmp/p$n-rle4.bmp" 2>/dev/null || true
        convert "$base.png" -colors 200 -compress RLE "BMP3:$seeds/bmp/p$n-rle8.bmp" 2>/dev/null || true
        convert "$base.png" -compress RLE "$seeds/tga/p$n-rle.tga" 2>/dev/null || true
        convert "$base.png" -colors 64 -type palette "$seeds/tga/p$n-pal.tga" 2>/dev/null || true
        convert "$base.png" -interlace Plane -quality 60 "$p/p$n-progressive.jpg" 2>/dev/null || true
        convert "$base.png" -colorspace CMYK "$p/p$n-cmyk.jpg" 2>/dev/null || true
        convert "$base.png" -compress LZW "$p/p$n-lzw.tif" 2>/dev/null || true
        convert "$base.png" -compress Zip -depth 16 "$p/p$n-zip16.tif" 2>/dev/null || true
        cwebp -quiet "$base.png" -o "$p/p$n.webp" 2>/dev/null || true
        cwebp -quiet -lossless "$base.png" -o "$p/p$n-lossless.webp" 2>/dev/null || true
        if [ "$n" -le 6 ]; then # the HEIF encoders are slow
            heif-enc -q 40 "$base.png" -o "$p/p$n.heic" >/dev/null 2>&1 || true
            avifenc -s 10 "$base.png" "$p/p$n.avif" >/dev/null 2>&1 || true
        fi
        cp "$seeds/pcx/p$n.pcx" "$seeds/tga/p$n-rle.tga" "$p/" 2>/dev/null || true
    done
    # The imaging library reads a picture at an offset: eight control bytes (offset 0, a
    # 32 × 32 view, scale word 100, no turn), then the picture.
    mkdir -p "$seeds/imaginglib"
    for f in "$p"/*; do
        [ "$(stat -c %s "$f")" -le 65536 ] || continue
        { printf '\0\0\0\0\037\037\0\0'; cat "$f"; } >"$seeds/imaginglib/$(basename "$f")"
    done
}

# Runs a seed-making command; a seed that cannot be made is only reported.
seed() {
    "$@" >/dev/null 2>&1 || echo "fuzz.sh: could not make a seed: $*" >&2
}

gather_sounds() {
    local s=$seeds/media tmp=$build/outside/sound
    mkdir -p "$s" "$tmp"
    espeak-ng -w "$tmp/speech.wav" "Summer by the lake" 2>/dev/null ||
        sox -n -r 22050 -b 16 "$tmp/speech.wav" synth 0.6 sine 300-900
    seed sox "$tmp/speech.wav" -r 8000 -c 1 -b 16 -e signed "$tmp/short.wav" trim 0 0.25
    seed sox -n -r 48000 -c 6 -b 16 -e signed "$tmp/six.wav" synth 0.05 sine 440
    seed sox "$tmp/short.wav" -b 8 "$s/u8.wav"
    seed sox "$tmp/short.wav" -e a-law "$s/alaw.wav"
    seed sox "$tmp/short.wav" -e ima-adpcm "$s/ima.wav"
    seed sox "$tmp/short.wav" -e ms-adpcm "$s/ms.wav"
    seed sox "$tmp/short.wav" -e floating-point -b 32 "$s/float.wav"
    seed sox "$tmp/short.wav" -c 2 -r 44100 "$s/stereo.aiff"
    seed sox "$tmp/short.wav" "$s/short.au"
    seed cp "$tmp/six.wav" "$s/six.wav"
    seed flac -s -f -o "$s/short.flac" "$tmp/short.wav"
    seed flac -s -f --best -o "$s/six.flac" "$tmp/six.wav"
    seed oggenc -Q -q 0 -o "$s/short.ogg" "$tmp/short.wav"
    seed oggenc -Q -q 2 -o "$s/six.ogg" "$tmp/six.wav"
    seed lame --quiet -b 32 "$tmp/short.wav" "$s/short.mp3"
    seed lame --quiet -V 9 --resample 16 "$tmp/short.wav" "$s/vbr.mp3"
}

gather_archives() {
    local a=$seeds/lha tmp=$root/$build/outside/lha
    rm -rf "$tmp"; mkdir -p "$a" "$tmp/in"
    printf 'Summer 2001, the lake.\n' >"$tmp/in/TEXT.TXT"
    head -c 3000 /usr/bin/sox >"$tmp/in/PROGRAM.EXE"
    { yes 'images.dat images.sld ' || true; } | head -c 6000 >"$tmp/in/IMAGES.SLD"
    printf '' >"$tmp/in/EMPTY.DAT"
    # Stored and -lh5- members (what the stub reads) in header levels 0, 1 and 2, and -lh6-
    # and -lh7- members, which it must refuse.
    local level
    (cd "$tmp/in" &&
        for level in 0 1 2; do
            jlha "c${level}zq" "$tmp/stored-h$level.lzh" TEXT.TXT EMPTY.DAT
            jlha "c${level}o5q" "$tmp/lh5-h$level.lzh" TEXT.TXT PROGRAM.EXE IMAGES.SLD
        done
        jlha c1o6q "$tmp/lh6.lzh" IMAGES.SLD TEXT.TXT
        jlha c2o7q "$tmp/lh7.lzh" PROGRAM.EXE) >/dev/null 2>&1 || true
    cp "$tmp"/*.lzh "$a/" 2>/dev/null || true
    # The stub reads an archive after its own ELF image: the smallest ELF of its corpus,
    # followed by each archive.
    mkdir -p "$seeds/stub"
    local elf=fuzz/corpus/stub/plain64.bin at
    at=$(grep -abo -- '-lh' "$elf" | head -n 1 | cut -d: -f1)
    for f in "$a"/*.lzh; do
        { head -c $((at - 2)) "$elf"; cat "$f"; } >"$seeds/stub/$(basename "$f").bin"
    done
}

if $outside; then
    install_tools imagemagick webp libheif-examples libavif-bin sox libsox-fmt-all espeak-ng \
        lame vorbis-tools flac jlha-utils
    rm -rf "$seeds"
    unpack_picture_packages
    gather_pictures
    gather_sounds
    gather_archives
    du -sh "$seeds"/* | sed 's/^/seeds: /'
    $seeds_only && exit 0
fi

# --- running -------------------------------------------------------------------------------

mkdir -p "$build/logs"
summary=()
failed=0
for t in "${targets[@]}"; do
    program=$build/fuzz/fuzz_$t
    corpus=fuzz/corpus/$t
    log=$build/logs/$t.log
    found=$build/findings/$t/
    rm -rf "$work/$t"; mkdir -p "$work/$t" "$found"
    extra=()
    [ -d "$seeds/$t" ] && extra+=("$seeds/$t")
    if [ -n "$runs" ]; then
        limit=(-runs="$runs" -max_total_time=60) # the time only bounds a slow target
    else
        limit=(-max_total_time=$((minutes * 60)))
    fi
    # New inputs go to the work folder; the corpus and seeds are only read.
    status=ok
    nice -n 19 "$program" "${limit[@]}" -max_len=$MAX_LEN -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$found" "$work/$t" "$corpus" "${extra[@]}" \
        >"$log" 2>&1 || status=FINDING
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    coverage=$( (grep -E '^#[0-9]+.*cov: ' "$log" || true) | tail -n 1 |
        sed -E 's/.*(cov: [0-9]+ ft: [0-9]+).*/\1/')
    if [ "$status" != ok ]; then
        failed=1
        grep -m 3 -E 'ERROR|SUMMARY|Test unit written' "$log" | sed "s/^/$t: /" >&2
    elif [ -z "$runs" ]; then
        nice -n 19 "$program" -merge=1 -max_len=$MERGE_MAX_LEN -timeout=20 "$corpus" "$work/$t" \
            "${extra[@]}" >"$build/logs/$t.merge.log" 2>&1 ||
            { status="MERGE FAILED"; failed=1; }
    fi
    files=$(find "$corpus" -type f | wc -l)
    size=$(du -s --apparent-size -k "$corpus" | cut -f1)
    summary+=("$(printf '%-14s %10s runs  %-22s corpus %4d files %6d KiB  %s' \
        "$t" "${executed:-?}" "${coverage:-cov: ?}" "$files" "$size" "$status")")
    echo "${summary[-1]}"
done

echo
if [ -n "$runs" ]; then echo "fuzz: $runs runs per target"; else echo "fuzz: $minutes min per target"; fi
printf '%s\n' "${summary[@]}"
exit $failed
