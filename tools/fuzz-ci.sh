#!/usr/bin/env bash
# The fuzzing step of the CI run: builds the fuzz targets and runs every one of them for a short
# fixed time (FUZZ_CI_SECONDS, default 10, all at once) from the seed corpus, on a scratch copy
# so the repository's corpus stays as it is. A finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

# It takes no arguments: a --help must not start the build and the run.
if [ $# -gt 0 ]; then
    echo "Usage: tools/fuzz-ci.sh   (FUZZ_CI_SECONDS=N sets the time per target, default 10)"
    echo "Builds the fuzz targets in build-fuzz/ with clang and runs each from its seed corpus."
    [ "$1" = --help ] || [ "$1" = -h ] && exit 0
    exit 2
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tools/fuzz.sh "${FUZZ_CI_SECONDS:-10}" --corpus "$scratch"
