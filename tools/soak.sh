#!/usr/bin/env bash
# Soak: hundreds of games through zivor-manager between the file engine and pbrain-zivor, with
# random openings and move times drawn from a seed, checking every answer, every run's exit and
# time, the book and learning files, and that no descriptor, temporary folder or process is
# left behind. Not part of the normal test run.
#
# Usage: tools/soak.sh [--games N] [--jobs N] [--min-ms MS] [--max-ms MS] [--batch N]
#                      [--seed N] [--build DIR] [--out DIR]
# Defaults: 500 games, 6 at a time (or ZIVOR_JOBS), 100-300 ms per move, 50 games per manager run, a seed drawn
# at random, build/ and build/soak/. The games are played in batches, one manager run each
# with its own move time; each batch's move table, records and output stay in the out folder,
# and every game in which a "WIN ..." claim was not followed by a win is copied to out/claims/
# (the record, and its replay headed by the claim).
# Exit status: 0 when every check passed, 1 when one failed, 2 on a usage error.
set -euo pipefail
source "$(dirname "$0")/lib/openings.sh"

Games=500 Jobs=${ZIVOR_JOBS:-6} MinMs=100 MaxMs=300 Batch=50 Seed="" Build=build Out=""
while (($#)); do
    case "$1" in
    --games) Games=$2 ;;
    --jobs) Jobs=$2 ;;
    --min-ms) MinMs=$2 ;;
    --max-ms) MaxMs=$2 ;;
    --batch) Batch=$2 ;;
    --seed) Seed=$2 ;;
    --build) Build=$2 ;;
    --out) Out=$2 ;;
    -h | --help)
        sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "soak.sh: unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift 2 || { echo "soak.sh: $1 needs a value" >&2; exit 2; }
done
for Number in "$Games" "$Jobs" "$MinMs" "$MaxMs" "$Batch"; do
    [[ $Number =~ ^[0-9]+$ && $Number -gt 0 ]] || { echo "soak.sh: not a count: $Number" >&2; exit 2; }
done
((MinMs <= MaxMs)) || { echo "soak.sh: --min-ms above --max-ms" >&2; exit 2; }
[[ -n $Seed ]] || Seed=$((RANDOM * 32768 + RANDOM))
[[ -n $Out ]] || Out=$Build/soak
Build=$(cd "$Build" && pwd)
for Program in engine/zivor engine/pbrain-zivor manager/zivor-manager tools/zivor-book; do
    [[ -x $Build/$Program ]] || { echo "soak.sh: $Build/$Program is missing; build first" >&2; exit 2; }
done
rm -rf "$Out"
mkdir -p "$Out/claims"
Out=$(cd "$Out" && pwd)

# An installed copy of both front ends with their own files folder, and a private temporary
# folder for the manager's working directories, so a leftover cannot be confused with anybody
# else's.
Root=$(mktemp -d "${TMPDIR:-/tmp}/zivor-soak-XXXXXX")
trap 'rm -rf "$Root"' EXIT
Bin=$Root/bin
mkdir -p "$Bin/Zivor" "$Root/tmp"
cp "$Build/engine/zivor" "$Build/engine/pbrain-zivor" "$Bin/"
Manager=$Build/manager/zivor-manager
BookTool=$Build/tools/zivor-book

# Draws from the soak's own generator, seeded once, so a soak can be repeated.
RandomState=$Seed
Draw() { # Draw N: sets Drawn to a number 0 .. N-1
    RandomState=$(((RandomState * 1103515245 + 12345) % 2147483648))
    Drawn=$(((RandomState / 65536) % $1))
}

# The openings of a batch: Count lines of 2 to 6 distinct stones near the centre.
MakeOpenings() { # MakeOpenings COUNT FILE
    Draw 1000000000
    random_openings "$1" 2 6 5 10 "$Drawn" 0 >"$2"
}

# A book with a reply for the first few openings, so lookups do hit it during the soak.
MakeBook() { # MakeBook OPENINGS
    head -n 8 "$1" | while read -r Line; do
        local Xs="" Os="" I=0
        for Square in $Line; do
            if ((I % 2 == 0)); then Xs="$Xs $Square"; else Os="$Os $Square"; fi
            I=$((I + 1))
        done
        # The reply: the first empty square right of the last stone.
        local Last=${Line##* } X Y
        X=${Last%,*} Y=${Last#*,}
        while [[ " $Line " == *" $X,$Y "* ]]; do X=$((X + 1)); done
        "$BookTool" add --engine "$Bin/zivor" --x "${Xs# }" --o "${Os# }" --reply "$X,$Y" >/dev/null
    done
}

BookState() { # the bytes of every book file and the tool's verdict on each
    local File
    for File in "$Bin"/Zivor/*.ob*; do
        [[ -e $File ]] || continue
        sha256sum "$File"
        "$BookTool" check "$File" 2>&1 | tail -n 1
    done
}

# The learning files of both front ends must be exactly 4 bytes holding a distance: the
# reply's 1 or 2, the one to avoid 0, 1 or 2. Prints one line per bad file.
CheckLearning() {
    local File Size Value
    while IFS= read -r File; do
        Size=$(stat -c %s "$File" 2>/dev/null) || continue # renamed away meanwhile
        Value=$(od -An -t d4 "$File" 2>/dev/null | tr -d ' ')
        case "$(basename "$File"):$Size:$Value" in
        LaEnBg.ziv:4:1 | LaEnBg.ziv:4:2 | LaEnBgL.ziv:4:[012]) ;;
        *) echo "bad learning file $File: $Size bytes, value ${Value:-none}" ;;
        esac
    done < <(find "$Bin/Zivor" "$Root/tmp" -name 'LaEnBg*.ziv' 2>/dev/null)
}

# Processes running from the installed copy, as /proc/PID.
Engines() {
    find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$Bin/*" -printf '%h\n' 2>/dev/null || true
}

# Descriptors an engine holds besides its standard input, output and error: one inherited
# from the manager is a leak.
EngineDescriptors() {
    local Process
    for Process in $(Engines); do
        find "$Process/fd" -mindepth 1 -not -name 0 -not -name 1 -not -name 2 \
            -printf "engine ${Process#/proc/} holds descriptor %f -> %l\n" 2>/dev/null
    done
    return 0
}

# Watches a running manager: its descriptor count and the learning files every 50 ms, the
# engines' descriptors every 200 ms.
Watch() { # Watch PID LOG
    local Round=0
    while kill -0 "$1" 2>/dev/null; do
        echo "fds $(ls "/proc/$1/fd" 2>/dev/null | wc -l)"
        CheckLearning
        if ((Round++ % 4 == 0)); then EngineDescriptors; fi
        sleep 0.05
    done >"$2"
}

MakeOpenings 8 "$Root/book-openings.txt"
MakeBook "$Root/book-openings.txt"
BookBefore=$(BookState)
Problems=$Out/problems.txt
: >"$Problems"

echo "Soak: $Games games, $Jobs at a time, $MinMs-$MaxMs ms per move, seed $Seed, output in $Out"
Played=0 BatchNo=0
while ((Played < Games)); do
    BatchNo=$((BatchNo + 1))
    Count=$((Games - Played < Batch ? Games - Played : Batch))
    Draw $((MaxMs - MinMs + 1))
    Ms=$((MinMs + Drawn))
    Dir=$Out/batch-$(printf %03d $BatchNo)
    mkdir -p "$Dir"
    # The first book openings come first, so some games start in the book.
    head -n 2 "$Root/book-openings.txt" >"$Dir/openings.txt"
    MakeOpenings $(((Count + 1) / 2)) "$Root/openings.txt"
    cat "$Root/openings.txt" >>"$Dir/openings.txt"
    Draw 1000000000
    OrderSeed=$Drawn
    Started=$(date +%s%N)
    TMPDIR=$Root/tmp "$Manager" --games "$Count" --jobs "$Jobs" --move-time "$(printf '%d.%03d' $((Ms / 1000)) $((Ms % 1000)))" \
        --openings "$Dir/openings.txt" --seed "$OrderSeed" --save "$Dir/games" \
        --moves "$Dir/moves.tsv" "$Bin/zivor" "stdio:'$Bin/pbrain-zivor'" >"$Dir/output.txt" 2>"$Dir/errors.txt" &
    ManagerPid=$!
    Watch "$ManagerPid" "$Dir/watch.txt" &
    WatchPid=$!
    Status=0
    wait "$ManagerPid" || Status=$?
    wait "$WatchPid" || true
    Seconds=$((($(date +%s%N) - Started) / 1000000000))
    # The checks report by printing; a grep that finds nothing is no failure.
    set +e
    {
        ((Status == 0)) || echo "batch $BatchNo: the manager exited with status $Status"
        [[ -s $Dir/errors.txt ]] && sed "s/^/batch $BatchNo: manager error: /" "$Dir/errors.txt"
        Engines | sed "s/^/batch $BatchNo: process left running: /"
        find "$Root/tmp" -mindepth 1 -maxdepth 1 | sed "s/^/batch $BatchNo: temporary folder left: /"
        grep -v '^fds' "$Dir/watch.txt" | sed 's/^engine [0-9]* /engine /' | sort -u |
            sed "s/^/batch $BatchNo: /"
        CheckLearning | sed "s/^/batch $BatchNo: /"
        [[ $(BookState) == "$BookBefore" ]] || echo "batch $BatchNo: a book file changed"
        # Descriptors: the manager's count must not grow from the first half of the batch to the
        # second by more than one starting engine's socket pair per game running at once.
        awk -v B="$BatchNo" -v J="$Jobs" '/^fds/ { F[++N] = $2 } END {
            for (I = 1; I <= N; I++) if (I <= N / 2) { if (F[I] > A) A = F[I] } else if (F[I] > L) L = F[I]
            if (N >= 4 && L > A + J) printf "batch %d: manager descriptors grew from %d to %d\n", B, A, L
            printf "%d\n", (L > A ? L : A) > "/dev/stderr"
        }' "$Dir/watch.txt" 2>"$Dir/fds-peak.txt"
        # Every record: on the board, no square twice.
        for Record in "$Dir"/games/*.psq; do
            awk -v R="$Record" 'NR > 1 && /^[0-9]+,[0-9]+,/ {
                split($0, P, ","); K = P[1] "," P[2]
                if (P[1] < 1 || P[1] > 20 || P[2] < 1 || P[2] > 20 || (K in Seen)) { print R ": bad stone " K; exit }
                Seen[K] = 1
            }' "$Record"
        done
    } >>"$Problems"
    set -e
    # The figures of the batch, one line, and its claims later lost.
    awk -F '\t' -v B="$BatchNo" -v Ms="$Ms" -v S="$Seconds" -v Dir="$Dir" -v Fds="$(cat "$Dir/fds-peak.txt")" '
        $1 == "move" {
            Moves++
            if ($10 ~ /^(no answer|unparsable answer|move off the board|occupied square)$/) Illegal++
            if ($10 ~ /^(crash|failure to start)$/) Crashes++
            Over = $7 - $8
            if (!(Worst != "") || Over > Worst) Worst = Over
            if (Over > 0 || $10 ~ /^(time-out|match time used up)$/) Overruns++
            Peak[$5] = $9 > Peak[$5] ? $9 : Peak[$5]
            if (!(($2 SUBSEP $5) in Claim) && $11 ~ /(^|\.\.\.)WIN /) { Claim[$2, $5] = $3 ": " $11 }
        }
        $1 == "game" {
            Played++
            if ($3 == "abandoned") Abandoned++
            if ($7 != "-" && $7 != "exit status 0") { Crashes++; print "batch " B " game " $2 ": player 1 ended by " $7 > "/dev/stderr" }
            if ($8 != "-" && $8 != "exit status 0") { Crashes++; print "batch " B " game " $2 ": player 2 ended by " $8 > "/dev/stderr" }
            # A claim is carried through only by winning the game.
            for (P = 1; P <= 2; P++)
                if ((($2 SUBSEP P) in Claim) && $4 != P)
                    printf "claim\t%d\t%d\t%d\t%s\t%s\t%s\n", B, $2, P, Claim[$2, P], $9, Dir > (Dir "/claims.tsv")
        }
        END {
            printf "batch\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", B, Ms, S, Played, Moves,
                Illegal, Crashes, Overruns, Worst, Peak[1], Peak[2], Abandoned, Fds
        }' "$Dir/moves.tsv" 2>>"$Problems" >"$Dir/figures.tsv"
    if [[ -s $Dir/claims.tsv ]]; then
        while IFS=$'\t' read -r _ B Game Player Text Result _; do
            # The record, and its replay with the claim and the result on top, for the position.
            Name=$(printf 'batch-%03d-game-%03d' "$B" "$Game")
            Record=$Dir/games/$(printf 'game-%03d.psq' "$Game")
            cp "$Record" "$Out/claims/$Name.psq" 2>/dev/null || true
            {
                echo "player $Player claimed at move $Text"
                echo "result: $Result"
                "$Manager" --replay "$Record" 2>&1 || true
            } >"$Out/claims/$Name.txt"
        done <"$Dir/claims.tsv"
    fi
    Played=$((Played + Count))
    awk -F '\t' '{ printf "batch %d: %d ms per move, %d s, %d games, %d moves\n", $2, $3, $4, $5, $6 }' "$Dir/figures.tsv"
done

# Totals over all batches.
cat "$Out"/batch-*/figures.tsv >"$Out/figures.tsv"
cat "$Out"/batch-*/claims.tsv >"$Out/claims.tsv" 2>/dev/null || : >"$Out/claims.tsv"
echo
awk -F '\t' '{
    Games += $5; Moves += $6; Illegal += $7; Crashes += $8; Overruns += $9
    if (NR == 1 || $10 > Worst) Worst = $10
    if ($11 > File) File = $11; if ($12 > Brain) Brain = $12; Abandoned += $13
    if ($14 > Fds) Fds = $14
} END {
    printf "games            %d\n", Games
    printf "moves            %d\n", Moves
    printf "illegal answers  %d\n", Illegal
    printf "crashes          %d (abandoned games %d)\n", Crashes, Abandoned
    printf "budget overruns  %d (largest overshoot %+d ms past the move time)\n", Overruns, Worst
    printf "peak memory      %.1f MB file engine (one move), %.1f MB pbrain-zivor (one game)\n", File / 1024, Brain / 1024
    printf "manager fds      at most %d open at once\n", Fds
}' "$Out/figures.tsv"
Claims=$(wc -l <"$Out/claims.tsv")
echo "claims later lost $Claims"
awk -F '\t' '{ printf "  batch %d game %d player %d, move %s; %s -> %s\n", $2, $3, $4, $5, $6, $7 }' "$Out/claims.tsv"
echo "problems         $(wc -l <"$Problems")"
sed 's/^/  /' "$Problems"
[[ ! -s $Problems ]] && awk -F '\t' '{ if ($7 + $8 + $9 + $13) Bad = 1 } END { exit Bad }' "$Out/figures.tsv"
