#!/usr/bin/env bash
# tools/make-openings.sh against a stand-in for Rapfi (fake-rapfi/, whose evaluation is a sum
# over the stones and the node limit): the position and the limit reach it as they should, its
# MESSAGE lines are read, the openings kept are the first ones in candidate order whose every
# evaluation lies in the window, the same options give the same file, and each position of a
# stone count is drawn once up to mirror images.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../../tools/make-openings.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { "$tool" --peers "$here/fake-rapfi" -j 2 "$@" 2>"$work/stderr"; }

run --size 15 --stones 3,5 --count 6 --keep-within 40 --nodes 5000 -o "$work/a.txt" \
    --evals "$work/evals.tsv" || fail "the first run failed: $(cat "$work/stderr")"
grep -q '^# Made by: tools/make-openings.sh --peers .* --keep-within 40 ' "$work/a.txt" ||
    fail "no command in the header"
grep -q '^# version 0.1 (test stand-in),$' "$work/a.txt" || fail "no version in the header"
grep -q 'lie within -40..+40$' "$work/a.txt" || fail "no window in the header"

# Every evaluation is the stand-in's for that position (the side to move's stones sent as 1,
# the others as 2) at 5000 nodes and, for a second look, 20000; a proved win reads as +M9.
awk -F '\t' '{
    K = split($2, S, " "); Sum = 0
    for (I = 1; I <= K; I++) { split(S[I], P, ","); Sum += 3 * P[1] + 7 * P[2] + ((K - I) % 2 == 1 ? 1 : 2) }
    for (J = 4; J < NF; J++) {
        Nodes = J == 4 ? 5000 : 20000
        Want = Sum % 13 == 5 ? "+M9" : (Sum * 37 + int(Nodes / 1000)) % 301 - 150
        if ($J != Want "/10-14") { print "candidate " $1 ": " $J " where " Want " was due"; Bad = 1 }
        if (Want !~ /^-?[0-9]+$/ || Want > 40 || Want < -40) { Out = 1; break }
    }
    if ((Out ? "dropped" : "kept") != $NF || (!Out && NF != 6)) { print "candidate " $1 ": " $NF; Bad = 1 }
    Out = 0
    Count[K]++
} END { if (!Count[3] || !Count[5] || length(Count) != 2) { print "stone counts not 3 and 5"; Bad = 1 }; exit Bad }' \
    "$work/evals.tsv" || fail "evaluations misread"

# The openings are the first six kept candidates, each after its comment.
diff <(awk -F '\t' '$NF == "kept" { print $2 }' "$work/evals.tsv" | head -6) \
    <(grep -v '^#' "$work/a.txt") || fail "not the first kept candidates"
[[ $(grep -c '^# [0-9]*: white to move, ' "$work/a.txt") == 6 ]] || fail "a comment is missing"

run --size 15 --stones 3,5 --count 6 --keep-within 40 --nodes 5000 -o "$work/b.txt" --evals "$work/evals.tsv" ||
    fail "the second run failed"
diff <(grep -v "^# Made by" "$work/a.txt") <(grep -v "^# Made by" "$work/b.txt") ||
    fail "the same options gave another file"

# One stone: the 8 x 8 centre of a 20 x 20 board has 10 squares up to mirror images; fewer
# openings than asked for exit with status 1.
if run --size 20 --stones 1 --count 20 --keep-within 1000 --confirm 0 --evals "$work/one.tsv" >/dev/null; then
    fail "20 openings of one stone found"
fi
[[ $(wc -l <"$work/one.tsv") == 10 && $(cut -f2 "$work/one.tsv" | sort -u | wc -l) == 10 ]] ||
    fail "not the 10 one-stone positions: $(cut -f2 "$work/one.tsv" | tr '\n' ' ')"
echo "make-openings: all checks passed"
