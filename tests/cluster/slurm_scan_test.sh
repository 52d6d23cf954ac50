#!/usr/bin/env bash
# scripts/slurm-scan on a real one-node Slurm cluster started for this test:
# a scan in several shards merged by the dependent job equals, byte for byte,
# the same scan in one process; a shard cut off and a shard lost are finished
# by running the recipe again; a failing shard stops the merge, and a failed
# run leaves no merged rows of an earlier one. The pattern file's name holds
# a quote, spaces and a command substitution, which must reach quorvane-calc
# as a name and nothing else; so must folders and patterns with names that
# sbatch or an option parser would read (%-patterns, --help, a newline). A
# shard takes the cores and memory of its job. A sweep's shards go the same
# way.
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

# The recipe refuses to run, with status 2 and a message of its own.
refused() {
    local what=$1 status=0
    shift
    "$recipe" --shards 2 --calc "$calc" "$@" >recipe.out 2>&1 || status=$?
    [ "$status" = 2 ] || { cat recipe.out >&2; cluster_fail "$what: status $status"; }
    grep -q "^slurm-scan: " recipe.out || cluster_fail "$what: no message"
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

# A shard that fails: the merge job is not run and the recipe says so, with
# the shard's own reason; a usage error is not mended by running it again.
rm "rows dir/merged.jsonl"
if "$recipe" --shards 2 --dir "rows dir" --calc "$calc" --wait -- --step 0 "$layout" \
    >recipe.out 2>&1; then
    cluster_fail "a failing shard was reported as success"
fi
for said in "did not finish" "the step must be at least 1" "will not help"; do
    grep -qF "$said" recipe.out || { cat recipe.out >&2; cluster_fail "no \"$said\""; }
done
[ ! -e "rows dir/merged.jsonl" ] || cluster_fail "merged rows written after a failed shard"

# The same failing run without --wait, after one that ended well: the earlier
# merged rows and map are gone as it is submitted, nothing claims they are
# this run's, and the merge job cancelled by the failed shards writes none.
run_recipe --png "the map.png" >recipe.out 2>&1 || { cat recipe.out >&2; cluster_fail "recipe"; }
if [ ! -e "the map.png" ] || [ ! -e "rows dir/merged.jsonl" ]; then
    cluster_fail "no merged rows to replace"
fi
"$recipe" --shards 2 --dir "rows dir" --calc "$calc" --png "the map.png" -- --step 0 "$layout" \
    >recipe.out 2>&1 || { cat recipe.out >&2; cluster_fail "submitting without --wait"; }
grep -q "appears when every shard has ended well" recipe.out \
    || { cat recipe.out >&2; cluster_fail "without --wait, the recipe claimed a result"; }
wait_for 60 queue_empty || cluster_fail "the jobs did not end"
if [ -e "rows dir/merged.jsonl" ] || [ -e "the map.png" ]; then
    cluster_fail "a failed run without --wait left an earlier run's merged rows or map"
fi

# While the jobs of an earlier run on a folder are queued, another run on it
# is refused: they would write rows and merged rows that look like its own.
"$recipe" --shards 2 --dir "rows dir" --calc "$calc" --sbatch --begin=now+300 -- "${scan[@]}" \
    "$layout" >recipe.out 2>&1 || { cat recipe.out >&2; cluster_fail "submitting a held run"; }
refused "a run on a folder with queued jobs" --dir "rows dir" -- "${scan[@]}" "$layout"
grep -q "of an earlier run on .* are still queued" recipe.out \
    || { cat recipe.out >&2; cluster_fail "the queued jobs were not named"; }
scancel --user="$(id -un)"
wait_for 60 queue_empty || cluster_fail "the held jobs did not end"

# Names that sbatch expands in a log's name (%x, %j, %%), a pattern named
# like an option and one ending in a newline: the rows land in the folder
# named, of the file named, the same bytes as one process's scan of it.
cp -- "$layout" --help
cp -- "$layout" $'ring\n'
odd_cases=("rows%x %j %a %%" --help "ring's rows" $'ring\n')
for ((c = 0; c < ${#odd_cases[@]}; c += 2)); do
    folder=${odd_cases[c]} pattern=${odd_cases[c + 1]}
    "$calc" scan "${scan[@]}" --threads 1 --out single.jsonl -- "$pattern" >/dev/null
    "$recipe" --shards 2 --dir "$folder" --calc "$calc" --wait -- "${scan[@]}" "$pattern" \
        >recipe.out 2>&1 || { cat recipe.out >&2; cluster_fail "recipe in $folder of $pattern"; }
    cmp "$folder/merged.jsonl" single.jsonl \
        || cluster_fail "$folder, $pattern: the merged rows differ from the single process's"
    if [ ! -e "$folder/shard-1.log" ] || [ ! -e "$folder/merge.log" ]; then
        cluster_fail "$folder: the jobs' logs are not in the folder named"
    fi
done

# A shard takes its job's share of the node, not the node: asked for two
# CPUs and 300 MB, its default --jobs is 2 (the node has more cores), and in
# half of 300 MB one solve fits at a time. The rows are those of one process.
# shellcheck disable=SC2054 # the commas are in the rectangle
field_scan=(--capacitance --rect 38,30,40,30 --step 2)
"$calc" scan "${field_scan[@]}" --jobs 1 --out single.jsonl -- "$layout" 2>/dev/null
"$recipe" --shards 1 --dir "field rows" --calc "$calc" --wait --sbatch --cpus-per-task=2 \
    --sbatch --mem=300 -- "${field_scan[@]}" "$layout" >recipe.out 2>&1 \
    || { cat recipe.out >&2; cluster_fail "the field scan's recipe"; }
grep -qF -- "--jobs 2: 1 solves side by side fit in memory" "field rows/shard-0.log" \
    || { cat "field rows/shard-0.log" >&2; cluster_fail "the shard did not take its job's share"; }
cmp "field rows/merged.jsonl" single.jsonl \
    || cluster_fail "the field scan's merged rows differ from the single process's"

# A sweep's shards through the same recipe (--sweep), merged to the bytes of
# one process's sweep.
sweep=(--pitch 1 --vary cover.thickness_mm=1,1.5 --vary finger.diameter_mm=7,9)
"$calc" sweep "${sweep[@]}" --jobs 1 --out single.jsonl -- "$layout" 2>/dev/null
"$recipe" --sweep --shards 2 --dir "sweep rows" --calc "$calc" --wait -- "${sweep[@]}" "$layout" \
    >recipe.out 2>&1 || { cat recipe.out >&2; cluster_fail "the sweep's recipe"; }
cmp "sweep rows/merged.jsonl" single.jsonl \
    || cluster_fail "the sweep's merged rows differ from the single process's"

# What cannot reach the jobs as it is meant is refused before anything is
# submitted or made, with a message: arguments the recipe sets itself, a
# --help among the scan's options, a folder whose name sbatch would change
# or could not open (a backslash, a newline), an sbatch option that sbatch
# would take for the script, a pattern file that is not there.
jobs_before=$(scontrol -o show job 2>/dev/null | wc -l)
refused "--out among the scan's options" -- --out x.jsonl "$layout"
refused "--help among the scan's options" -- --help --step 2 "$layout"
refused "a newline in --dir" --dir $'rows\n' -- "$layout"
refused "a backslash in --dir" --dir 'rows\dir' -- "$layout"
refused "an sbatch option that is not one" --sbatch short -- "$layout"
refused "a missing pattern file" -- --step 2 "no such.pat"
[ "$(scontrol -o show job 2>/dev/null | wc -l)" = "$jobs_before" ] \
    || cluster_fail "a refused run submitted a job"
if [ -e scan-rows ] || [ -e $'rows\n' ] || [ -e rows ] || [ -e 'rows\dir' ]; then
    cluster_fail "a refused run made a folder"
fi
echo "PASS"
