#!/usr/bin/env bash
# Measures the playing strength of pbrain-zivor: plays zivor-manager matches of it against
# sparring engines and against itself with the other search, over the committed balanced
# openings (or random ones, or a file), each opening with both colours, and prints per opponent
# the wins, losses and draws, the score with its 95 % interval and the Elo difference with its
# interval, the result by colour, the games lost by a failure (time, illegal move, crash), the
# engine's move times and peak memory, and both engines' search depth per move.
#
# Usage: tools/strength.sh [options] [OPPONENT ...]
#        tools/strength.sh --report DIR
#   OPPONENT  wine or rapfi (the sparring engines of the peers folder), staircase or full
#             (pbrain-zivor itself with that search), or a player as zivor-manager takes it
#             (stdio:PATH, PATH); default: wine rapfi staircase
#   -g, --games N        games per opponent, even: N/2 openings, each played with both
#                        colours (default: every opening of the file twice; 48 random ones)
#   -t, --move-time S    seconds per move (default 1)
#   -m, --match-time S   seconds per game for each engine, 0 for none (default 60)
#   -j, --jobs N         games played at the same time (default $ZIVOR_JOBS, else 4)
#   -s, --seed N         seed of the order of the openings, and of the random ones (default 1)
#       --openings FILE  openings from FILE (zivor-manager's form, one a line; the first N/2
#                        with -g N); default openings/freestyle-20.txt, 24 openings that Rapfi
#                        rates balanced (see tools/make-openings.sh)
#       --random         random openings instead: N/2 of --stones stones on distinct squares
#                        of the 6 x 6 around the centre (most of them won for black)
#       --stones N       stones of a random opening, 1 to 8 (default 3)
#       --search KIND    search of the engine measured: full (default) or staircase
#       --hash MIB       its transposition table (default: the engine's own)
#       --engine PATH    the pbrain-zivor measured (default: BUILD/engine/pbrain-zivor)
#       --peers DIR      folder of the sparring engines (default: ../shared/peers)
#   -o, --out DIR        where the records are kept (default: BUILD/strength/DATE-TIME):
#                        openings.txt, and per opponent games/game-NNN.psq, moves.tsv (the
#                        manager's move table) and manager.log
#       --build DIR      build folder (default build); built first unless --no-build
#       --no-build       use the programs already built
#       --report DIR     play nothing: print the report of the matches recorded in DIR (an
#                        earlier --out), one per folder with a moves.tsv
# The engine measured is player 1 of every match, run as a copy in a folder of its own with a
# zivor.conf that names its search (and the books of its own folder), so no settings file of
# the build plays a part. The score counts a draw as half a win; the interval is Wilson's, and
# the Elo interval is the Elo of its two ends.
# Depth: per move, the last "depth N" (zivor: "depth N score S ..."), "Depth N-S" (Rapfi:
# nominal-selective) or "depth=N" (Wine) in the status text, else in the lines the engine sent
# before its answer (the move table's last column); moves whose score is a proved win or loss
# (+M or -M) and answers without a search ("nodes 0", a forced block) are left out, and book
# moves and proofs give no depth. Shown as median
# and quartiles (nearest rank), over all such moves and over those that place stones 10 to 40.
# Exit status: 0 when the matches were played, 1 when one could not be, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/lib/openings.sh

source tools/lib/options.sh

games= move_time=1 match_time=60 jobs=${ZIVOR_JOBS:-4} seed=1 stones=3 random=0 search=full
openings=openings/freestyle-20.txt hash= engine= peers=../shared/peers out= build=build do_build=1
report= opponents=()
while (($#)); do
    option=$1
    case "$option" in
    -h | --help) usage; exit 0 ;;
    --no-build) do_build=0; shift; continue ;;
    --random) random=1; shift; continue ;;
    -*) (($# >= 2)) || fail "$option needs a value"; value=$2; shift 2 ;;
    *) opponents+=("$option"); shift; continue ;;
    esac
    case "$option" in
    -g | --games) number "$option" 2 "$value"; games=$value ;;
    -t | --move-time) seconds "$option" "$value"; move_time=$value ;;
    -m | --match-time) seconds "$option" "$value"; match_time=$value ;;
    -j | --jobs) number "$option" 1 "$value"; jobs=$value ;;
    -s | --seed) number "$option" 0 "$value"; seed=$value ;;
    --stones) number "$option" 1 "$value"; ((value <= 8)) || fail "--stones wants 1 to 8"; stones=$value ;;
    --openings) [[ -r $value ]] || fail "cannot read $value"; openings=$value ;;
    --search) [[ $value == full || $value == staircase ]] || fail "--search wants full or staircase"
              search=$value ;;
    --hash) number "$option" 1 "$value"; hash=$value ;;
    --engine) engine=$value ;;
    --peers) peers=$value ;;
    -o | --out) out=$value ;;
    --build) build=$value ;;
    --report) [[ -d $value ]] || fail "no folder $value"; report=$value ;;
    *) fail "unknown option $option (see --help)" ;;
    esac
done

# The report of one match from its move table $2, named $1: the score line, the games lost by a
# failure, and the depth lines of both engines.
summarise() { # NAME MOVES
    awk -F '\t' -v Name="$1" '
        $1 == "game" {
            # The colour of the engine measured: that of its moves, else as the manager deals them.
            N++; X = ($2 in Black) ? Black[$2] : $2 % 2 == 1
            if ($4 == 1) { W++; Wc[X]++ } else if ($4 == 2) { L++; Lc[X]++ } else { D++; Dc[X]++ }
            if ($3 == "failure" && $5 == 1) { F++; Why[F] = $9 }
            if ($3 == "failure" && $5 == 2) OF++
        }
        $1 == "move" && $5 == 1 { Black[$2] = $4 == "x" }
        $1 == "move" && $5 == 1 && $7 >= 0 {
            M++; T[M] = $7 + 0
            if ($7 + 0 > $8 + 0) Over++
            if ($9 + 0 > Peak) Peak = $9 + 0
        }
        $1 == "move" && $10 == "ok" { depth($5, $3 + 0, $11, $12) }
        # The depth of one move of player P, placing stone S: read from the status text, else
        # from the last line before the answer that names one.
        function depth(P, S, Status, Lines,   Count, Line, I, Text) {
            Text = ""
            if (Status ~ /[Dd]epth[ =][0-9]/) Text = Status
            else {
                Count = split(Lines, Line, / \| (MESSAGE|DEBUG|ERROR|UNKNOWN|SUGGEST) /)
                for (I = Count; I >= 1 && Text == ""; I--) if (Line[I] ~ /[Dd]epth[ =][0-9]/) Text = Line[I]
            }
            Seen[P]++
            if (Text == "" || Text ~ /(score|Eval) [-+]M[0-9]/ || Text ~ /[Nn]odes? 0( |$)/) return
            match(Text, /[Dd]epth[ =][0-9]+(-[0-9]+)?/)
            Field = substr(Text, RSTART + 6, RLENGTH - 6)
            split(Field, Part, "-")
            add(P "all", Part[1]); if (Part[2] != "") add(P "allsel", Part[2])
            if (S >= 10 && S <= 40) { add(P "mid", Part[1]); if (Part[2] != "") add(P "midsel", Part[2]) }
            if (match(Text, /([Nn][Pp][Ss][ =]|Speed )[0-9]+[kKM]?/)) {
                Field = substr(Text, RSTART, RLENGTH); sub(/^[^0-9]*/, "", Field)
                V = Field + 0
                if (Field ~ /[kK]$/) V *= 1000; else if (Field ~ /M$/) V *= 1000000
                add(P "nps", V)
            }
        }
        function add(K, V) { Values[K, ++Size[K]] = V + 0 }
        # Series K sorted into A; returns its length.
        function sorted(K, A,   Count, I, J, V) {
            Count = Size[K]
            for (I = 1; I <= Count; I++) {
                V = Values[K, I]
                for (J = I - 1; J >= 1 && A[J] > V; J--) A[J + 1] = A[J]
                A[J + 1] = V
            }
            return Count
        }
        # Median and quartiles (nearest rank) of series K, as "M (Q1-Q3)".
        function spread(K,   Count, A) {
            Count = sorted(K, A)
            return sprintf("%d (%d-%d)", A[rank(0.5, Count)], A[rank(0.25, Count)], A[rank(0.75, Count)])
        }
        function median(K,   Count, A) { Count = sorted(K, A); return A[rank(0.5, Count)] }
        function rank(Q, Count,   R) { R = int(Q * Count); if (R < Q * Count) R++; return R < 1 ? 1 : R }
        function series(P, Part,   Text) {
            if (!Size[P Part]) return "none"
            Text = spread(P Part)
            if (Size[P Part "sel"]) Text = Text ", selective " spread(P Part "sel")
            return Text " over " Size[P Part]
        }
        function depthline(P, Who) {
            printf "    depth, %s: %s of %d moves; stones 10-40: %s%s\n", Who, series(P, "all"),
                Seen[P], series(P, "mid"),
                Size[P "nps"] ? sprintf("; %.0fk nodes/s", median(P "nps") / 1000) : ""
        }
        function elo(P,  E) {
            if (P <= 0) return "-inf"
            if (P >= 1) return "+inf"
            E = sprintf("%+.0f", -400 * log(1 / P - 1) / log(10))
            return E == "-0" ? "+0" : E
        }
        function wld(A, B, C) { return sprintf("%d-%d-%d", A, B, C) }
        END {
            if (N == 0) { printf "%-10s no games played\n", Name; exit }
            P = (W + D / 2) / N; Z = 1.96; Z2 = Z * Z
            C = (P + Z2 / (2 * N)) / (1 + Z2 / N)
            H = Z * sqrt(P * (1 - P) / N + Z2 / (4 * N * N)) / (1 + Z2 / N)
            Lo = C - H; Hi = C + H; if (Lo < 0) Lo = 0; if (Hi > 1) Hi = 1
            # The median and the worst move time of the engine measured.
            for (I = 2; I <= M; I++) {
                V = T[I]
                for (J = I - 1; J >= 1 && T[J] > V; J--) T[J + 1] = T[J]
                T[J + 1] = V
            }
            printf "%-10s %5d  %-10s %5.1f %%  %5.1f-%5.1f %%  %5s  %5s..%-5s  %-9s %-9s %3d/%-3d %6d %6d %5d %6.1f\n",
                Name, N, wld(W, L, D), 100 * P, 100 * Lo, 100 * Hi, elo(P), elo(Lo), elo(Hi),
                wld(Wc[1], Lc[1], Dc[1]), wld(Wc[0], Lc[0], Dc[0]), F, OF,
                M ? T[int((M + 1) / 2)] : 0, M ? T[M] : 0, Over, Peak / 1024
            for (I = 1; I <= F && I <= 5; I++) printf "    lost by a failure: %s\n", Why[I]
            depthline(1, "pbrain-zivor")
            depthline(2, Name)
        }' "$2"
}

header=$(printf '%-10s %5s  %-10s %7s  %-13s  %5s  %-12s  %-9s %-9s %-7s %6s %6s %5s %6s' \
    opponent games W-L-D score "95 % interval" Elo "95 % Elo" "as x" "as o" fail median worst \
    over peak)
legend() {
    printf '%s\n' "W-L-D and score: pbrain-zivor's, a draw counting half; as x, as o: its W-L-D with" \
        "that colour; fail: games lost by a failure (time, illegal move, crash), its own/the" \
        "opponent's; median, worst: its move times in ms; over: its moves over their limit; peak:" \
        "its peak resident memory in MB; depth: median (quartiles) of the search depth per move," \
        "and of Rapfi's selective depth, over the moves that report one (no book move, proof," \
        "proved result or forced answer), and the median speed."
}

if [[ -n $report ]]; then
    [[ ! -r $report/openings.txt ]] ||
        echo "openings: $(grep -cv '^\(#\|$\)' "$report/openings.txt" || true)"
    echo "$header"
    found=0
    for table in "$report"/*/moves.tsv; do
        [[ -f $table ]] || continue
        found=1
        summarise "$(basename "$(dirname "$table")")" "$table"
    done
    ((found)) || { echo "strength.sh: no */moves.tsv in $report" >&2; exit 1; }
    legend
    exit 0
fi

if [[ -n $games ]]; then
    ((games % 2 == 0)) || fail "--games wants an even number: each opening is played with both colours"
fi
((${#opponents[@]})) || opponents=(wine rapfi staircase)
if ((!random)); then
    [[ -r $openings ]] || fail "cannot read $openings"
    available=$(grep -cv '^\(#\|$\)' "$openings" || true)
    games=${games:-$((available * 2))}
    ((games / 2 <= available)) || fail "--games $games wants $((games / 2)) openings; $openings has $available"
fi

if ((do_build)); then
    echo "Building in $build ..." >&2
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "${ZIVOR_JOBS:-4}" --target pbrain-zivor zivor-manager >/dev/null
fi
manager=$build/manager/zivor-manager
engine=${engine:-$build/engine/pbrain-zivor}
[[ -x $manager ]] || { echo "strength.sh: $manager is missing; build first" >&2; exit 1; }
[[ -x $engine ]] || { echo "strength.sh: $engine is missing; build first" >&2; exit 1; }
out=${out:-$build/strength/$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# A copy of the engine measured in $out/engines/NAME, with a zivor.conf choosing search $2 and
# the books of the engine's own folder; prints the copy's path.
engine_copy() {
    local dir=$out/engines/$1
    mkdir -p "$dir/Zivor"
    cp "$engine" "$dir/pbrain-zivor"
    local books
    books=$(dirname "$engine")/Zivor
    if [[ -d $books ]]; then
        find "$books" -maxdepth 1 -type f \( -name '*.ob1' -o -name '*.ob2' \) \
            -exec cp {} "$dir/Zivor/" \;
    fi
    { echo "# written by tools/strength.sh"; echo "search = $2"
      [[ -z $hash ]] || echo "hash = $hash"; } >"$dir/Zivor/zivor.conf"
    echo "$dir/pbrain-zivor"
}
measured=$(engine_copy measured "$search")

# The openings: the first games/2 of the file (with its comments up to the last one taken), or
# games/2 random ones of distinct squares near the centre, none twice.
if ((!random)); then
    awk -v N=$((games / 2)) '!/^[ \t]*(#|$)/ { if (++Taken > N) exit } { print }' \
        "$openings" >"$out/openings.txt"
    source_text="$openings"
else
    games=${games:-48}
    random_openings $((games / 2)) "$stones" "$stones" 7 6 "$seed" 1 >"$out/openings.txt"
    source_text="random, $stones stones"
fi
opening_count=$(grep -cv '^\(#\|$\)' "$out/openings.txt" || true)
((opening_count > 0)) || { echo "strength.sh: no openings" >&2; exit 1; }

time_args=(--move-time "$move_time")
match_ms=$(awk -v S="$match_time" 'BEGIN { printf "%d", S * 1000 + 0.5 }')
((match_ms == 0)) || time_args+=(--match-time "$match_ms")
echo "pbrain-zivor ($search search${hash:+, hash $hash MiB}) at $move_time s a move," \
    "$([[ $match_ms == 0 ]] && echo "no game limit" || echo "$match_time s a game"):" \
    "$((opening_count * 2)) games per opponent over $opening_count openings ($source_text)," \
    "seed $seed, $jobs at a time; records in $out"

status=0
summary=()
echo "$header"
for opponent in "${opponents[@]}"; do
    case "$opponent" in
    wine | rapfi)
        player="stdio:'$peers/pbrain-$opponent'"
        [[ -x $peers/pbrain-$opponent ]] || { echo "strength.sh: no $peers/pbrain-$opponent" >&2; status=1; continue; } ;;
    staircase | full) player="stdio:'$(engine_copy "$opponent" "$opponent")'" ;;
    *) player=$opponent ;;
    esac
    name=$(basename "${opponent#stdio:}" | tr -c 'A-Za-z0-9._\n-' '_')
    dir=$out/$name
    mkdir -p "$dir/games"
    echo "playing $name ($player) ..." >&2
    if ! "$manager" --openings "$out/openings.txt" --seed "$seed" --jobs "$jobs" \
        "${time_args[@]}" --save "$dir/games" --moves "$dir/moves.tsv" \
        "stdio:'$measured'" "$player" >"$dir/manager.log" 2>&1; then
        echo "strength.sh: the match against $name failed; see $dir/manager.log" >&2
        tail -3 "$dir/manager.log" >&2
        status=1
        continue
    fi
    summary+=("$(summarise "$name" "$dir/moves.tsv")")
    echo "${summary[-1]}"
done

if ((${#summary[@]} > 1)); then
    echo
    echo "$header"
    printf '%s\n' "${summary[@]}"
fi
legend
exit "$status"
