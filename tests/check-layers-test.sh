#!/usr/bin/env bash
# The layer check's own test: tools/check-layers.sh on a temporary copy of the sources, as they
# are and with one forbidden include planted per case, must pass on the first and fail on each
# of the others naming the planted line. Prints one line per case and the counts.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check="$root/tools/check-layers.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The sources the check reads, without tests/, version control and build trees.
mkdir "$work/pristine"
for dir in "$root"/*/; do
    name=$(basename "$dir")
    case "$name" in
    tests | build* | dist | node_modules) continue ;;
    esac
    [ -e "$dir/CMakeCache.txt" ] && continue
    cp -R "$dir" "$work/pristine/$name"
done

passed=0
failed=0
# Appends an include of HEADER to FILE of the copy and prints the planted FILE:LINE.
plant() {
    local copy=$1 file=$2 header=$3
    printf '#include "%s"\n' "$header" >>"$copy/$file"
    echo "$file:$(wc -l <"$copy/$file")"
}

# Runs one case: NAME, the text the check's output must hold (empty: the check must pass), the
# planting commands as one string, and any options for the check.
run_case() {
    local name=$1 expect=$2 planting=$3
    shift 3
    local copy="$work/$name"
    cp -R "$work/pristine" "$copy"
    local where
    where=$(cd "$copy" && eval "$planting")
    expect=${expect//@/$where}
    local output status
    output=$("$check" --root "$copy" "$@" 2>&1)
    status=$?
    if [ -z "$expect" ] && [ "$status" -eq 0 ]; then
        result=passed
    elif [ -n "$expect" ] && [ "$status" -eq 1 ] && [[ "$output" == *"$expect"* ]]; then
        result=passed
    else
        result=FAILED
        printf '%s\n' "$output" | sed 's/^/    /'
    fi
    echo "check-layers-test: $name: $result"
    if [ "$result" = passed ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

run_case as-committed "" ":"
run_case upward-include "@: includes \"turn/TurnDriver.h\": turn/ (level 6) is above board/" \
    'plant . board/Board.cpp turn/TurnDriver.h'
run_case sibling-include "@: includes \"fullsearch/FullSearch.h\": fullsearch/ is a sibling" \
    'plant . staircase/AlphaBeta.cpp fullsearch/FullSearch.h'
run_case folder-without-layer "the folder extra/ holds C++ sources but has no layer" \
    'mkdir extra && echo "int Extra;" >extra/Extra.cpp'
run_case include-of-no-layer "@: includes \"tests/TestSupport.h\": tests/ is no layer" \
    'plant . proof/PNProof.cpp tests/TestSupport.h'
run_case allowed-sibling "" 'plant . book/BookLookup.cpp fours/SearchNode.h >/dev/null' \
    --allow 'book>fours'
run_case cycle "cycle between folders: book -> fours -> book" \
    'plant . book/BookLookup.cpp fours/SearchNode.h >/dev/null &&
     plant . fours/SearchNode.cpp book/BookLookup.h' --allow 'book>fours' --allow 'fours>book'

echo "check-layers-test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
