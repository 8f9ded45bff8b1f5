# Sourced by the benchmark scripts that need large generated photos.
# make_plasma_photos DIR COUNT: photo1.jpg .. photoCOUNT.jpg in DIR, 24-megapixel (6000 × 4000)
# photo-like JPEGs from seeded ImageMagick plasma fractals with grain, made once (each written
# under a temporary name first, so an interrupted run is redone).
make_plasma_photos() {
    mkdir -p "$1"
    seed=1
    while [ "$seed" -le "$2" ]; do
        out="$1/photo$seed.jpg"
        if [ ! -f "$out" ]; then
            convert -seed "$seed" -size 1500x1000 plasma:fractal -blur 0x1 -resize 6000x4000! \
                -seed "$seed" -attenuate 0.3 +noise Gaussian -quality 90 "JPG:$out.part"
            mv "$out.part" "$out"
        fi
        seed=$((seed + 1))
    done
}
