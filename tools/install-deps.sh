#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing. Groups named
# as arguments add the packages of the Windows build and its checks:
#   cross    the MinGW-w64 cross compiler (tools/build-windows.sh)
#   wine     Wine, to run the Windows programs (tools/wine-tests.sh)
#   release  zip, for the release archives (tools/release.sh)
set -euo pipefail

# Installs those of the named packages that are not installed yet.
install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}

# zlib and brotli: the board's bench and API test build compressed request bodies to send.
packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang-format
          nlohmann-json3-dev zlib1g-dev libbrotli-dev chromium clang)
# The browser test runs on Node.js with npm; a machine that has them already keeps its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi
for group in "$@"; do
    case "$group" in
    cross) packages+=(g++-mingw-w64-x86-64-posix) ;;
    wine) packages+=(wine64 wine) ;;
    release) packages+=(zip) ;;
    *)
        echo "install-deps: unknown group $group (cross, wine, release)" >&2
        exit 2
        ;;
    esac
done
install_missing "${packages[@]}"
# The fuzz targets link libFuzzer and the sanitizer runtimes of the machine's clang.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
