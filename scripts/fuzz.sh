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
#     has clang parse every source that a target links (build-clang/parse.log):
#     the check CI runs, so that such a break fails there and not first in a
#     fuzzing session.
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
  # Only parsed, not compiled: every source that a fuzz target links (the
  # replay programs link the same libraries as the fuzzing build), found
  # from the build's own commands. The standard headers are parsed once
  # into a precompiled header that the C++ sources reuse (they were most of
  # each file's parse). scripts/fuzz.sh check builds and runs everything.
  CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  mapfile -t replays < <(ninja -C build-clang -t targets all | sed -n 's/^\([a-z_0-9]*_fuzz_replay\): .*/\1/p' | sort -u)
  ninja -C build-clang -t commands "${replays[@]}" >build-clang/replay-commands.txt
  printf '#include <%s>\n' algorithm array atomic bit cctype cerrno cfloat charconv chrono climits cmath cstdarg \
    cstddef cstdint cstdio cstdlib cstring ctime deque filesystem fstream functional iterator limits map memory \
    mutex new optional set sstream string string_view thread tuple unordered_map unordered_set utility vector \
    >build-clang/parse-std.h
  clang++ -std=c++20 -g1 -fPIC -x c++-header build-clang/parse-std.h -o build-clang/parse-std.pch
  python3 - "$PWD" >build-clang/parse-commands.sh <<'EOF'
import json, os, re, shlex, sys
top = sys.argv[1] + "/"
linked = set(re.findall(r" -c (\S+)", open("build-clang/replay-commands.txt").read()))
pch = top + "build-clang/parse-std.pch"
seen = set()
for entry in json.load(open("build-clang/compile_commands.json")):
    source = entry["file"]
    # Sources the build writes (resource tables) are not there before it.
    if source in seen or source not in linked or not source.endswith((".cpp", ".c")) or not os.path.exists(source):
        continue
    seen.add(source)
    words, kept = shlex.split(entry["command"]), []
    skip = 0
    for i, word in enumerate(words):
        if skip:
            skip -= 1
        elif word in ("-o", "-MF", "-MT"):
            skip = 1
        elif word == "-Xclang" and i + 1 < len(words) and words[i + 1] == "-include-pch":
            skip = 3  # the build's own precompiled header, not made here: its text is included instead
        elif word not in ("-c", "-MD"):
            kept.append(word)
    # The header was made with these flags; a source built otherwise parses
    # on its own.
    if "-fPIC" in kept and "-std=c++20" in kept and not any(w.startswith(("-O", "-fvisibility")) for w in kept):
        kept[1:1] = ["-include-pch", pch]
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
