#!/usr/bin/env bash
# The fuzzing step of the CI run: builds the fuzz targets and runs every one of them for a short
# fixed time (FUZZ_CI_SECONDS, default 10, all at once) from the seed corpus, on a scratch copy
# so the repository's corpus stays as it is. A finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tools/fuzz.sh "${FUZZ_CI_SECONDS:-10}" --corpus "$scratch"
