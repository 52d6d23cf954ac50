#!/usr/bin/env bash
# scripts/slurm-scan on a real one-node Slurm cluster started for this test:
# a scan in several shards merged by the dependent job equals, byte for byte,
# the same scan in one process; a shard cut off and a shard lost are finished
# by running the recipe again; a failing shard stops the merge. The pattern
# file's name holds a quote, spaces and a command substitution, which must
# reach quorvane-calc as a name and nothing else.
set -euo pipefail
calc=$1
recipe=$2
examples=$3

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=slurm_cluster.sh
source "$here/slurm_cluster.sh"

scratch=$(mktemp -d)
cleanup() {
    stop_slurm_cluster
    rm -rf "$scratch"
}
trap cleanup EXIT

start_slurm_cluster "$scratch/cluster"

work=$scratch/work
mkdir "$work"
cd "$work"
layout="it's a \$(touch injected) layout.pat"
cp "$examples/button_ring.pat" "$layout"
# shellcheck disable=SC2054 # the commas are in the rectangle
scan=(--rect 26,18,54,44 --step 2)
shards=3

started=$SECONDS
"$calc" scan "${scan[@]}" --threads 1 --out single.jsonl "$layout" >/dev/null
single_seconds=$((SECONDS - started))

run_recipe() {
    "$recipe" --shards "$shards" --dir "rows dir" --calc "$calc" --wait "$@" -- "${scan[@]}" "$layout"
}

same_as_single() {
    cmp "rows dir/merged.jsonl" single.jsonl \
        || cluster_fail "$1: the merged rows differ from the single process's"
}

started=$SECONDS
run_recipe --png "the map.png" >recipe.out 2>&1 || { cat recipe.out >&2; cluster_fail "recipe"; }
echo "slurm-scan, $shards shards: $((SECONDS - started)) s; one process: $single_seconds s"
same_as_single "first run"
[ "$(head -c 8 "the map.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] \
    || cluster_fail "the merge job drew no PNG map"
if [ -e injected ] || [ -e "rows dir/injected" ]; then
    cluster_fail "a file name ran as a command"
fi
for ((k = 0; k < shards; ++k)); do
    [ -s "rows dir/rows$k.jsonl" ] || cluster_fail "shard $k left no rows"
done

# Shard 1 killed while writing its fourth row, shard 2 never run: the recipe
# again keeps shard 1's three rows as they were and shard 0 untouched.
head -n 4 "rows dir/rows1.jsonl" >cut.jsonl
head -c 20 <(sed -n 5p "rows dir/rows1.jsonl") >>cut.jsonl
cp cut.jsonl "rows dir/rows1.jsonl"
rm "rows dir/rows2.jsonl" "rows dir/merged.jsonl"
cp "rows dir/rows0.jsonl" shard0.jsonl
run_recipe >recipe.out 2>&1 || { cat recipe.out >&2; cluster_fail "resumed recipe"; }
same_as_single "resumed run"
cmp "rows dir/rows0.jsonl" shard0.jsonl || cluster_fail "a finished shard was written again"
cmp <(head -n 4 "rows dir/rows1.jsonl") <(head -n 4 cut.jsonl) \
    || cluster_fail "the rows kept by --resume changed"

# A shard that fails: the merge job is not run and the recipe says so.
rm "rows dir/merged.jsonl"
if "$recipe" --shards 2 --dir "rows dir" --calc "$calc" --wait -- --step 0 "$layout" \
    >recipe.out 2>&1; then
    cluster_fail "a failing shard was reported as success"
fi
grep -q "did not finish" recipe.out || { cat recipe.out >&2; cluster_fail "no message"; }
[ ! -e "rows dir/merged.jsonl" ] || cluster_fail "merged rows written after a failed shard"

# Arguments the recipe sets itself are refused before anything is submitted.
if "$recipe" --shards 2 --dir "rows dir" --calc "$calc" -- --out x.jsonl "$layout" \
    >recipe.out 2>&1; then
    cluster_fail "--out in the scan's options was accepted"
fi
echo "PASS"
