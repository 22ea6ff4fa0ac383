# The build step of the scripts that build the programs they then run (self-play, board,
# play-example); sourced, it expects to run in the repository's top folder.

# Installs the Debian packages that are missing, configures the Release build in build/ and
# builds only the targets named, ZIVOR_JOBS jobs at a time (default: every processor). It
# prints one line per file compiled or program linked, or with --quiet first only the errors.
build_targets() {
    local quiet=0
    if [ "${1:-}" = --quiet ]; then
        quiet=1
        shift
    fi
    tools/install-deps.sh
    local targets=()
    for target in "$@"; do targets+=(--target "$target"); done
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    if [ "$quiet" -eq 1 ]; then
        cmake --build build -j "${ZIVOR_JOBS:-$(nproc)}" "${targets[@]}" >/dev/null
        return
    fi
    echo "Building $* in build/ (a first build takes a while)..."
    cmake --build build -j "${ZIVOR_JOBS:-$(nproc)}" "${targets[@]}" |
        { grep --line-buffered -E '^\[ *[0-9]+(%|/[0-9]+)\] (Building|Linking)' || true; }
    echo "Build done."
}
