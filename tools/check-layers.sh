#!/usr/bin/env bash
# The layer check: reads every #include "…" of the sources outside tests/ and fails on an include
# of a higher layer, of a sibling of the same level that the order does not allow, of a folder
# that has no layer, and on any cycle between folders. The order is the one docs/ARCHITECTURE.md
# draws; a new folder of C++ sources needs its line in LEVELS below.
set -euo pipefail

usage() {
    cat <<'TEXT'
Usage: tools/check-layers.sh [--root DIR] [--allow FROM>TO]...

Checks the includes of every C++ source of the tree (DIR, default the repository) against the
layer order: a folder may include its own headers and those of folders of a lower level, never
a higher level, never another folder of its own level (unless --allow FROM>TO permits that one
pair), and the folders' includes form no cycle. tests/, third_party/ and build folders are not read. Prints
each offending include as FILE:LINE, and exits 1 when there is one, 0 otherwise.
TEXT
}

# Level of every folder of C++ sources, lowest first; folders of one level are siblings.
LEVELS='
0 platform
1 board
2 runwide
3 fours book
4 proof
5 staircase fullsearch
6 turn
7 exchange brain manager winchecker
8 webboard claims bench
9 zivor pbrain-zivor zivor-manager zivor-board zivor-book zivor-check-wins zivor-bench zivor-fit fuzz
'
# Sibling includes the order allows, as FROM>TO; none today.
ALLOWED=()

root=$(cd "$(dirname "$0")/.." && pwd)
while [ $# -gt 0 ]; do
    case "$1" in
    -h | --help)
        usage
        exit 0
        ;;
    --root)
        root=$(cd "${2:?--root needs a folder}" && pwd)
        shift 2
        ;;
    --allow)
        ALLOWED+=("${2:?--allow needs FROM>TO}")
        shift 2
        ;;
    *)
        usage >&2
        exit 2
        ;;
    esac
done
cd "$root"

declare -A level
while read -r n folders; do
    [ -n "$n" ] || continue
    for f in $folders; do level[$f]=$n; done
done <<<"$LEVELS"
declare -A allowed
for pair in "${ALLOWED[@]}"; do allowed[$pair]=1; done

# The folders read: every top-level folder but tests/, the vendored third_party/, hidden ones and
# build trees.
folders=()
for dir in */; do
    dir=${dir%/}
    case "$dir" in
    tests | third_party | build* | dist | node_modules) continue ;;
    esac
    [ -e "$dir/CMakeCache.txt" ] && continue
    folders+=("$dir")
done

problems=0
files=0
includes=0
declare -A edges
report() {
    echo "$1" >&2
    problems=$((problems + 1))
}

declare -A seen_folder
while IFS= read -r -d '' file; do
    files=$((files + 1))
    from=${file%%/*}
    if [ -z "${level[$from]+set}" ]; then
        if [ -z "${seen_folder[$from]+set}" ]; then
            report "$file: the folder $from/ holds C++ sources but has no layer in tools/check-layers.sh"
            seen_folder[$from]=1
        fi
        continue
    fi
    line_no=0
    while IFS= read -r line || [ -n "$line" ]; do
        line_no=$((line_no + 1))
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
        includes=$((includes + 1))
        target=${BASH_REMATCH[1]}
        # A name without a folder is a header beside the source.
        [[ "$target" == */* ]] || continue
        to=${target%%/*}
        [ "$to" = "$from" ] && continue
        if [ -z "${level[$to]+set}" ]; then
            report "$file:$line_no: includes \"$target\": $to/ is no layer"
            continue
        fi
        if [ "${level[$to]}" -gt "${level[$from]}" ]; then
            report "$file:$line_no: includes \"$target\": $to/ (level ${level[$to]}) is above $from/ (level ${level[$from]})"
        elif [ "${level[$to]}" -eq "${level[$from]}" ] && [ -z "${allowed[$from>$to]+set}" ]; then
            report "$file:$line_no: includes \"$target\": $to/ is a sibling of $from/ (level ${level[$from]}) that the order does not allow"
        fi
        [ -n "${edges["$from $to"]+set}" ] || edges["$from $to"]="$file:$line_no"
    done <"$file"
done < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \
    -o -name '*.cc' -o -name '*.h.in' \) -print0 | sort -z)

# Any cycle between folders, found by a depth-first walk over the include edges.
declare -A next state
for edge in "${!edges[@]}"; do
    next[${edge% *}]+=" ${edge#* }"
done
cycle=""
visit() {
    local node=$1 path=$2 succ
    state[$node]=open
    for succ in ${next[$node]:-}; do
        [ -n "$cycle" ] && return
        case "${state[$succ]:-}" in
        open)
            local rest="$path "
            rest=${rest#* "$succ" }
            cycle="$succ $rest$succ"
            ;;
        done) ;;
        *) visit "$succ" "$path $succ" ;;
        esac
    done
    state[$node]=done
}
for node in $(printf '%s\n' "${!next[@]}" | sort); do
    [ -z "${state[$node]:-}" ] && visit "$node" " $node"
    [ -n "$cycle" ] && break
done
if [ -n "$cycle" ]; then
    # Shown from its first folder in name order, with one include behind every step.
    read -r -a ring <<<"${cycle% *}"
    start=0
    for k in "${!ring[@]}"; do [[ "${ring[$k]}" < "${ring[$start]}" ]] && start=$k; done
    shown=${ring[$start]}
    where=""
    for ((k = 1; k <= ${#ring[@]}; k++)); do
        a=${ring[$(((start + k - 1) % ${#ring[@]}))]}
        b=${ring[$(((start + k) % ${#ring[@]}))]}
        shown+=" -> $b"
        where+="${where:+, }${edges["$a $b"]}"
    done
    report "cycle between folders: $shown ($where)"
fi

if [ "$problems" -gt 0 ]; then
    echo "layer check: $problems problems in $files files" >&2
    exit 1
fi
echo "layer check: $files files, $includes includes, ${#edges[@]} folder edges, no upward include, no cycle"
