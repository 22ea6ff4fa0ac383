#!/usr/bin/env bash
# Builds the web board and the engine it runs, then starts the board on http://127.0.0.1:8020/
# (open it in a browser; Ctrl-C stops it). Arguments go to zivor-board, e.g. --port 8030 or
# --engine PATH. The build shows its progress: the first one takes a few minutes, later ones
# only rebuild what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/build.sh
build_targets zivor-board zivor
echo "Starting the web board ..."

exec build/webboard/zivor-board "$@"
