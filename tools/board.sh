#!/usr/bin/env bash
# Builds everything, then starts the web board on http://127.0.0.1:8020/ (open it in a
# browser; Ctrl-C stops it). Arguments go to zivor-board, e.g. --port 8030 or --engine PATH.
# The build shows its progress: the first one takes a few minutes, later ones only rebuild
# what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

echo "Building zivor (build/) ..."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"
echo "Starting the web board ..."

exec build/webboard/zivor-board "$@"
