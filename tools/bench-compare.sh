#!/usr/bin/env bash
# Compares the staircase bench of another revision with the one of the working tree: builds
# REV (a git worktree in a temporary folder, Release) and the working tree (build/), runs the
# two benches in turn RUNS times each (default 9), so that both see the same load on the
# machine, and prints both signatures, the median times and their ratio. Both builds run
# ZIVOR_JOBS jobs at a time (default 4).
#
# Usage: tools/bench-compare.sh REV [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || $# -gt 2 || "$1" == "--help" || "$1" == "-h" ]]; then
    echo "Usage: tools/bench-compare.sh REV [RUNS]" >&2
    echo "Builds REV beside the working tree and runs both staircase benches interleaved," >&2
    echo "RUNS times each (default 9), printing both signatures and the ratio of the median" >&2
    echo "times. Both builds run ZIVOR_JOBS jobs at a time (default 4)." >&2
    exit 2
fi
rev=$1
runs=${2:-9}
if ! [[ "$runs" =~ ^[0-9]+$ ]] || ((runs < 1)); then
    echo "bench-compare: RUNS must be a positive number" >&2
    exit 2
fi
commit=$(git rev-parse --verify --quiet "$rev^{commit}") || {
    echo "bench-compare: $rev names no commit" >&2
    exit 2
}
jobs=${ZIVOR_JOBS:-4}

work=$(mktemp -d "${TMPDIR:-/tmp}/zivor-bench-compare-XXXXXX")
cleanup() {
    git worktree remove --force "$work/tree" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "== building $rev (${commit:0:12}) in $work/tree"
git worktree add --detach --quiet "$work/tree" "$commit"
cmake -S "$work/tree" -B "$work/tree/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/tree/build" -j "$jobs" --target zivor-bench >/dev/null
echo "== building the working tree in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target zivor-bench >/dev/null

other="$work/tree/build/bench/zivor-bench"
current="build/bench/zivor-bench"
# Both run on the working tree's positions, so the two signatures describe the same work.
positions="$PWD/bench/positions.txt"

# One run of a bench: its signature and its wall time in milliseconds, as "signature ms".
run_once() {
    local start end out
    start=$(date +%s%N)
    out=$("$1" "$positions" | tail -1)
    end=$(date +%s%N)
    echo "${out#signature } $(((end - start) / 1000000))"
}

# The median of the numbers given as arguments.
median() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

other_ms=() current_ms=()
other_sig="" current_sig=""
for ((i = 1; i <= runs; ++i)); do
    read -r sig ms < <(run_once "$other")
    other_sig=$sig
    other_ms+=("$ms")
    read -r sig ms < <(run_once "$current")
    current_sig=$sig
    current_ms+=("$ms")
    echo "run $i: $rev ${other_ms[-1]} ms, working tree ${current_ms[-1]} ms"
done

other_median=$(median "${other_ms[@]}")
current_median=$(median "${current_ms[@]}")
echo "$rev:         signature $other_sig, median $other_median ms of $runs runs"
echo "working tree: signature $current_sig, median $current_median ms of $runs runs"
awk -v a="$other_median" -v b="$current_median" \
    'BEGIN { if (b > 0) printf "ratio: %.2fx (%s time / working tree time)\n", a / b, "'"$rev"'" }'
if [[ "$other_sig" != "$current_sig" ]]; then
    echo "the signatures differ"
fi
