#!/usr/bin/env bash
# Installs what is needed, builds the editor and starts it with the given parameters.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target slidora
exec build/dev/editor/slidora "$@"
