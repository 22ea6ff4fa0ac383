#!/usr/bin/env bash
# Checks the engine's "WIN ..." claims with the independent checker: generates positions
# (self-play games, random openings and trap positions, from a seed), runs the engine on each
# at every budget, several checkers in parallel, and prints the positions, the claims checked
# and the claims refuted, each refuted one with its position so it can be reproduced with
# `build/tools/zivor-check-wins claim "MOVES" X,Y`.
#
# Usage: tools/check-wins.sh [-n POSITIONS] [-s SEED] [-j JOBS] [-b MS,MS,...] [-o FILE]
#                            [--frozen]
#   -n  positions to generate (default 300): a third from self-play games, a third random
#       openings, a third random positions with a trap for the side to move (a four whose
#       only block gives the opponent two fives)
#   -s  seed of the positions (default 1)
#   -j  checkers run in parallel (default 4)
#   -b  budgets in milliseconds (default 300,1000,5000)
#   -o  also write every claim line of the checkers to FILE
#   --frozen  stop the engine's clock: the budgets' search settings alone bound the work
# Exit status: 0 when no claim was refuted, 1 otherwise, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."

positions=300 seed=1 jobs=4 budgets=300,1000,5000 frozen=() output=
while [ $# -gt 0 ]; do
    case "$1" in
    -n) positions=$2; shift 2 ;;
    -s) seed=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    -b) budgets=$2; shift 2 ;;
    -o) output=$2; shift 2 ;;
    --frozen) frozen=(--frozen); shift ;;
    -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "check-wins.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done

tools/install-deps.sh
echo "Building ..." >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs" --target zivor-check-wins >/dev/null
tool=build/tools/zivor-check-wins

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
third=$((positions / 3))
"$tool" generate --self-play $((positions - 2 * third)) --openings "$third" --traps "$third" \
    --seed "$seed" >"$work/positions.txt"
echo "Checking $positions positions at budgets $budgets ms with $jobs jobs ..." >&2

# Deal the positions round robin, so each job gets a share of both kinds.
for ((k = 0; k < jobs; k++)); do
    awk -v k="$k" -v n="$jobs" '(NR - 1) % n == k' "$work/positions.txt" >"$work/part$k.txt"
done
for ((k = 0; k < jobs; k++)); do
    "$tool" check --budgets "$budgets" "${frozen[@]}" "$work/part$k.txt" >"$work/out$k.txt" &
done
wait || true

cat "$work"/out*.txt | grep '^REFUTED' || true
[ -z "$output" ] || cat "$work"/out*.txt | grep -v '^positions' >"$output"
# Claims and refutations per budget, from the claim lines "claim MS ms #K X,Y "status": verdict".
cat "$work"/out*.txt | awk '$1 == "claim" { c[$2]++; if ($0 ~ /": refuted \(/) f[$2]++ }
    END { for (b in c) printf "budget %d ms: claims %d, refuted %d\n", b, c[b], f[b] + 0 }' |
    sort -n -k2
awk '$1 == "positions" { p += $2; r += $4; c += $6; f += $8; i += $10; x += $12 }
     END { printf "positions %d, engine runs %d, claims checked %d, claims refuted %d, " \
                  "incomplete checks %d, inconsistent %d\n", p, r, c, f, i, x
           exit (f + x > 0) ? 1 : 0 }' "$work"/out*.txt
