#!/usr/bin/env bash
# Makes a file of balanced openings: draws candidate positions near the centre from a seed, has
# Rapfi (a sparring engine of the peers folder) evaluate each, and keeps those it rates close to
# even, in zivor-manager's --openings form (one opening a line, X,Y 0-based, black first).
#
# Usage: tools/make-openings.sh [options]
#   --size N          board size, 15 to 20 (default 20)
#   --rule R          0 freestyle, 1 exactly five, 4 renju (default 0)
#   --stones LIST     stones of an opening: K, a range K-L or a list K,L,... drawn from evenly
#                     (default 5: with white to move; black to move is rarely balanced)
#   --count N         openings kept (default 24)
#   --seed S          seed of the candidates (default 1)
#   --nodes N         Rapfi's node limit per evaluation (default 1000000, about 1.3 s)
#   --time MS         evaluate for MS milliseconds each instead of a node limit (not repeatable)
#   --confirm F       evaluate a candidate that passes once more at F times the nodes (or the
#                     time), and keep it only when both pass; 0 for no second look (default 4)
#   --keep-within E   keep when Rapfi's evaluation is within -E..+E and no forced win was
#                     found by either side (default 60)
#   --candidates N    give up after N candidates (default 100 per opening kept)
#   -j, --jobs N      evaluations at the same time (default $ZIVOR_JOBS, else 4)
#   -o, --out FILE    write here (default standard output); the progress goes to standard error
#       --peers DIR   folder of pbrain-rapfi (default ../shared/peers)
#       --evals FILE  also write every evaluation as a table: candidate, opening, the side to
#                     move, each evaluation as eval/depth-seldepth, kept or not
#
# Candidates: K stones on distinct squares within the 7 x 7 (8 x 8 on an even board) squares
# around the centre, black and white in turn, each stone within two squares of one before it;
# none with a four or a three (a line that one stone turns into an open four) of either side;
# one position of every set of mirror and rotation images (and of every order of the same
# stones). Rapfi runs once per evaluation, alone and on one thread, so with a node limit the
# file depends only on the options.
#
# Rapfi's MESSAGE lines: one per finished iteration, `Depth D-S | Eval E | Time T | PV...`, and
# after the search `Speed NPS | Depth D-S | Eval E | Node N | Time T` (D the nominal depth, S
# the selective one, E for the side to move in its units, a proved win or loss as +Mn or -Mn,
# n plies). The evaluation read is the last line's.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/lib/options.sh

size=20 rule=0 stones=5 count=24 seed=1 nodes=1000000 time_ms= confirm=4 within=60
candidates= jobs=${ZIVOR_JOBS:-4} out= peers=../shared/peers evals=
command_line="tools/make-openings.sh $*"
while (($#)); do
    option=$1
    case "$option" in
    -h | --help) usage; exit 0 ;;
    -*) (($# >= 2)) || fail "$option needs a value"; value=$2; shift 2 ;;
    *) fail "unexpected argument '$option' (see --help)" ;;
    esac
    case "$option" in
    --size) number "$option" 15 "$value"; ((value <= 20)) || fail "--size wants 15 to 20"; size=$value ;;
    --rule) [[ $value == 0 || $value == 1 || $value == 4 ]] || fail "--rule wants 0, 1 or 4"; rule=$value ;;
    --stones) stones=$value ;;
    --count) number "$option" 1 "$value"; count=$value ;;
    --seed) number "$option" 0 "$value"; seed=$value ;;
    --nodes) number "$option" 1000 "$value"; nodes=$value time_ms= ;;
    --time) number "$option" 10 "$value"; time_ms=$value ;;
    --confirm) number "$option" 0 "$value"; confirm=$value ;;
    --keep-within) number "$option" 0 "$value"; within=$value ;;
    --candidates) number "$option" 1 "$value"; candidates=$value ;;
    -j | --jobs) number "$option" 1 "$value"; jobs=$value ;;
    -o | --out) out=$value ;;
    --peers) peers=$value ;;
    --evals) evals=$value ;;
    *) fail "unknown option $option (see --help)" ;;
    esac
done
# The stone counts to draw from, as a list.
counts=()
IFS=, read -r -a parts <<<"$stones"
for part in "${parts[@]}"; do
    [[ $part =~ ^([0-9]+)(-([0-9]+))?$ ]] || fail "--stones wants K, K-L or K,L,..., not '$stones'"
    lo=${BASH_REMATCH[1]} hi=${BASH_REMATCH[3]:-${BASH_REMATCH[1]}}
    ((lo >= 1 && lo <= hi && hi <= 16)) || fail "--stones wants counts from 1 to 16, not '$stones'"
    for ((k = lo; k <= hi; k++)); do counts+=("$k"); done
done
candidates=${candidates:-$((count * 100))}
rapfi=$peers/pbrain-rapfi
[[ -x $rapfi ]] || { echo "make-openings.sh: no $rapfi" >&2; exit 1; }
rapfi=$(cd "$(dirname "$rapfi")" && pwd)/pbrain-rapfi

# Rapfi runs in a scratch folder of its own (it finds its config beside the program), so the
# peers folder may be read-only.
work=$(mktemp -d "${TMPDIR:-/tmp}/make-openings.XXXXXX")
# At the end (also on a signal) the evaluations still running are stopped; the exit status stays.
trap 'status=$?; pids=$(jobs -p); [[ -z $pids ]] || kill $pids 2>/dev/null || true; rm -rf "$work"; exit $status' EXIT
mkdir -p "$work/eval"
version=$(cd "$work" && printf 'ABOUT\r\nEND\r\n' | timeout 20 "$rapfi" 2>/dev/null |
    sed -n 's/.*version="\([^"]*\)".*/\1/p' | head -1)
[[ -n $version ]] || { echo "make-openings.sh: $rapfi did not answer ABOUT" >&2; exit 1; }

# The candidates, one a line: number, then the stones in order.
awk -v N="$size" -v Counts="${counts[*]}" -v Seed="$seed" -v Max="$candidates" '
    function inbox(X) { return (2 * X - (N - 1)) ^ 2 <= 49 }
    function at(X, Y) { return (X < 0 || Y < 0 || X >= N || Y >= N) ? -1 : ((X, Y) in B ? B[X, Y] : 0) }
    # A window of five of one colour short of one stone: a four (or a five).
    function hasfour(C,   X, Y, D, K, Mine, Empty, V) {
        for (X = X0; X <= X1; X++) for (Y = Y0; Y <= Y1; Y++) for (D = 0; D < 4; D++) {
            Mine = Empty = 0
            for (K = 0; K < 5; K++) {
                V = at(X + K * DX[D], Y + K * DY[D])
                if (V == C) Mine++; else if (V == 0) Empty++; else break
            }
            if (K == 5 && Mine >= 4) return 1
        }
        return 0
    }
    # Colour C, with a stone on (X, Y), has four in a row through it with both ends empty.
    function openfourat(C, X, Y,   D, Off, K) {
        for (D = 0; D < 4; D++) for (Off = -4; Off <= -1; Off++) {
            if (at(X + Off * DX[D], Y + Off * DY[D]) != 0 || at(X + (Off + 5) * DX[D], Y + (Off + 5) * DY[D]) != 0) continue
            for (K = 1; K <= 4 && at(X + (Off + K) * DX[D], Y + (Off + K) * DY[D]) == C; K++);
            if (K == 5) return 1
        }
        return 0
    }
    # A three: some empty square gives colour C an open four.
    function hasthree(C,   X, Y, F) {
        for (X = X0; X <= X1; X++) for (Y = Y0; Y <= Y1; Y++) {
            if (at(X, Y) != 0) continue
            B[X, Y] = C; F = openfourat(C, X, Y); delete B[X, Y]
            if (F) return 1
        }
        return 0
    }
    # The squares within four of the stones: the only ones a four, or a square that makes
    # an open four, can start on.
    function bounds(   I) {
        X0 = Y0 = N; X1 = Y1 = -1
        for (I = 1; I <= S; I++) {
            if (SX[I] - 4 < X0) X0 = SX[I] - 4; if (SX[I] + 4 > X1) X1 = SX[I] + 4
            if (SY[I] - 4 < Y0) Y0 = SY[I] - 4; if (SY[I] + 4 > Y1) Y1 = SY[I] + 4
        }
        if (X0 < 0) X0 = 0; if (Y0 < 0) Y0 = 0; if (X1 > N - 1) X1 = N - 1; if (Y1 > N - 1) Y1 = N - 1
    }
    function near(X, Y, R,   I) {
        for (I = 1; I <= S; I++) if ((SX[I] - X) ^ 2 <= R * R && (SY[I] - Y) ^ 2 <= R * R) return 1
        return 0
    }
    # The stones of colour C under symmetry T as sorted square numbers.
    function image(T, C,   I, X, Y, U, V, Count, L, J, Tmp, Out) {
        Count = 0
        for (I = C; I <= S; I += 2) {
            X = SX[I]; Y = SY[I]
            if (T >= 4) { U = X; X = Y; Y = U }
            if (T % 2 == 1) X = N - 1 - X
            if (int(T / 2) % 2 == 1) Y = N - 1 - Y
            L[++Count] = X * N + Y
        }
        for (I = 2; I <= Count; I++) { Tmp = L[I]; for (J = I - 1; J >= 1 && L[J] > Tmp; J--) L[J + 1] = L[J]; L[J + 1] = Tmp }
        Out = ""
        for (I = 1; I <= Count; I++) Out = Out sprintf("%03d", L[I])
        return Out
    }
    function key(   T, K, Best) {
        Best = ""
        for (T = 0; T < 8; T++) { K = image(T, 1) "/" image(T, 2); if (Best == "" || K < Best) Best = K }
        return Best
    }
    BEGIN {
        DX[0] = 1; DY[0] = 0; DX[1] = 0; DY[1] = 1; DX[2] = 1; DY[2] = 1; DX[3] = 1; DY[3] = -1
        srand(Seed)
        Kinds = split(Counts, Count, " ")
        # Gives up when a long run of draws brings nothing new (few positions of so few stones).
        while (Made < Max && Misses++ < 20000) {
            delete B; S = 0
            K = Count[1 + int(rand() * Kinds)]
            while (S < K) {
                X = int(rand() * N); Y = int(rand() * N)
                if (!inbox(X) || !inbox(Y) || (X, Y) in B || (S > 0 && !near(X, Y, 2))) continue
                S++; SX[S] = X; SY[S] = Y; B[X, Y] = S % 2 == 1 ? 1 : 2
            }
            Key = key()
            if (Key in Seen) continue
            bounds()
            if (hasfour(1) || hasfour(2) || hasthree(1) || hasthree(2)) continue
            Seen[Key] = 1; Misses = 0
            Line = ""
            for (I = 1; I <= S; I++) Line = Line (I > 1 ? " " : "") SX[I] "," SY[I]
            print ++Made "\t" Line
        }
    }' >"$work/candidates.tsv"

# One evaluation by a fresh Rapfi: prints "eval depth-seldepth" of its last report, or nothing.
evaluate() { # OPENING FACTOR
    local opening=$1 factor=$2 limit board
    board=$(awk -v Line="$opening" 'BEGIN {
        K = split(Line, S, " ")
        for (I = 1; I <= K; I++) print S[I] "," ((K - I) % 2 == 1 ? 1 : 2) "\r"
    }')
    if [[ -n $time_ms ]]; then
        limit="INFO timeout_turn $((time_ms * factor))"$'\r'
    else
        limit="INFO timeout_turn 2000000000"$'\r\n'"INFO max_node $((nodes * factor))"$'\r'
    fi
    printf 'START %d\r\nINFO rule %d\r\nINFO timeout_match 0\r\n%s\nBOARD\r\n%s\nDONE\r\nEND\r\n' \
        "$size" "$rule" "$limit" "$board" |
        (cd "$work" && timeout --foreground 900 "$rapfi" 2>/dev/null) | tr -d '\r' |
        awk '/^MESSAGE Speed / {
            Line = $0; E = D = ""
            N = split(Line, F, / *\| */)
            for (I = 1; I <= N; I++) {
                if (F[I] ~ /^Eval /) E = substr(F[I], 6)
                if (F[I] ~ /^(MESSAGE )?Depth /) { D = F[I]; sub(/.*Depth /, "", D) }
            }
        }
        END { if (E != "") print E, D }' || true
}

# Judges candidate $1 (opening $2) into $work/eval/$1: its evaluations, then kept or dropped.
judge() {
    local factors=(1) factor result eval depth verdict=kept line=
    ((confirm == 0)) || factors+=("$confirm")
    for factor in "${factors[@]}"; do
        result=$(evaluate "$2" "$factor")
        read -r eval depth <<<"${result:-none -}"
        line+="${line:+ }$eval/$depth"
        if ! [[ $eval =~ ^[-+]?[0-9]+$ ]] || ((${eval#+} > within || ${eval#+} < -within)); then
            verdict=dropped
            break
        fi
    done
    echo "$line $verdict" >"$work/eval/$1"
}

# Evaluates in batches, in candidate order, until enough are kept: the batch size depends only
# on the jobs, and the openings kept are the first ones in candidate order, so the result does
# not depend on which evaluation finishes first.
total=$(wc -l <"$work/candidates.tsv")
kept=0 done_=0
mapfile -t lines <"$work/candidates.tsv"
while ((kept < count && done_ < total)); do
    batch_end=$((done_ + jobs * 2))
    ((batch_end <= total)) || batch_end=$total
    running=0
    for ((i = done_; i < batch_end; i++)); do
        if ((running >= jobs)); then wait -n || true; running=$((running - 1)); fi
        IFS=$'\t' read -r number opening <<<"${lines[i]}"
        judge "$number" "$opening" &
        running=$((running + 1))
    done
    wait
    done_=$batch_end
    kept=$(cat "$work"/eval/* | grep -c ' kept$' || true)
    echo "make-openings.sh: $done_ candidates evaluated, $kept kept" >&2
done
((kept >= count)) || echo "make-openings.sh: only $kept of $count found in $total candidates" >&2

side_to_move() { (($(wc -w <<<"$1") % 2 == 0)) && echo black || echo white; }
limit_text() {
    if [[ -n $time_ms ]]; then echo "$time_ms ms"; else echo "$nodes nodes"; fi
}
rule_name() { case $rule in 0) echo freestyle ;; 1) echo "exactly five" ;; 4) echo renju ;; esac; }
{
    echo "# Balanced openings, $size x $size, rule $rule ($(rule_name)): $((kept < count ? kept : count)) positions of $stones stones,"
    echo "# black first, squares X,Y from 0, for zivor-manager --openings (each to be played with both colours)."
    echo "# Made by: $command_line"
    echo "# The positions are this script's own, drawn from seed $seed: stones on distinct squares near"
    echo "# the centre, black and white in turn, each within two squares of an earlier one; none with a"
    echo "# four or a three of either side; one of each set of mirror images. Rapfi only scored them:"
    echo "# version $version,"
    echo "# classical evaluation, one thread, a fresh process for each evaluation, at $(limit_text)$( ((confirm == 0)) || echo " and again at")"
    if ((confirm > 0)); then
        echo "# $confirm times that. Kept when both evaluations, for the side to move, lie within -$within..+$within"
    else
        echo "# Kept when the evaluation, for the side to move, lies within -$within..+$within"
    fi
    echo "# and neither is a forced win (Rapfi's +M/-M); $done_ candidates evaluated, in their order."
    echo "# Before each opening: the side to move and Rapfi's eval/depth-seldepth (its units)."
    n=0
    for ((i = 0; i < done_ && n < count; i++)); do
        IFS=$'\t' read -r number opening <<<"${lines[i]}"
        read -r -a verdict <"$work/eval/$number"
        [[ ${verdict[-1]} == kept ]] || continue
        n=$((n + 1))
        echo "# $n: $(side_to_move "$opening") to move, ${verdict[*]:0:${#verdict[@]}-1}"
        echo "$opening"
    done
} >"$work/openings.txt"
if [[ -n $evals ]]; then
    for ((i = 0; i < done_; i++)); do
        IFS=$'\t' read -r number opening <<<"${lines[i]}"
        printf '%s\t%s\t%s\t%s\n' "$number" "$opening" "$(side_to_move "$opening")" \
            "$(tr ' ' '\t' <"$work/eval/$number")"
    done >"$evals"
fi
if [[ -n $out ]]; then cp "$work/openings.txt" "$out"; else cat "$work/openings.txt"; fi
((kept >= count))
