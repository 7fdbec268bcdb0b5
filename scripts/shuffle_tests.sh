#!/usr/bin/env bash
# Runs every test program of a built test build (build-test, or BUILD) whole
# in shuffled order, three times with each of three seeds, JOBS at a time
# (2 by default), as CTest would run it (its environment and folder), and
# lists the programs that failed with the seed that failed them. The x11
# programs run on a virtual X server of their own. A test that passes alone
# but fails here depends on what ran before it.
#
#   scripts/shuffle_tests.sh [REGEX]        programs whose CTest name matches
#   scripts/shuffle_tests.sh --alone REGEX  every test of those programs alone,
#                                           one process each
#
# Logs of the failures: BUILD/shuffle/NAME.SEED.log (or NAME.alone.TEST.log). Not
# while the build is being rebuilt.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build-test}
alone=0
if [ "${1:-}" = "--alone" ]; then
  alone=1
  shift
fi
regex=${1:-.}
seeds=${SEEDS:-"11 4242 90210"}
out=$build/shuffle
mkdir -p "$out"

# One line a program: name, x11 or -, working folder, environment (k=v,...),
# command (tab-separated words).
ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, re, sys
regex = re.compile(sys.argv[1])
for t in json.load(sys.stdin)["tests"]:
    command = t.get("command") or []
    props = {p["name"]: p["value"] for p in t.get("properties", [])}
    if not command or not regex.search(t["name"]) or not command[0].endswith("_tests"):
        continue
    x11 = "x11" if "x11" in (props.get("LABELS") or []) else "-"
    env = ",".join(props.get("ENVIRONMENT") or []) or "-"
    print("\t".join([t["name"], x11, props.get("WORKING_DIRECTORY", "."), env] + command))
' "$regex" >"$out/programs.txt"

run_one() {
  # name x11 folder env log command...: with SHUFFLE_SEEDS set, once per
  # seed, one after another (two runs of one program at once would share
  # its files), the seed in the log's name.
  local name=$1 x11=$2 folder=$3 env=$4 log=$5
  shift 5
  local prefix=(env -u DISPLAY)
  [ "$env" != - ] && IFS=, read -r -a vars <<<"$env" && prefix+=("${vars[@]}")
  [ "$x11" = x11 ] && prefix+=(xvfb-run -a -s "-screen 0 1280x1024x24")
  local seed runs=("")
  [ -n "${SHUFFLE_SEEDS:-}" ] && read -r -a runs <<<"$SHUFFLE_SEEDS"
  for seed in "${runs[@]}"; do
    local extra=() this=$name each=$log
    if [ -n "$seed" ]; then
      extra=(--gtest_shuffle "--gtest_random_seed=$seed" --gtest_repeat=3)
      this=$name.$seed each=$log.$seed.log
    fi
    if (cd "$folder" && timeout 3600 "${prefix[@]}" "$@" "${extra[@]}") >"$each" 2>&1; then
      echo "pass $this"
      rm -f "$each"
    else
      echo "FAIL $this ($each)"
    fi
  done
}
export -f run_one

while IFS=$'\t' read -r name x11 folder env command rest; do
  read -r -a more <<<"$rest"
  if [ $alone = 1 ]; then
    (cd "$folder" && env -u DISPLAY "$command" --gtest_list_tests) |
      awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' | while read -r test; do
        printf '%s\t' "$name/$test" "$x11" "$folder" "$env" "$out/$name.alone.${test//\//_}.log" "$command" \
          "${more[@]}" "--gtest_filter=$test"
        echo
      done
  else
    printf '%s\t' "$name" "$x11" "$folder" "$env" "$out/$name" "$command" "${more[@]}"
    echo
  fi
done <"$out/programs.txt" >"$out/runs.txt"

[ $alone = 1 ] || export SHUFFLE_SEEDS=$seeds
tr '\n' '\0' <"$out/runs.txt" |
  xargs -0 -P "${JOBS:-2}" -I{} bash -c 'IFS=$'"'\t'"' read -r -a w <<<"$1"; run_one "${w[@]}"' _ {} |
  tee "$out/results.txt" | grep FAIL || true
echo "$(grep -c ^pass "$out/results.txt") passed, $(grep -c ^FAIL "$out/results.txt" || true) failed ($out/results.txt)"
! grep -q ^FAIL "$out/results.txt"
