#!/usr/bin/env bash
# Peak resident memory of both front ends, per move, over whole games: plays games between the
# file engine (measured per run, from wait4's ru_maxrss) and pbrain-zivor (measured at every
# answer, from VmHWM of /proc/PID/status: its peak over the game so far) through zivor-manager's
# move table, and prints per front end the largest, median and smallest peak, the moves at or
# above the limit, and the move table for a closer look.
#
# Usage: tools/memory.sh [--games N] [--move-time S] [--jobs N] [--limit MB] [--build DIR]
# Defaults: 6 games at 5 s per move, 6 at a time (or ZIVOR_JOBS), a 350 MB limit, build/.
# Exit status: 0 when every move stayed below the limit, 1 otherwise, 2 on a usage error.
set -euo pipefail

Games=6 MoveTime=5 Jobs=${ZIVOR_JOBS:-6} Limit=350 Build=build
while (($#)); do
    case "$1" in
    --games) Games=$2 ;;
    --move-time) MoveTime=$2 ;;
    --jobs) Jobs=$2 ;;
    --limit) Limit=$2 ;;
    --build) Build=$2 ;;
    -h | --help)
        sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "memory.sh: unknown argument $1" >&2
        exit 2
        ;;
    esac
    shift 2 || { echo "memory.sh: $1 needs a value" >&2; exit 2; }
done
for Program in engine/zivor engine/pbrain-zivor manager/zivor-manager; do
    [[ -x $Build/$Program ]] || { echo "memory.sh: $Build/$Program is missing; build first" >&2; exit 2; }
done

Table=$Build/memory-moves.tsv
"$Build/manager/zivor-manager" --games "$Games" --jobs "$Jobs" --move-time "$MoveTime" \
    --moves "$Table" "$Build/engine/zivor" "stdio:'$Build/engine/pbrain-zivor'" >/dev/null
echo "Peak resident memory over $Games games at $MoveTime s per move (move table: $Table)"
for Player in 1 2; do
    Name=$([[ $Player == 1 ]] && echo "file engine (per move)" || echo "pbrain-zivor (per game so far)")
    awk -F '\t' -v P="$Player" '$1 == "move" && $5 == P && $9 >= 0 { print $9 }' "$Table" | sort -n |
        awk -v Name="$Name" -v Limit="$Limit" '{ K[NR] = $1; if ($1 >= Limit * 1024) Over++ } END {
            printf "  %-32s %5d moves  largest %6.1f MB  median %6.1f MB  smallest %6.1f MB  at or above %d MB: %d\n",
                Name, NR, K[NR] / 1024, K[int((NR + 1) / 2)] / 1024, K[1] / 1024, Limit, Over
        }'
done
awk -F '\t' -v Limit="$Limit" '$1 == "move" && $9 >= Limit * 1024 { Over = 1 } END { exit Over }' "$Table"
