#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them, all at the same time, each for a fixed
# time. The corpus grows in a folder outside the repository (build-fuzz/corpus/TARGET by
# default), seeded from fuzz/corpus/TARGET; every finding is kept in build-fuzz/findings/TARGET
# and makes the script fail. --merge then adds the new inputs that widen the coverage,
# minimised, to the seed corpus of the repository.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: tools/fuzz.sh [SECONDS] [options]
  SECONDS           run time of every target (default 600)
  --targets "A B"   the targets to run (default: all): exchange book-lookup learning brain
                    book-records board-file psq openings config http-request
  --workers N       fuzzing processes per target (default 1)
  --corpus DIR      where the grown corpora live (default build-fuzz/corpus)
  --merge           after the run, merge the new inputs that add coverage into fuzz/corpus
  --build-dir DIR   the build folder of the targets, findings and logs (default build-fuzz)
  --no-build        use the targets already built there
The build runs ZIVOR_JOBS jobs at a time (default 6).
TEXT
}

seconds=600
targets="exchange book-lookup learning brain book-records board-file psq openings config http-request"
workers=1
build_dir=build-fuzz
corpus_root=
merge=0
build=1
while [ $# -gt 0 ]; do
    case "$1" in
    --targets) targets="$2"; shift 2 ;;
    --workers) workers="$2"; shift 2 ;;
    --corpus) corpus_root="$2"; shift 2 ;;
    --build-dir) build_dir="$2"; shift 2 ;;
    --merge) merge=1; shift ;;
    --no-build) build=0; shift ;;
    -h|--help) usage; exit 0 ;;
    [0-9]*) seconds="$1"; shift ;;
    *) usage >&2; exit 2 ;;
    esac
done

corpus_root=${corpus_root:-$build_dir/corpus}
if [ "$build" -eq 1 ]; then
    cmake -S . -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZIVOR_FUZZ=ON -DZIVOR_BENCH=OFF >/dev/null
    cmake --build "$build_dir" -j "${ZIVOR_JOBS:-6}" --target fuzz-all
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Findings of earlier runs stay; only those newer than this mark count for this run.
mkdir -p "$build_dir"
mark="$build_dir/.fuzz-run-start"
touch "$mark"
pids=()
for t in $targets; do
    corpus=$(realpath -m "$corpus_root/$t")
    findings=$(realpath -m "$build_dir/findings/$t")
    logs="$build_dir/logs/$t"
    rm -rf "$logs"
    mkdir -p "$corpus" "$findings" "$logs"
    cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
    args=(-max_total_time="$seconds" -timeout=20 -max_len=8192 -print_final_stats=1
          -artifact_prefix="$findings/")
    if [ "$workers" -gt 1 ]; then
        # Each job runs until the time is up; libFuzzer starts a new one only after a finding.
        args+=(-jobs="$workers" -workers="$workers")
    fi
    # libFuzzer writes the logs of its jobs into the working directory.
    target=$(realpath "$build_dir/fuzz/fuzz-$t")
    (cd "$logs" && exec "$target" "${args[@]}" "$corpus" >run.log 2>&1) &
    pids+=($!)
done

failed=0
i=0
for t in $targets; do
    status=0
    wait "${pids[$i]}" || status=$?
    i=$((i + 1))
    runs=$(cat "$build_dir"/logs/"$t"/*.log | sed -n 's/^stat::number_of_executed_units: //p' |
           awk '{s += $1} END {print s + 0}')
    found=$(find "$build_dir"/findings/"$t" -type f -newer "$mark" | wc -l)
    # The last word is the target's verdict, which tools/run-tests.sh counts.
    verdict=passed
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
        verdict="FAILED (exit status $status)"
        failed=1
    fi
    echo "fuzz-$t: $runs executions in ${seconds} s x $workers, $found finding(s): $verdict"
done

if [ "$merge" -eq 1 ]; then
    for t in $targets; do
        "$build_dir"/fuzz/fuzz-"$t" -merge=1 -max_len=8192 fuzz/corpus/"$t" "$corpus_root/$t" \
            >"$build_dir"/logs/"$t"/merge.log 2>&1
        echo "fuzz-$t: $(ls fuzz/corpus/"$t" | wc -l) seed inputs after merging"
    done
fi
if [ "$failed" -ne 0 ]; then
    echo "fuzzing found faults: see $build_dir/findings and $build_dir/logs" >&2
    exit 1
fi
