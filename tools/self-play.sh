#!/usr/bin/env bash
# Builds everything, then lets the engine play one game against itself through zivor-manager
# at one second per move, showing the board after every move. Extra arguments go to the
# manager after the defaults, so they can change them (e.g. --move-time 3, --games 2).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

exec build/tools/zivor-manager --move-time 1 --show-board "$@" build/engine/zivor build/engine/zivor
