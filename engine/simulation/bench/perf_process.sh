#!/usr/bin/env bash
# Whole processes on the performance model, timed from outside, side by side
# in one go (machines are noisy: compare the ratios of one run, not figures
# of different runs):
#
#   - delvosim-run on the stored model at STEPS steps and at one step: the
#     difference is the time loop, the one-step process is start-up, load,
#     set-up and a two-row table;
#   - the same model as C compiled with gcc -O2 (the limit), likewise at
#     STEPS steps and at one step, so that both loops are compared without
#     their processes' start;
#   - the process at SAVEPER = TIME STEP (N=1,000), its table written to a
#     file, and its CPU time against the run saving only its end; with
#     CALLGRIND=1 the instructions of making and writing the
#     table against those of the run, from table_cost.sh beside this file.
#
# Run by hand on a Release build:
#   engine/simulation/bench/perf_process.sh BIN_DIR GENERATOR.py [STEPS] [REPEATS]
# BIN_DIR holds delvosim-run and model-builder; GENERATOR.py writes, for
# `GENERATOR.py N STEPS DIR`, DIR/perf.mdl (the model text) and DIR/perf.c.
# CALLGRIND=1 adds callgrind instruction totals of the N=1,000 processes.
# Pin it to cores with taskset for steadier times. At small N the C loop
# takes well under a millisecond, so its ratio is noise there: the
# in-process BM_PerfCompiled (perf_model_bench.cpp) is the steadier limit.
set -euo pipefail

bin=${1:?usage: perf_process.sh BIN_DIR GENERATOR.py [STEPS] [REPEATS]}
generator=${2:?usage: perf_process.sh BIN_DIR GENERATOR.py [STEPS] [REPEATS]}
steps=${3:-1000}
repeats=${4:-5}
bin=$(cd "$bin" && pwd)
for tool in delvosim-run model-builder; do
  [ -x "$bin/$tool" ] || { echo "perf_process: no $tool in $bin" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Median wall time of REPEATS runs of a command, in seconds.
median_seconds() {
  local times=() start end
  for ((i = 0; i < repeats; ++i)); do
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1 || { echo "perf_process: failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.6f", t[int((NR + 1) / 2)] / 1e9 }'
}

# A model text with its control equations replaced.
set_control() {
  local text=$1 name=$2 value=$3
  sed -i "s/^$name  = .*/$name  = $value/" "$text"
}

# A stored model of N chains: DIR/perf.qmf at STEPS steps, DIR/one.qmf at
# one step, DIR/c and DIR/c1 the C programs of both.
make_models() {
  local n=$1 dir=$2
  python3 "$generator" "$n" "$steps" "$dir" > /dev/null
  cp "$dir/perf.mdl" "$dir/one.mdl"
  set_control "$dir/one.mdl" "FINAL TIME" 0.125
  set_control "$dir/one.mdl" "SAVEPER" 0.125
  "$bin/model-builder" "$dir/perf.mdl" "$dir/perf.qmf" > /dev/null
  "$bin/model-builder" "$dir/one.mdl" "$dir/one.qmf" > /dev/null
  gcc -O2 -o "$dir/c" "$dir/perf.c" -lm
  python3 "$generator" "$n" 1 "$dir/one_c" > /dev/null
  gcc -O2 -o "$dir/c1" "$dir/one_c/perf.c" -lm
}

printf '%-7s %-6s %12s %12s %12s %14s %10s %12s\n' N method "whole s" "one-step s" "C s" "loop eval/s" "C loop x" "set-up us/eq"
for n in 100 1000 10000; do
  dir=$work/n$n
  make_models "$n" "$dir"
  equations=$((3 * n + 1))
  c=$(median_seconds "$dir/c")
  c1=$(median_seconds "$dir/c1")
  for method in Euler RK4; do
    whole=$(median_seconds "$bin/delvosim-run" "$dir/perf.qmf" --method "$method" --out /dev/null)
    one=$(median_seconds "$bin/delvosim-run" "$dir/one.qmf" --method "$method" --out /dev/null)
    passes=1
    [ "$method" = RK4 ] && passes=4
    awk -v n="$n" -v m="$method" -v w="$whole" -v o="$one" -v c="$c" -v c1="$c1" -v e="$equations" -v s="$steps" -v p="$passes" 'BEGIN {
      loop = w - o; evals = e * (s - 1) * p
      rate = loop > 0 ? evals / loop : 0
      crate = c > c1 ? e * (s - 1) / (c - c1) : 0
      printf "%-7d %-6s %12.4f %12.4f %12.4f %14.3e %10.1f %12.2f\n", n, m, w, o, c, rate, (rate > 0 ? crate / rate : 0), o / e * 1e6
    }'
  done
done

# The table at SAVEPER = TIME STEP, N=1,000, against the same run saving
# only its end (SAVEPER = FINAL TIME): CPU time (user and system) of each,
# the pairs run in turn, and the median of their ratios.
dir=$work/n1000
cp "$dir/perf.mdl" "$dir/every.mdl"
set_control "$dir/every.mdl" "SAVEPER" 0.125
cp "$dir/perf.mdl" "$dir/end.mdl"
set_control "$dir/end.mdl" "SAVEPER" "$(sed -n 's/^FINAL TIME  = //p' "$dir/perf.mdl")"
"$bin/model-builder" "$dir/every.mdl" "$dir/every.qmf" > /dev/null
"$bin/model-builder" "$dir/end.mdl" "$dir/end.qmf" > /dev/null
with_table=$(median_seconds "$bin/delvosim-run" "$dir/every.qmf" --out "$dir/table.txt")
echo
echo "N=1000, SAVEPER = TIME STEP, $steps steps: whole process ${with_table} s, table $(wc -c < "$dir/table.txt") bytes"
# CPU seconds (user + system) of one run of a command, from the system's
# accounting of the finished child (time(1) gives hundredths only).
cpu_seconds() {
  python3 -c 'import resource, subprocess, sys
if subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL): sys.exit(1)
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.4f" % (u.ru_utime + u.ru_stime))' "$@" || { echo "perf_process: failed: $*" >&2; exit 1; }
}
ratios=()
for ((i = 0; i < repeats; ++i)); do
  every=$(cpu_seconds "$bin/delvosim-run" "$dir/every.qmf" --out "$dir/table.txt")
  end=$(cpu_seconds "$bin/delvosim-run" "$dir/end.qmf" --out "$dir/end.txt")
  ratios+=("$(awk -v a="$every" -v b="$end" 'BEGIN { printf "%.2f %.4f %.4f", (b > 0 ? a / b : 0), a, b }')")
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $0 } END { split(r[int((NR + 1) / 2)], m, " ");
  printf "every step against the end only, CPU (median pair): %s s / %s s = %s times\n", m[2], m[3], m[1] }'

if [ "${CALLGRIND:-0}" = 1 ] && command -v valgrind > /dev/null; then
  echo
  for model in one perf; do
    total=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/delvosim-run" "$dir/$model.qmf" \
      --out "$dir/table.txt" 2>&1 | awk '/refs:/ { gsub(",", "", $NF); print $NF }')
    echo "callgrind N=1000 $model.qmf: $total instructions in all"
  done
  # The table against the run in the every-step process.
  "$(dirname "$0")/table_cost.sh" "$bin" "$generator" 1000 "$steps"
fi
