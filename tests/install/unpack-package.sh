#!/bin/sh
# Builds the Debian package of a build tree with CPack and unpacks it into a scratch root as
# dpkg would install it, for the package tests. Usage: unpack-package.sh CPACK BUILD_DIR WORK_DIR
# Leaves WORK_DIR/slidora_*.deb and WORK_DIR/root.
set -eu
cpack=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
# gzip: the test build is large and unstripped by the sanitizers; speed matters more than size.
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip
set -- "$work"/slidora_*.deb
[ -f "$1" ] || { echo "unpack-package: cpack wrote no package" >&2; exit 1; }
dpkg -x "$1" "$work/root"
