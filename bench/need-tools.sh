#!/bin/sh
# Sourced by the benchmark scripts: `need_tools TOOL...` stops with a message when a tool is
# missing; `photo_folder` prints the folder of Debian's mate-backgrounds pictures (real JPEG and
# PNG photographs), installing the package first when it is missing and this runs as root.
need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh)" >&2; exit 2; }
    done
}
photo_folder() {
    folder=/usr/share/backgrounds/mate
    if [ ! -d "$folder" ]; then
        if [ "$(id -u)" -eq 0 ]; then
            apt-get update >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y mate-backgrounds >&2
        else
            echo "install Debian's mate-backgrounds package for the photos" >&2
            exit 2
        fi
    fi
    echo "$folder"
}
