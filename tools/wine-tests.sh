#!/usr/bin/env bash
# The Windows engines under Wine, against the Linux build: the same bench signature, the
# exchange-file answer with CR LF, the book, learning and settings files in the folder beside
# the program (also in a folder with non-ASCII letters), the brain protocol's line ends, an
# analysis GUI's session that stops pbrain-zivor.exe while it thinks, and whole games of
# pbrain-zivor.exe against the Linux pbrain-zivor through zivor-manager.
set -euo pipefail

usage() {
    cat <<'TEXT'
Usage: tools/wine-tests.sh [NATIVE_BUILD [WINDOWS_BUILD]]
Runs the Windows programs of WINDOWS_BUILD (default build-windows, cross-built here first by
tools/build-windows.sh) under Wine against the Linux programs of NATIVE_BUILD (default build,
which must be built already: zivor-bench, zivor-gui-session, pbrain-zivor, zivor-manager,
zivor-book). Wine runs
in a private prefix in a temporary folder, removed at the end. Prints PASS or FAIL per check,
then the counts; the exit status is 1 when a check failed. The cross build runs ZIVOR_JOBS
jobs at a time (default: every processor).
TEXT
}

case "${1:-}" in
-h | --help)
    usage
    exit 0
    ;;
esac
cd "$(dirname "$0")/.."
source_dir="$PWD"
native="$(realpath "${1:-build}")"
windows="${2:-build-windows}"

tools/install-deps.sh cross wine
tools/build-windows.sh "$windows" >/dev/null
windows="$(realpath "$windows")"
for program in bench/zivor-bench bench/zivor-gui-session engine/pbrain-zivor manager/zivor-manager \
    tools/zivor-book; do
    if [ ! -x "$native/$program" ]; then
        echo "wine-tests: $native/$program is missing: build the Linux programs first" >&2
        exit 2
    fi
done

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEARCH=win64
# No .NET or HTML engine: the first start would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine maps Unix file names to Windows ones through the locale: UTF-8 keeps non-ASCII names.
export LC_ALL=C.UTF-8
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# A persistent server of its own, started before any game: the manager kills each engine's
# process group after a game, and the server must not be in one.
mkdir -p "$WINEPREFIX"
wineserver -p
echo "wine-tests: creating the Wine prefix (slow the first time)..."
timeout 900 wineboot -i >/dev/null 2>&1

passed=0
failed=0
# Runs the check function $1 and counts it.
check() {
    if "$1"; then
        echo "PASS $1"
        passed=$((passed + 1))
    else
        echo "FAIL $1"
        failed=$((failed + 1))
    fi
}

# Runs a Windows program under Wine in folder $1, with a time limit for a loaded machine.
wine_in() {
    local dir="$1"
    shift
    (cd "$dir" && timeout 300 wine "$@")
}

# Writes Plocha.dat of folder $1 with the x stones $2 and the o stones $3 ("X,Y X,Y ...").
write_board() {
    local dir="$1" rows=() x y
    for ((y = 0; y < 20; y++)); do rows[y]="...................."; done
    for stone in $2; do
        x="${stone%,*}" y="${stone#*,}"
        rows[y]="${rows[y]:0:x}x${rows[y]:x+1}"
    done
    for stone in $3; do
        x="${stone%,*}" y="${stone#*,}"
        rows[y]="${rows[y]:0:x}o${rows[y]:x+1}"
    done
    printf '%s\r\n' "${rows[@]}" >"$dir/Plocha.dat"
}

# Plays one move of the exchange-file engine $1 in a fresh folder for the side $2 on the board
# of x stones $3 and o stones $4; prints Tah.dat as the engine left it, CR shown as \r.
exchange_move() {
    local engine="$1" work
    work="$(mktemp -d "$scratch/work.XXXX")"
    write_board "$work" "$3" "$4"
    printf '%s\r\n' "$2" >"$work/Tah.dat"
    printf '1\r\n1000\r\n' >"$work/TimeOuts.dat"
    wine_in "$work" "$engine" >/dev/null 2>&1 || return 1
    sed 's/\r/\\r/g' "$work/Tah.dat"
}

# The Windows bench prints the Linux bench's signature.
bench_signature() {
    local linux windows_signature
    linux="$("$native/bench/zivor-bench" | tail -1)"
    windows_signature="$(wine_in "$source_dir" "$windows/bench/zivor-bench.exe" bench/positions.txt |
        tr -d '\r' | tail -1)"
    echo "  Linux: $linux; Windows under Wine: $windows_signature"
    [ -n "$linux" ] && [ "$linux" = "$windows_signature" ]
}

# zivor.exe answers the example position with a legal move, the move file and the log line
# ending in CR LF.
exchange_answer() {
    local work answer x y row
    work="$(mktemp -d "$scratch/work.XXXX")"
    cp examples/midgame/* "$work/"
    wine_in "$work" "$windows/engine/zivor.exe" >/dev/null 2>&1 || return 1
    answer="$(sed 's/\r/\\r/g' "$work/Tah.dat")"
    echo "  Tah.dat: $answer; msg.dat: $(tr -d '\r' <"$work/msg.dat")"
    [[ "$answer" =~ ^([0-9]+),([0-9]+)\\r$ ]] || return 1
    x="${BASH_REMATCH[1]}" y="${BASH_REMATCH[2]}"
    [ "$x" -lt 20 ] && [ "$y" -lt 20 ] || return 1
    row="$(sed -n "$((y + 1))p" "$work/Plocha.dat")"
    [ "${row:x:1}" != x ] && [ "${row:x:1}" != o ] || return 1
    [ "$(tail -c 2 "$work/msg.dat" | od -An -c | tr -d ' ')" = '\r\n' ]
}

# The position and the book reply of the book checks: without a book the engine plays 9,10.
book_x="9,9 10,10"
book_o="10,9 8,8"
book_reply="11,8"

# zivor.exe in folder $1 follows the book that zivor-book made in $1/zivor/, writes its
# learning file there and reads its settings file there.
book_and_learning_in() {
    local dir="$1" before after work report
    mkdir -p "$dir"
    cp "$windows/engine/zivor.exe" "$dir/"
    before="$(exchange_move "$dir/zivor.exe" x "$book_x" "$book_o")"
    "$native/tools/zivor-book" add --engine "$dir/zivor.exe" --x "$book_x" --o "$book_o" \
        --reply "$book_reply" >/dev/null
    [ -f "$dir/zivor/zivor.ob1" ] || return 1
    after="$(exchange_move "$dir/zivor.exe" x "$book_x" "$book_o")"
    echo "  $dir: without the book $before, with it $after"
    [ "$before" != "$book_reply\\r" ] && [ "$after" = "$book_reply\\r" ] || return 1
    # The first reply to a lone stone is remembered in the learning file.
    exchange_move "$dir/zivor.exe" o "9,9" "" >/dev/null || return 1
    [ "$(stat -c %s "$dir/zivor/LaEnBg.ziv" 2>/dev/null)" = 4 ] || return 1
    # A line of zivor.conf that it cannot use is reported on standard error, the folder named
    # as it is.
    printf 'colour = blue\r\n' >"$dir/zivor/zivor.conf"
    work="$(mktemp -d "$scratch/work.XXXX")"
    cp examples/midgame/* "$work/"
    report="$(wine_in "$work" "$dir/zivor.exe" 2>&1 >/dev/null | tr -d '\r')"
    rm "$dir/zivor/zivor.conf"
    echo "  settings: $report"
    [[ "$report" == *"$(basename "$dir")/zivor/zivor.conf line 1: unknown key \"colour\""* ]]
}

book_and_learning() {
    book_and_learning_in "$scratch/engines/plain"
}

# The same in a folder whose name has non-ASCII letters: the program finds its own path.
non_ascii_folder() {
    book_and_learning_in "$scratch/engines/Hráč Žluťoučký kůň"
}

# pbrain-zivor.exe answers every command with CR LF, gives the project's version in ABOUT, and
# follows the book of its own folder pbrain-zivor/.
brain_protocol() {
    local dir="$scratch/engines/brain" out version
    mkdir -p "$dir"
    cp "$windows/engine/pbrain-zivor.exe" "$dir/"
    "$native/tools/zivor-book" add --engine "$dir/pbrain-zivor.exe" --x "$book_x" \
        --o "$book_o" --reply "$book_reply" >/dev/null
    [ -f "$dir/pbrain-zivor/pbrain-zivor.ob1" ] || return 1
    out="$(printf 'START 20\nINFO timeout_turn 1000\nBOARD\n9,9,1\n10,10,1\n10,9,2\n8,8,2\nDONE\nABOUT\nEND\n' |
        wine_in "$dir" "$dir/pbrain-zivor.exe" | sed 's/\r$/<CR>/')"
    version="$("$native/engine/zivor" --version)"
    version="${version#zivor }"
    echo "$out" | sed 's/^/  /'
    [ "$(echo "$out" | grep -vc '<CR>$')" = 0 ] || return 1
    [ "$(echo "$out" | grep -v '^MESSAGE ' | head -1)" = "OK<CR>" ] || return 1
    echo "$out" | grep -qx "$book_reply<CR>" || return 1
    echo "$out" | grep -q "^name=\"zivor\", version=\"$version\""
}

# pbrain-zivor.exe under an analysis GUI's command sequence (the one of the brain's tests):
# YXSHOWINFO, YXBOARD, YXNBEST 3 without a limit stopped by YXSTOP, a move without a limit
# stopped by STOP, REALTIME lines in form and in order, END during a think. The session is shown
# when it fails.
gui_session() {
    local out
    out="$(cd "$scratch" && timeout 600 "$native/bench/zivor-gui-session" --quiet \
        "$(command -v wine)" "$windows/engine/pbrain-zivor.exe")" || {
        echo "$out" | tail -40 | sed 's/^/  /'
        return 1
    }
    echo "  $out"
}

# pbrain-zivor.exe plays whole games against the Linux pbrain-zivor through zivor-manager,
# every move answered in time and legal.
manager_games() {
    local brain="$scratch/pbrain-zivor-wine.sh" moves="$scratch/moves.tsv" bad games
    printf '#!/bin/sh\nexec wine "%s"\n' "$windows/engine/pbrain-zivor.exe" >"$brain"
    chmod +x "$brain"
    timeout 1200 "$native/manager/zivor-manager" --games 2 --move-time 1 --grace 3000 \
        --moves "$moves" "stdio:$brain" "stdio:$native/engine/pbrain-zivor" |
        tail -4 | sed 's/^/  /'
    bad="$(awk -F '\t' '$1 == "move" && $10 != "ok"' "$moves" | head -5)"
    games="$(awk -F '\t' '$1 == "game" && ($3 == "five" || $3 == "full")' "$moves" | wc -l)"
    echo "  $(grep -c '^move' "$moves") moves, $games whole games"
    [ -z "$bad" ] || {
        echo "$bad"
        return 1
    }
    [ "$games" = 2 ]
}

check bench_signature
check exchange_answer
check book_and_learning
check non_ascii_folder
check brain_protocol
check gui_session
check manager_games

echo "wine: $passed passed, $failed failed"
[ "$failed" = 0 ]
