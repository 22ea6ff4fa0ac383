#!/usr/bin/env bash
# Installs the build BUILD_DIR into a temporary prefix and plays a short match from there: the
# file engine against the brain, through the installed manager, every move legal and in time;
# the installed engines read the book of their folder bin/Zivor/ and keep their learning file
# there.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
bin="$prefix/bin"
for program in zivor pbrain-zivor zivor-manager zivor-book zivor-board zivor-check-wins; do
    [ -x "$bin/$program" ] || {
        echo "not installed: bin/$program"
        exit 1
    }
done
[ -d "$bin/Zivor" ] || {
    echo "no book folder bin/Zivor"
    exit 1
}
for doc in README.md LICENSE ENGINES.txt THIRD-PARTY-NOTICES.txt; do
    [ -f "$prefix/share/doc/zivor/$doc" ] || {
        echo "not installed: share/doc/zivor/$doc"
        exit 1
    }
done

# A book entry that the engines play only from the book: without it the reply is 9,10.
"$bin/zivor-book" add --engine "$bin/zivor" --x "9,9 10,10" --o "10,9 8,8" --reply 11,8 \
    >/dev/null
[ -f "$bin/Zivor/Zivor.ob1" ] || {
    echo "zivor-book did not write bin/Zivor/Zivor.ob1"
    exit 1
}
reply="$(printf 'START 20\nBOARD\n9,9,1\n10,10,1\n10,9,2\n8,8,2\nDONE\nEND\n' |
    "$bin/pbrain-zivor" | grep -v '^MESSAGE')"
[ "$reply" = "$(printf 'OK\n11,8')" ] || {
    echo "the installed pbrain-zivor did not follow its book: $reply"
    exit 1
}

moves="$prefix/moves.tsv"
(cd "$prefix" && "$bin/zivor-manager" --games 2 --move-time 0.1 --grace 3000 --moves "$moves" \
    "$bin/zivor" "stdio:$bin/pbrain-zivor" >/dev/null)
bad="$(awk -F '\t' '$1 == "move" && $10 != "ok"' "$moves")"
games="$(awk -F '\t' '$1 == "game" && ($3 == "five" || $3 == "full")' "$moves" | wc -l)"
[ -z "$bad" ] && [ "$games" = 2 ] || {
    echo "the match from the prefix went wrong:"
    cat "$moves"
    exit 1
}
# In the game it plays o, the file engine remembers its first reply.
[ "$(stat -c %s "$bin/Zivor/LaEnBg.ziv" 2>/dev/null)" = 4 ] || {
    echo "no learning file bin/Zivor/LaEnBg.ziv"
    exit 1
}
echo "installed into a temporary prefix; $(grep -c '^move' "$moves") moves in 2 games from there"
