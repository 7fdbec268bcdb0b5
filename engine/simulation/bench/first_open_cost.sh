#!/usr/bin/env bash
# The first open of a large model against the warm process, and the cost of
# its two-row table a column, in instructions (callgrind: the machine is
# shared, counts do not move with its load): the stock-chain model of N
# chains (25,000 by default: 100,001 variables) at one step, run by
# delvosim-run with its table written to a file,
#   - first with an empty cache folder (XDG_CACHE_HOME): the model's bytes
#     are checked and its run code generated, and the proof and the record
#     of the code are written;
#   - then again with that folder: the proof and the record are taken.
# Printed: both totals and their ratio, and the table's inclusive count
# (write_run_table) of the warm process a column.
#
# Run by hand on a Release build:
#   engine/simulation/bench/first_open_cost.sh BIN_DIR GENERATOR.py [N]
# BIN_DIR holds delvosim-run and model-builder; GENERATOR.py writes, for
# `GENERATOR.py N STEPS DIR`, DIR/perf.mdl (see perf_process.sh).
set -euo pipefail

bin=${1:?usage: first_open_cost.sh BIN_DIR GENERATOR.py [N]}
generator=${2:?usage: first_open_cost.sh BIN_DIR GENERATOR.py [N]}
n=${3:-25000}
bin=$(cd "$bin" && pwd)
command -v valgrind > /dev/null || { echo "first_open_cost: valgrind is needed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$generator" "$n" 1 "$work" > /dev/null
dt=$(sed -n 's/^TIME STEP  = //p' "$work/perf.mdl")
sed -i "s/^FINAL TIME  = .*/FINAL TIME  = $dt/; s/^SAVEPER  = .*/SAVEPER  = $dt/" "$work/perf.mdl"
"$bin/model-builder" "$work/perf.mdl" "$work/one.qmf" > /dev/null
mkdir -m 700 "$work/cache"

# The total of one process, its callgrind file kept as $work/cg.$1.
count() {
  XDG_CACHE_HOME="$work/cache" valgrind --tool=callgrind --callgrind-out-file="$work/cg.$1" "$bin/delvosim-run" \
    "$work/one.qmf" --out "$work/table.txt" 2>&1 | awk '/refs:/ { gsub(",", "", $NF); print $NF }'
}
first=$(count first)
warm=$(count warm)
columns=$(head -1 "$work/table.txt" | awk -F'\t' '{ print NF - 1 }')
table=$(callgrind_annotate --inclusive=yes "$work/cg.warm" 2> /dev/null |
  awk '/write_run_table\(/ && !t { gsub(",", "", $1); t = $1 } END { print t }')
awk -v f="$first" -v w="$warm" -v t="$table" -v c="$columns" -v n="$n" 'BEGIN {
  printf "N=%d, one step: first open %d instructions, warm %d: %.2f times\n", n, f, w, f / w
  printf "two-row table (warm): %d instructions, %d columns, %.0f a column\n", t, c, t / c
}'
