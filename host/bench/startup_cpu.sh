#!/usr/bin/env bash
# Processor time of a program's start, against a C++ "hello" program built
# with g++ -O2, both pinned to one core and run in turns (machines are noisy:
# compare the ratios of one run of this script, not figures of different
# runs). Run by hand on a Release build:
#
#   host/bench/startup_cpu.sh BIN_DIR CORE [REPEATS] [MODEL.qmf]
#
# Prints the median and the worst task-clock (perf stat) of each: hello,
# `delvosim-run --help`, and with MODEL a run of it (--out /dev/null), with
# the ratios of the medians to hello's, and the load (uptime) before and
# after.
set -euo pipefail
bin=${1:?usage: startup_cpu.sh BIN_DIR CORE [REPEATS] [MODEL.qmf]}
core=${2:?usage: startup_cpu.sh BIN_DIR CORE [REPEATS] [MODEL.qmf]}
repeats=${3:-21}
model=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <iostream>\nint main() { std::cout << "hello" << std::endl; }\n' > "$work/hello.cpp"
g++ -O2 -o "$work/hello" "$work/hello.cpp"

# Task-clock of one run, in milliseconds.
cpu_ms() {
  taskset -c "$core" perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '/task-clock/ { print $1 }'
}

names=(hello help)
commands=("$work/hello" "$bin/delvosim-run --help")
if [ -n "$model" ]; then
  names+=(run)
  commands+=("$bin/delvosim-run $model --out /dev/null")
fi
echo "load before: $(uptime)"
for ((i = 0; i < repeats; ++i)); do
  for k in "${!names[@]}"; do
    # shellcheck disable=SC2086
    cpu_ms ${commands[$k]} >> "$work/${names[$k]}.ms"
  done
done
echo "load after:  $(uptime)"
hello_median=$(sort -n "$work/hello.ms" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
for name in "${names[@]}"; do
  sort -n "$work/$name.ms" | awk -v n="$name" -v h="$hello_median" '{ t[NR] = $1 } END {
    m = t[int((NR + 1) / 2)]
    printf "%-6s median %8.2f ms  worst %8.2f ms  median/hello %5.2f\n", n, m, t[NR], m / h }'
done
