#!/usr/bin/env bash
# Cross-builds the Windows engines (zivor.exe, pbrain-zivor.exe) and zivor-bench.exe with
# Debian's MinGW-w64, statically linked, into their own build folder. Installs the compiler
# when it is missing.
set -euo pipefail

usage() {
    cat <<'TEXT'
Usage: tools/build-windows.sh [BUILD_DIR]
Builds zivor.exe, pbrain-zivor.exe and zivor-bench.exe for 64-bit Windows into BUILD_DIR
(default: build-windows in the source tree): BUILD_DIR/engine/ holds the engines,
BUILD_DIR/bench/ the bench, ZIVOR_JOBS jobs at a time (default: every processor). Needs Debian's g++-mingw-w64-x86-64-posix, installed here by
tools/install-deps.sh when missing (as root, or with sudo).
TEXT
}

case "${1:-}" in
-h | --help)
    usage
    exit 0
    ;;
esac
cd "$(dirname "$0")/.."
build_dir="${1:-build-windows}"

# The cross compiler, and the native one for the pattern generator that runs during the build.
tools/install-deps.sh cross

jobs="${ZIVOR_JOBS:-$(nproc)}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake"
cmake --build "$build_dir" -j "$jobs"
echo "Windows programs: $build_dir/engine/zivor.exe $build_dir/engine/pbrain-zivor.exe" \
    "$build_dir/bench/zivor-bench.exe"
