#!/usr/bin/env bash
# Builds the engine and the manager, showing the build's progress, then lets the engine play one
# game against itself through zivor-manager at one second per move, showing the board after
# every move. Extra arguments go to the manager after the defaults, so they can change them
# (e.g. --move-time 3, --games 2).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/build.sh
build_targets zivor zivor-manager

exec build/manager/zivor-manager --move-time 1 --show-board "$@" build/engine/zivor build/engine/zivor
