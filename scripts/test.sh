#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# builds the benchmarks (not run: they only have to compile) and runs the whole test suite
# (unit, widget and fuzz-corpus replay tests); then builds everything again with clang in the
# fuzz preset and runs each libFuzzer target briefly over its corpus, so that a construct one
# compiler rejects or a fuzz finding fails too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset asan
cmake --build --preset asan
cmake --build --preset asan --target benchmarks
ctest --preset asan -j2 --timeout 600
scripts/fuzz.sh --runs 2000
