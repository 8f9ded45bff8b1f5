#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config git ccache
    # toolkit and libraries
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libtiff-dev
    libheif-dev libavif-dev libwebp-dev
    libsndfile1-dev libsamplerate0-dev libsdl2-dev
    # tests: GoogleTest, fonts for the offscreen platform, picture and archive tools
    libgtest-dev libgmock-dev fonts-dejavu-core imagemagick lhasa jlha-utils sox
    # fuzzing with libFuzzer (the "fuzz" preset); benchmarks compare with vipsthumbnail and
    # work on real photographs (a desktop-background package) and spoken narration
    clang libclang-rt-14-dev libvips-tools mate-backgrounds espeak-ng
    # looking at the editor as a user does: a virtual display, input and accessibility
    xvfb xdotool x11-utils at-spi2-core python3-pyatspi openbox dbus-daemon
    # opening the help pages in the desktop's browser
    xdg-utils
    # printing: Arial's metrics (Liberation Sans) for labels and comments; PDF pages to PNG
    fonts-liberation2 poppler-utils
    # desktop integration: validating the menu entry, file type and metainfo; rendering the icons
    desktop-file-utils appstream shared-mime-info libfile-mimeinfo-perl librsvg2-bin file
    # packaging: the Debian package (dpkg-shlibdeps)
    dpkg-dev fakeroot
)

sudo_if_needed() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
        echo "install-deps: run this script as root, or install them with your package tool." >&2
        exit 1
    fi
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
    sudo_if_needed apt-get update
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
