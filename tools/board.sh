#!/usr/bin/env bash
# Builds everything, then starts the web board on http://127.0.0.1:8020/ (open it in a
# browser; Ctrl-C stops it). Arguments go to zivor-board, e.g. --port 8030 or --engine PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

exec build/webboard/zivor-board "$@"
