#!/usr/bin/env bash
# The cost of the run's table against the run it reports, in instructions
# (callgrind: the machine is shared, counts do not move with its load): the
# stock-chain model of N chains at STEPS steps with SAVEPER = TIME STEP, its
# table written to a file by delvosim-run, and the inclusive counts of the
# run (set-up and loop) and of the table (reading the series and writing
# the text), with the numbers written and the instructions a number.
#
# Run by hand on a Release build, pinned to one core:
#   taskset -c 5 engine/simulation/bench/table_cost.sh BIN_DIR GENERATOR.py [N] [STEPS]
# BIN_DIR holds delvosim-run and model-builder; GENERATOR.py writes, for
# `GENERATOR.py N STEPS DIR`, DIR/perf.mdl (see perf_process.sh).
set -euo pipefail

bin=${1:?usage: table_cost.sh BIN_DIR GENERATOR.py [N] [STEPS]}
generator=${2:?usage: table_cost.sh BIN_DIR GENERATOR.py [N] [STEPS]}
n=${3:-1000}
steps=${4:-1000}
bin=$(cd "$bin" && pwd)
command -v valgrind > /dev/null || { echo "table_cost: valgrind is needed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$generator" "$n" "$steps" "$work" > /dev/null
dt=$(sed -n 's/^TIME STEP  = //p' "$work/perf.mdl")
sed -i "s/^SAVEPER  = .*/SAVEPER  = $dt/" "$work/perf.mdl"
"$bin/model-builder" "$work/perf.mdl" "$work/every.qmf" > /dev/null
valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$bin/delvosim-run" "$work/every.qmf" \
  --out "$work/table.txt" > /dev/null 2>&1
numbers=$(awk -F'\t' 'NR > 1 { n += NF } END { print n }' "$work/table.txt")
callgrind_annotate --inclusive=yes "$work/cg" 2> /dev/null |
  awk -v numbers="$numbers" '
    /simulate_setup_and_run\(/ && !run { gsub(",", "", $1); run = $1 }
    /write_run_table\(/ && !table { gsub(",", "", $1); table = $1 }
    END {
      printf "run (set-up and loop): %d instructions\n", run
      printf "table: %d instructions, %d numbers, %.1f a number\n", table, numbers, table / numbers
      printf "table / run: %.2f\n", table / run
    }'
