#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz, writes each target's seeds (files our own
# writers make) and fuzzes one target, or each in turn, for SECONDS.
#
#   scripts/fuzz.sh TARGET [SECONDS]
#   TARGET: model_file, run_file, command, command_file, change_file, control_file, lang_file,
#           settings_file, archive, xlsx, xls, image, screen_file, project_file, package, line_language, jscript
#           or all
#   scripts/fuzz.sh check
#     builds every target and runs each once over its seeds and the corpus
#     kept in the clone (fuzz/corpus/TARGET: findings kept as regressions),
#     without fuzzing: the check that the targets still build with clang.
#     (The test build replays the same drivers over the same inputs with
#     the ordinary compiler: the tests TARGET_fuzz_replay.)
#   scripts/fuzz.sh compile
#     has clang parse every target's driver and the sources that once built
#     with g++ alone (build-clang/parse.log): the check CI runs, so that
#     such a break fails there and not first in a fuzzing session.
#
# The corpus grows in build-fuzz/fuzz/TARGET/corpus; a finding is written
# beside it (crash-*, oom-*, timeout-*, leak-*) and ends the run; the log is
# build-fuzz/fuzz/TARGET/log.txt. Replay a finding with
#   build-fuzz/bin/TARGET_fuzz FILE
# Uses ccache when it is installed; JOBS sets the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
all=(model_file run_file command command_file change_file control_file lang_file settings_file archive xlsx xls image
     screen_file project_file package line_language jscript)
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] | check | compile}
seconds=${2:-600}

configure() {
  local launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDELVO_FUZZ=ON \
    -DDELVO_SANITIZE=ON "${launcher[@]}" >/dev/null
}

if [ "$target" = compile ]; then
  # Only parsed, not compiled, and not every source: a syntax pass over the
  # whole tree costs CI 10 to 25 minutes on two cores. The drivers, and the
  # sources that once built with g++ alone (lists of a class the file only
  # declares: the screens, the tab control, Prop's control pages, the main
  # library's exports); scripts/fuzz.sh check builds everything.
  CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  python3 - "$PWD" >build-clang/parse-commands.sh <<'EOF'
import json, re, shlex, sys
top = sys.argv[1] + "/"
chosen = re.compile(r"(_fuzz\.cpp$|^ui/screens/[^/]+\.cpp$|^ui/controls/tab_control/|^prop/pages/controls/|^ui/core/exports/)")
seen = set()
for entry in json.load(open("build-clang/compile_commands.json")):
    source = entry["file"]
    relative = source[len(top):] if source.startswith(top) else source
    if relative in seen or not chosen.search(relative):
        continue
    seen.add(relative)
    words, kept = shlex.split(entry["command"]), []
    skip = False
    for word in words:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT"):
            skip = True
        elif word not in ("-c", "-MD"):
            kept.append(word)
    print("cd %s && %s -w -fsyntax-only" % (shlex.quote(entry["directory"]), shlex.join(kept)))
EOF
  if ! tr '\n' '\0' <build-clang/parse-commands.sh |
       xargs -0 -P "${JOBS:-$(nproc)}" -I{} sh -c '{}' >build-clang/parse.log 2>&1; then
    grep -E -A4 'error:' build-clang/parse.log | head -80
    echo "clang cannot compile the fuzz targets' sources (build-clang/parse.log)" >&2
    exit 1
  fi
  echo "clang parses the fuzz targets' sources ($(wc -l <build-clang/parse-commands.sh) files)"
  exit 0
fi

if [ "$target" = check ]; then
  configure
  cmake --build build-fuzz -j "${JOBS:-$(nproc)}" --target "${all[@]/%/_fuzz}"
  for t in "${all[@]}"; do
    work=build-fuzz/fuzz/$t
    rm -rf "$work/seeds"
    mkdir -p "$work/seeds"
    inputs=("$work/seeds")
    [ -d "fuzz/corpus/$t" ] && inputs+=("fuzz/corpus/$t")
    if ! { DELVO_FUZZ_SEEDS=$work/seeds "build-fuzz/bin/${t}_fuzz" -runs=0 &&
           "build-fuzz/bin/${t}_fuzz" -runs=0 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=60 \
             "${inputs[@]}"; } >"$work/check.log" 2>&1; then
      cat "$work/check.log"
      echo "fuzz target $t failed over its seeds" >&2
      exit 1
    fi
    echo "$t: $(ls "${inputs[@]}" | wc -l) inputs clean"
  done
  exit 0
fi

if [ "$target" = all ]; then
  for t in "${all[@]}"; do "$0" "$t" "$seconds"; done
  exit 0
fi
case " ${all[*]} " in
  *" $target "*) ;;
  *) echo "unknown target $target (one of: ${all[*]} all)" >&2; exit 2 ;;
esac

configure
cmake --build build-fuzz -j "${JOBS:-4}" --target "${target}_fuzz"

work=build-fuzz/fuzz/$target
mkdir -p "$work/corpus" "$work/seeds"
program=build-fuzz/bin/${target}_fuzz
DELVO_FUZZ_SEEDS=$work/seeds "$program" -runs=0 >"$work/seeds.log" 2>&1 || { cat "$work/seeds.log"; exit 1; }
# Allocations sized by a damaged count are findings: no single allocation may
# pass 1 GB, nor the process 2 GB.
set +e
"$program" "$work/corpus" "$work/seeds" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -timeout=60 -print_final_stats=1 -artifact_prefix="$work/" 2>&1 | tee "$work/log.txt" |
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|ERROR|SUMMARY|stat::number_of_executed_units'
status=${PIPESTATUS[0]}
set -e
exit "$status"
