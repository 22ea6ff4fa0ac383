#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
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

packages=(g++ make cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang-format
          libcpp-httplib-dev nlohmann-json3-dev chromium clang)
# The browser test runs on Node.js with npm; a machine that has them already keeps its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi
install_missing "${packages[@]}"
# The fuzz targets link libFuzzer and the sanitizer runtimes of the machine's clang.
install_missing "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
