#!/usr/bin/env bash
# Builds the engine and runs every test twice, in an optimised build and in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows engines under Wine, then the web
# board's test in a browser and every fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The Windows engines: cross-built with MinGW-w64 into build-windows/ and run under Wine
# against the Linux programs just built.
BUILD_JOBS="$jobs" tools/wine-tests.sh build build-windows

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIVOR_SANITIZE=ON -DZIVOR_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The web board in a real browser: Debian's Chromium driven by playwright-core from the
# committed lock file. A browser that cannot start fails the run.
(cd tests/webboard/browser && npm ci --no-audit --no-fund)
ZIVOR_BOARD=build/webboard/zivor-board ZIVOR_SCREENSHOT_DIR=build \
    node --test tests/webboard/browser/board.test.mjs

# Every fuzz target for a few seconds, built with clang; a finding fails the run.
FUZZ_BUILD_JOBS="$jobs" tools/fuzz-ci.sh
