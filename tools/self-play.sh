#!/usr/bin/env bash
# Builds everything, showing the build's progress, then lets the engine play one game against
# itself through zivor-manager at one second per move, showing the board after every move.
# Extra arguments go to the manager after the defaults, so they can change them (e.g.
# --move-time 3, --games 2).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

echo "Building in build/ (a first build takes a while)..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# One line per file compiled or program linked; errors come through on standard error.
cmake --build build -j "$(nproc)" |
    { grep --line-buffered -E '^\[ *[0-9]+(%|/[0-9]+)\] (Building|Linking)' || true; }
echo "Build done."

exec build/manager/zivor-manager --move-time 1 --show-board "$@" build/engine/zivor build/engine/zivor
