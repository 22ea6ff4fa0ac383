#!/usr/bin/env bash
# Builds the engine, runs it once on the bundled example working directory (a copy of it, so
# the example stays as it is) and prints the answer it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/build.sh
build_targets --quiet zivor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/midgame/* "$work"/
echo "Position (Plocha.dat), engine plays '$(head -c1 "$work/Tah.dat")':"
cat "$work/Plocha.dat" | tr -d '\r'
(cd "$work" && "$OLDPWD/build/engine/zivor")
echo
echo "Tah.dat: $(tr -d '\r\n' < "$work/Tah.dat")"
if [ -f "$work/msg.dat" ]; then
    echo "msg.dat: $(iconv -f CP1250 -t UTF-8 "$work/msg.dat" 2>/dev/null | tr -d '\r' || cat "$work/msg.dat")"
else
    echo "msg.dat: (not written)"
fi
