#!/usr/bin/env bash
# Builds the release archives from the committed tree (HEAD, exported into a temporary folder,
# so nothing uncommitted or left over in a build folder gets in) and writes them to dist/:
# the Windows zip in the layout tournaments take, the Linux tarball, and their checksums.
set -euo pipefail

usage() {
    cat <<'TEXT'
Usage: tools/release.sh
Builds HEAD from a clean export and writes to dist/:
  zivor-VERSION-windows-x64.zip    pbrain-zivor.exe and zivor.exe at the top, their folders
                                   pbrain-zivor\ and zivor\ (empty), README.md, LICENSE,
                                   THIRD-PARTY-NOTICES.txt, ENGINES.txt, QUICKSTART-WINDOWS.txt
  zivor-VERSION-linux-x86_64.tar.gz  bin/ with zivor, pbrain-zivor, zivor-manager,
                                   zivor-book, zivor-board, zivor-check-wins and the engines'
                                   folder bin/Zivor/, README.md, LICENSE,
                                   THIRD-PARTY-NOTICES.txt, share/doc/zivor/
  SHA256SUMS                       the checksums of both
VERSION is the CMake project's version. Uncommitted changes are not part of the release.
The builds run ZIVOR_JOBS jobs at a time (default: every processor).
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
cd "$(dirname "$0")/.."
root="$PWD"
tools/install-deps.sh cross release

if [ -n "$(git status --porcelain)" ]; then
    echo "release: the working tree has uncommitted changes; building HEAD without them"
fi
commit="$(git rev-parse --short HEAD)"
stamp="$(git log -1 --format=%ct HEAD)"
jobs="${ZIVOR_JOBS:-$(nproc)}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
git archive HEAD | tar -x -C "$work/src"

echo "release: building the Linux programs of $commit"
cmake -S "$work/src" -B "$work/linux" -DCMAKE_BUILD_TYPE=Release -DZIVOR_BENCH=OFF >/dev/null
cmake --build "$work/linux" -j "$jobs" --target zivor pbrain-zivor zivor-manager zivor-book \
    zivor-board zivor-check-wins >/dev/null
version="$("$work/linux/engine/zivor" --version)"
version="${version#zivor }"

echo "release: building the Windows programs of $commit"
ZIVOR_JOBS="$jobs" "$work/src/tools/build-windows.sh" "$work/windows" >/dev/null

linux_name="zivor-$version-linux-x86_64"
windows_zip="zivor-$version-windows-x64.zip"
cmake --install "$work/linux" --prefix "$work/stage/$linux_name" --strip >/dev/null
cp "$work/src/README.md" "$work/src/LICENSE" "$work/src/docs/THIRD-PARTY-NOTICES.txt" \
    "$work/stage/$linux_name/"
# Nothing of the Linux programs may need a library beyond the C and C++ runtimes that every
# distribution has.
for program in "$work/stage/$linux_name/bin/"*; do
    [ -f "$program" ] || continue
    extra="$(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}' |
        grep -vE '^(libc|libm|libstdc\+\+|libgcc_s|ld-linux-x86-64)\.so' || true)"
    if [ -n "$extra" ]; then
        echo "release: $(basename "$program") needs $extra" >&2
        exit 1
    fi
done
# The Windows programs are stripped as they are linked (CMakeLists.txt).
cmake --install "$work/windows" --prefix "$work/stage/windows" >/dev/null

mkdir -p dist
rm -f "dist/$linux_name.tar.gz" "dist/$windows_zip" dist/SHA256SUMS
# The commit's time on every entry, so the same commit gives the same archives.
find "$work/stage" -exec touch -h -d "@$stamp" {} +
tar -C "$work/stage" --sort=name --owner=0 --group=0 --numeric-owner -czf \
    "dist/$linux_name.tar.gz" "$linux_name"
(cd "$work/stage/windows" && zip -q -r -X "$root/dist/$windows_zip" \
    pbrain-zivor.exe zivor.exe pbrain-zivor zivor README.md LICENSE THIRD-PARTY-NOTICES.txt \
    ENGINES.txt QUICKSTART-WINDOWS.txt)
(cd dist && sha256sum "$windows_zip" "$linux_name.tar.gz" >SHA256SUMS)

echo "release: zivor $version ($commit) in dist/:"
(cd dist && ls -l "$windows_zip" "$linux_name.tar.gz" SHA256SUMS)
