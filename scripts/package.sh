#!/usr/bin/env bash
# Builds the Debian package: the release build (no tests), packed by CPack with the
# dependencies dpkg-shlibdeps finds. The package lands in build/release/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release
(cd build/release && cpack -G DEB)
ls build/release/slidora_*.deb
