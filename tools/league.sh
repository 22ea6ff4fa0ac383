#!/usr/bin/env bash
# Plays a league match of pbrain-zivor through c-gomoku-cli (the external match runner of the
# peers folder), on any board size and rule it and the opponent play, over a file of openings,
# each with both colours, and prints the score with its interval, the result by colour, the
# search depths, and the faults: illegal moves, forbidden moves (renju), time losses, crashes.
#
# Usage: tools/league.sh [options]
#        tools/league.sh --report DIR
#       --size N         board size, 15 to 20 (default 15)
#       --rule R         0 freestyle, 1 exactly five, 4 renju (default 0)
#   -g, --games N        games, even: N/2 openings, each played with both colours (default:
#                        every opening of the file twice)
#   -t, --move-time S    seconds per move (default 1)
#   -m, --match-time S   seconds per game for each engine, 0 for none (default 60)
#   -j, --jobs N         games played at the same time (default $ZIVOR_JOBS, else 4)
#       --openings FILE  openings (zivor-manager's form; the first N/2 with -g N); default
#                        openings/RULE-SIZE.txt, RULE one of freestyle, standard, renju
#       --opponent NAME  rapfi (default) or wine of the peers folder, or a command
#       --search KIND    search of the engine measured: full (default) or staircase
#       --engine PATH    the pbrain-zivor measured (default: BUILD/engine/pbrain-zivor)
#       --peers DIR      folder of the sparring engines and c-gomoku-cli (default ../shared/peers)
#   -o, --out DIR        where the records go (default: BUILD/league/DATE-TIME): games.sgf,
#                        messages.txt and cli.log of c-gomoku-cli, openings.txt, settings
#                        (the opponent's name, the move time), league.txt (the header line)
#                        and OPPONENT/moves.tsv, the games in zivor-manager's move table form
#       --build DIR      build folder (default build); built first unless --no-build
#       --no-build       use the programs already built
#       --report DIR     play nothing: print the report of the league recorded in DIR (an
#                        earlier --out), its move table made anew from the records
# The score, its interval (Wilson's), the colours and the depths are those of
# tools/strength.sh --report, read from the move table this script writes from c-gomoku-cli's
# records: the SGF file (moves, their times, the result and how the game ended) and the
# engines' MESSAGE lines (their status texts, with the depth). A game that ends by anything but
# five in a row or a draw counts as lost by a failure of the loser.
# Exit status: 0 when the league was played, 1 when it could not be, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/lib/options.sh

size=15 rule=0 games= move_time=1 match_time=60 jobs=${ZIVOR_JOBS:-4} openings= opponent=rapfi
search=full engine= peers=../shared/peers out= build=build do_build=1 report=
while (($#)); do
    option=$1
    case "$option" in
    -h | --help) usage; exit 0 ;;
    --no-build) do_build=0; shift; continue ;;
    -*) (($# >= 2)) || fail "$option needs a value"; value=$2; shift 2 ;;
    *) fail "unexpected argument '$option' (see --help)" ;;
    esac
    case "$option" in
    --size) number "$option" 15 "$value"; ((value <= 20)) || fail "--size wants 15 to 20"; size=$value ;;
    --rule) [[ $value == 0 || $value == 1 || $value == 4 ]] || fail "--rule wants 0, 1 or 4"; rule=$value ;;
    -g | --games) number "$option" 2 "$value"; ((value % 2 == 0)) || fail "--games wants an even number"
                  games=$value ;;
    -t | --move-time) seconds "$option" "$value"; move_time=$value ;;
    -m | --match-time) seconds "$option" "$value"; match_time=$value ;;
    -j | --jobs) number "$option" 1 "$value"; jobs=$value ;;
    --openings) [[ -r $value ]] || fail "cannot read $value"; openings=$value ;;
    --opponent) opponent=$value ;;
    --search) [[ $value == full || $value == staircase ]] || fail "--search wants full or staircase"
              search=$value ;;
    --engine) engine=$value ;;
    --peers) peers=$value ;;
    -o | --out) out=$value ;;
    --build) build=$value ;;
    --report) [[ -d $value ]] || fail "no folder $value"; report=$value ;;
    *) fail "unknown option $option (see --help)" ;;
    esac
done

# The faults per side from the move table $1: the games each side lost by them.
faults() {
    awk -F '\t' '$1 == "game" && $3 == "failure" {
        K = $9 ~ /illegal/ ? "illegal" : $9 ~ /forbid/ ? "forbidden" : $9 ~ /time/ ? "time" : \
            $9 ~ /crash/ ? "crash" : "other"
        Count[$5, K]++
    }
    function line(P, Who) {
        printf "    faults, %s: %d illegal moves, %d forbidden moves, %d time losses, %d crashes, %d other\n",
            Who, Count[P, "illegal"], Count[P, "forbidden"], Count[P, "time"], Count[P, "crash"], Count[P, "other"]
    }
    END { line(1, "pbrain-zivor"); line(2, Name) }' Name="$2" "$1"
}

# The move table from the SGF records and the MESSAGE lines: per move of an engine its game,
# stone number, side, player (1 zivor, 2 the opponent), square, time, limit, status text (its
# last message) and its messages; per game how it ended. A game lost by a fault gets a row for
# the move that failed, as zivor-manager writes it. The opponent's name and the move time are
# those of DIR/settings.
convert() { # DIR
    local name move_ms
    name=$(sed -n 's/^opponent=//p' "$1/settings")
    move_ms=$(sed -n 's/^move_ms=//p' "$1/settings")
    [[ -n $name && -n $move_ms && -r $1/games.sgf && -r $1/messages.txt ]] ||
        { echo "league.sh: $1 holds no league records (settings, games.sgf, messages.txt)" >&2; return 1; }
    mkdir -p "$1/$name"
    grep -oE 'GN\[[0-9]+\]|P[BW]\[[^]]*\]|TE\[[^]]*\]|;[BW]\[[a-z]*\](C\[[^]]*\])?' "$1/games.sgf" |
    awk -v Limit="$move_ms" '
    FNR == NR {
        if ($0 ~ /^Game ID: /) { MG = $3 + 0; next }
        if (!match($0, /^[0-9]+\) [^:]*: /)) next
        Head = substr($0, 1, RLENGTH); Text = substr($0, RLENGTH + 1)
        MP = Head + 0
        Status[MG, MP] = Text
        if ((MG, MP) in Lines) Lines[MG, MP] = Lines[MG, MP] " | MESSAGE " Text
        else Lines[MG, MP] = "MESSAGE " Text
        next
    }
    function value(T) { sub(/^[A-Z]+\[/, "", T); sub(/\]$/, "", T); return T }
    function player(Who) { return Who == "zivor" ? 1 : 2 }
    function flush(   End, Winner, Loser, Side) {
        if (!G) return
        if (Term ~ /^Black win/) { Winner = player(Black); Loser = player(White) }
        else if (Term ~ /^White win/) { Winner = player(White); Loser = player(Black) }
        else Winner = Loser = 0
        End = Winner == 0 ? "full" : Term ~ /five/ ? "five" : "failure"
        if (End == "failure") {
            Side = Ply % 2 == 0 ? "x" : "o"
            printf "move\t%d\t%d\t%s\t%d\t-\t-1\t%d\t-1\t%s\t%s\t\n", G, Ply + 1, Side, Loser, Limit,
                Term ~ /illegal/ ? "illegal" : Term ~ /forbid/ ? "forbidden" : Term ~ /time/ ? "time" : "crash", Term
        }
        printf "game\t%d\t%s\t%d\t%d\t%d\t-\t-\t%s\n", G, End, Winner, Loser, Ply, Term
    }
    /^GN\[/ { flush(); G = value($0) + 0; Ply = 0; Term = ""; next }
    /^PB\[/ { Black = value($0); next }
    /^PW\[/ { White = value($0); next }
    /^TE\[/ { Term = value($0); next }
    /^;[BW]\[/ {
        Ply++
        Side = substr($0, 2, 1) == "B" ? "x" : "o"
        Square = $0; sub(/^;[BW]\[/, "", Square); sub(/\].*/, "", Square)
        Comment = $0; sub(/^[^]]*\]/, "", Comment); Comment = value(Comment)
        if (Comment == "opening move" || Square == "") next
        X = index("abcdefghijklmnopqrstuvwxyz", substr(Square, 1, 1)) - 1
        Y = index("abcdefghijklmnopqrstuvwxyz", substr(Square, 2, 1)) - 1
        printf "move\t%d\t%d\t%s\t%d\t%d,%d\t%d\t%d\t-1\tok\t%s\t%s\n", G, Ply, Side,
            player(Side == "x" ? Black : White), X, Y, Comment + 0, Limit, Status[G, Ply], Lines[G, Ply]
    }
    END { flush() }' "$1/messages.txt" - >"$1/$name/moves.tsv"
}


# The report of a league folder $1: its header line (unless $2 is "played", when it was shown
# before the games), strength.sh's report and the faults.
show_report() {
    local table found=0
    [[ ${2:-} == played || ! -r $1/league.txt ]] || cat "$1/league.txt"
    tools/strength.sh --report "$1" | sed '/^openings: /d'
    for table in "$1"/*/moves.tsv; do
        [[ -f $table ]] || continue
        found=1
        faults "$table" "$(basename "$(dirname "$table")")"
    done
    ((found))
}

if [[ -n $report ]]; then
    convert "$report"
    show_report "$report"
    exit
fi

case $rule in 0) rule_name=freestyle ;; 1) rule_name=standard ;; 4) rule_name=renju ;; esac
openings=${openings:-openings/$rule_name-$size.txt}
[[ -r $openings ]] || fail "cannot read $openings (see --openings)"
available=$(grep -cv '^[[:space:]]*\(#\|$\)' "$openings" || true)
games=${games:-$((available * 2))}
((games / 2 <= available)) || fail "--games $games wants $((games / 2)) openings; $openings has $available"
cli=$peers/c-gomoku-cli
[[ -x $cli ]] || { echo "league.sh: no $cli" >&2; exit 1; }
cli=$(cd "$peers" && pwd)/c-gomoku-cli
case $opponent in
rapfi | wine) opponent_cmd=$(cd "$peers" && pwd)/pbrain-$opponent; name=$opponent ;;
*) opponent_cmd=$opponent; name=$(basename "${opponent%% *}" | tr -c 'A-Za-z0-9._\n-' '_') ;;
esac
[[ $name != zivor ]] || name=opponent

if ((do_build)); then
    echo "Building in $build ..." >&2
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$jobs" --target pbrain-zivor >/dev/null
fi
engine=${engine:-$build/engine/pbrain-zivor}
[[ -x $engine ]] || { echo "league.sh: $engine is missing; build first" >&2; exit 1; }
out=${out:-$build/league/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out/engine/Zivor" "$out/$name"
out=$(cd "$out" && pwd)

# The engine runs as a copy with a zivor.conf of its own beside it, as in tools/strength.sh.
cp "$engine" "$out/engine/pbrain-zivor"
{ echo "# written by tools/league.sh"; echo "search = $search"; } >"$out/engine/Zivor/zivor.conf"

# The openings: the first games/2 of the file, and for c-gomoku-cli as offsets from the centre
# square (size/2 in both directions), its "offset" form.
awk -v N=$((games / 2)) '!/^[ \t]*(#|$)/ { if (++Taken > N) exit } { print }' "$openings" \
    >"$out/openings.txt"
awk -v C=$((size / 2)) '!/^[ \t]*(#|$)/ {
    Line = ""
    for (I = 1; I <= NF; I++) { split($I, P, ","); Line = Line (I > 1 ? ", " : "") (P[1] - C) "," (P[2] - C) }
    print Line
}' "$out/openings.txt" >"$out/openings-offset.txt"

match_ms=$(awk -v S="$match_time" 'BEGIN { printf "%d", S * 1000 + 0.5 }')
echo "pbrain-zivor ($search search) against $name through c-gomoku-cli, $size x $size, rule $rule" \
    "($rule_name), $move_time s a move, $([[ $match_ms == 0 ]] && echo "no game limit" ||
    echo "$match_time s a game"): $games games over $((games / 2)) openings of $openings," \
    "$jobs at a time; records in $out" | tee "$out/league.txt"
printf 'opponent=%s\nmove_ms=%s\n' "$name" "$(awk -v S="$move_time" 'BEGIN { printf "%d", S * 1000 + 0.5 }')" \
    >"$out/settings"
echo "playing ..." >&2
if ! (cd "$out" && "$cli" -each "tc=$match_time/$move_time" \
    -engine name=zivor cmd="$out/engine/pbrain-zivor" \
    -engine name="$name" cmd="$opponent_cmd" \
    -rule "$rule" -boardsize "$size" -games "$games" -repeat -concurrency "$jobs" \
    -openings file=openings-offset.txt type=offset -sgf games.sgf -msg messages.txt) \
    >"$out/cli.log" 2>&1; then
    echo "league.sh: c-gomoku-cli failed; see $out/cli.log" >&2
    tail -3 "$out/cli.log" >&2
    exit 1
fi

convert "$out"
show_report "$out" played
