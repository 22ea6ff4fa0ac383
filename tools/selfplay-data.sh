#!/usr/bin/env bash
# Plays fast self-play games of pbrain-zivor through zivor-manager, from openings drawn from a
# seed, and writes the positions of the finished games with their results (zivor-fit's position
# lines: the result for the side to move, then the moves). A run can be split into shards, one
# per machine or job: every shard draws the same list of openings from the seed and plays its
# own part of it, so the shards' position files together are the whole run, joined by cat.
#
# Usage: tools/selfplay-data.sh [options]
#   -g, --games N        games of the whole run, over every shard (default 200)
#       --shard K/N      the part this run plays: games K, K + N, K + 2N, ... (default 1/1)
#   -s, --seed N         seed of the openings (default 1)
#   -t, --move-time S    seconds per move (default 0.1)
#   -j, --jobs N         games played at the same time (default 4)
#       --engine PATH    the pbrain-zivor that plays both sides (default:
#                        BUILD/engine/pbrain-zivor); it runs as a copy in a folder of its own,
#                        without books or settings file
#   -o, --out FILE       the positions file (default: BUILD/selfplay/seed-S-shard-K-of-N.txt);
#                        the games are kept beside it in FILE.games/game-NNNNNNN.psq, and a run
#                        started again plays only the games not yet saved there
#       --build DIR      build folder (default build); built first unless --no-build
#       --no-build       use the programs already built
# The games are timed, so the same seed gives the same openings but not always the same moves.
# Exit status: 0 when the positions were written, 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/lib/options.sh

games=200 shard=1 shards=1 seed=1 move_time=0.1 jobs=4 engine= out= build=build do_build=1
while (($#)); do
    option=$1
    case "$option" in
    -h | --help) usage; exit 0 ;;
    --no-build) do_build=0; shift; continue ;;
    -*) (($# >= 2)) || fail "$option needs a value"; value=$2; shift 2 ;;
    *) fail "unexpected argument $option (see --help)" ;;
    esac
    case "$option" in
    -g | --games) number "$option" 1 "$value"; games=$value ;;
    --shard) [[ $value =~ ^([0-9]+)/([0-9]+)$ ]] || fail "--shard wants K/N, not '$value'"
             shard=${BASH_REMATCH[1]} shards=${BASH_REMATCH[2]}
             ((shard >= 1 && shard <= shards)) || fail "--shard wants 1 <= K <= N" ;;
    -s | --seed) number "$option" 0 "$value"; seed=$value ;;
    -t | --move-time) [[ $value =~ ^[0-9]+(\.[0-9]{1,3})?$ ]] || fail "$option wants seconds"
                      move_time=$value ;;
    -j | --jobs) number "$option" 1 "$value"; jobs=$value ;;
    --engine) engine=$value ;;
    -o | --out) out=$value ;;
    --build) build=$value ;;
    *) fail "unknown option $option (see --help)" ;;
    esac
done

if ((do_build)); then
    tools/install-deps.sh >/dev/null
    echo "Building in $build ..." >&2
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j 4 --target pbrain-zivor zivor-manager zivor-fit >/dev/null
fi
engine=${engine:-$build/engine/pbrain-zivor}
[[ -x $engine ]] || fail "no engine at $engine"
out=${out:-$build/selfplay/seed-$seed-shard-$shard-of-$shards.txt}
mkdir -p "$(dirname "$out")" "$out.games"
out=$(realpath "$out")
records=$out.games
manager=$(realpath "$build/manager/zivor-manager")
fit=$(realpath "$build/zivor-fit/zivor-fit")

# The engine plays from a folder of its own: no book or settings file of the build counts.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/engine"
cp "$engine" "$work/engine/pbrain-zivor"
player="stdio:$work/engine/pbrain-zivor"

# Plays game number $1 from opening $2 and keeps its record as game-NNNNNNN.psq.
play() {
    local name dir
    name=$(printf 'game-%07d.psq' "$1")
    dir=$work/game-$1
    mkdir -p "$dir"
    if "$manager" -g 1 -t "$move_time" --opening "$2" --save "$dir" "$player" "$player" \
        >"$dir/log" 2>&1 && [[ -f $dir/game-001.psq ]]; then
        mv "$dir/game-001.psq" "$records/$name"
    else
        echo "selfplay-data.sh: game $1 ($2) not saved: $(tail -n 1 "$dir/log")" >&2
    fi
    rm -rf "$dir"
}

game=$shard played=0
while IFS= read -r opening; do
    name=$(printf 'game-%07d.psq' "$game")
    if [[ ! -f $records/$name ]]; then
        while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
        play "$game" "$opening" &
        played=$((played + 1))
    fi
    game=$((game + shards))
done < <("$fit" openings --seed "$seed" --count "$games" --shard "$shard/$shards")
wait

"$fit" positions "$records" >"$out.part"
mv "$out.part" "$out"
echo "selfplay-data.sh: $played games played, $(ls "$records" | wc -l) kept in $records," \
    "$(wc -l <"$out") positions in $out"
