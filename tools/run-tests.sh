#!/usr/bin/env bash
# The whole test run: builds the engine and runs every test twice, in an optimised build and in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, the Windows engines under Wine,
# then the web board's test in a browser and every fuzz target for a short time. A failing
# suite does not stop the others; the last line counts them all.
set -uo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'TEXT'
Usage: tools/run-tests.sh [--help]

Installs the Debian packages that are missing (tools/install-deps.sh), then runs in order:
  0. the layer check (tools/check-layers.sh) and its own test (tests/check-layers-test.sh)
  1. the optimised build in build/ and its CTest tests
  2. the Windows engines, cross-built into build-windows/, under Wine against build/
     (tools/wine-tests.sh)
  3. the build with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ and its
     CTest tests
  4. the web board's browser test: npm ci in tests/webboard/browser, then node --test with
     headless Chromium against build/webboard/zivor-board
  5. every fuzz target for 10 seconds (tools/fuzz-ci.sh; FUZZ_CI_SECONDS sets the time)
Builds and tests run $ZIVOR_JOBS at a time (default: every processor).
A failing suite does not stop the others. The last line counts the layer check, each case of its
test, every CTest test, every browser test, every Wine check and every fuzz target as
"N passed, N failed"; a step that fails before
its tests can run (an install, a build) counts as one failed. The exit status is 0 when nothing failed, 1
otherwise.
TEXT
}

case "${1:-}" in
-h | --help)
    usage
    exit 0
    ;;
"") ;;
*)
    usage >&2
    exit 2
    ;;
esac

jobs=${ZIVOR_JOBS:-$(nproc)}
# The scripts it runs build and run as many at a time.
export ZIVOR_JOBS=$jobs
passed=0
failed=0
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Counts a step that failed before its tests could run, or without saying which, as one failure.
step_failed() {
    echo "run-tests: $1 failed" >&2
    failed=$((failed + 1))
}

# Runs the CTest tests of a build folder (through the command prefix given after it, such as
# env with sanitizer settings) and adds their counts.
run_ctest() {
    local dir=$1
    shift
    "$@" ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$logs/ctest.txt"
    local status=${PIPESTATUS[0]}
    local counts
    counts=$(sed -nE 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' "$logs/ctest.txt" | tail -1)
    if [ -z "$counts" ]; then
        step_failed "ctest in $dir"
        return
    fi
    local bad=${counts% *} total=${counts#* }
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then step_failed "ctest in $dir"; fi
}

# Runs a script whose last line is "PREFIX: N passed, N failed", showing its output, and adds its
# counts; NAME names it when it fails without saying how many.
run_counted() {
    local name=$1 prefix=$2
    shift 2
    "$@" 2>&1 | tee "$logs/counted.txt"
    local status=${PIPESTATUS[0]} counts
    counts=$(sed -nE "s/^$prefix: ([0-9]+) passed, ([0-9]+) failed\$/\\1 \\2/p" "$logs/counted.txt")
    if [ -z "$counts" ]; then
        step_failed "$name"
        return
    fi
    passed=$((passed + ${counts% *}))
    failed=$((failed + ${counts#* }))
    if [ "$status" -ne 0 ] && [ "${counts#* }" -eq 0 ]; then step_failed "$name"; fi
}

tools/install-deps.sh || step_failed "installing the packages"

# The layer order of the includes, and the check's own cases; both need no build.
if tools/check-layers.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
run_counted "the layer check's test" check-layers-test tests/check-layers-test.sh

release_built=0
if cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j "$jobs"; then
    release_built=1
    run_ctest build
else
    step_failed "the optimised build"
fi

# The Windows engines: cross-built with MinGW-w64 into build-windows/ and run under Wine against
# the Linux programs just built. The script's last line gives its counts.
if [ "$release_built" -ne 1 ]; then
    echo "run-tests: the Wine checks need the optimised build; skipped" >&2
else
    run_counted "the Wine checks" wine tools/wine-tests.sh build build-windows
fi

if cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIVOR_SANITIZE=ON \
    -DZIVOR_BENCH=OFF && cmake --build build-sanitize -j "$jobs"; then
    run_ctest build-sanitize env ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
else
    step_failed "the sanitizer build"
fi

# The web board in a real browser: Debian's Chromium driven by playwright-core from the
# committed lock file. A browser that cannot start fails the test. Its TAP report is shown and
# kept, and the counts come from it.
if [ "$release_built" -ne 1 ]; then
    echo "run-tests: the browser test needs the optimised build; skipped" >&2
elif (cd tests/webboard/browser && npm ci --no-audit --no-fund); then
    ZIVOR_BOARD=build/webboard/zivor-board ZIVOR_SCREENSHOT_DIR=build \
        node --test --test-reporter=tap tests/webboard/browser/board.test.mjs |
        tee "$logs/browser.tap"
    status=${PIPESTATUS[0]}
    good=$(sed -n 's/^# pass //p' "$logs/browser.tap" 2>/dev/null | tail -1)
    bad=$(sed -n 's/^# \(fail\|cancelled\) //p' "$logs/browser.tap" 2>/dev/null |
          awk '{s += $1} END {print s + 0}')
    if [ -z "$good" ]; then
        step_failed "the browser test"
    else
        passed=$((passed + good))
        failed=$((failed + bad))
        if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then step_failed "the browser test"; fi
    fi
else
    step_failed "npm ci for the browser test"
fi

# Every fuzz target for a few seconds, built with clang; a finding fails its target.
tools/fuzz-ci.sh 2>&1 | tee "$logs/fuzz.txt"
status=${PIPESTATUS[0]}
good=$(grep -cE '^fuzz-[a-z0-9-]+: .*: passed$' "$logs/fuzz.txt")
bad=$(grep -cE '^fuzz-[a-z0-9-]+: .*: FAILED' "$logs/fuzz.txt")
passed=$((passed + good))
failed=$((failed + bad))
if [ "$status" -ne 0 ] && [ "$bad" -eq 0 ]; then step_failed "fuzzing"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
