#!/usr/bin/env bash
# Configures, builds and runs every test, in one build where the engine and
# the readers of outside input carry the address and undefined-behaviour
# sanitizers. With --sanitize: a separate build with everything instrumented,
# running the tests of the engine and of those readers only. The tests
# labelled x11 (windows on a display) run one after another on a virtual X
# server of their own; every other test runs without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# ccache keeps its cache outside the clone; paths are hashed relative to the
# clone, so a fresh clone anywhere on the same machine reuses it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/delvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
# The leak checker keeps its own record of dynamic thread-local blocks, which
# goes wrong when a library with thread-local data is loaded by dlopen: at
# the exit check its tracer then reads a bogus block and crashes (seen in
# delvo-host on a display, depending on the layout of the libraries). Without
# that record the checker does not look inside those blocks; nothing of ours
# is held only there.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDELVO_SANITIZE=ON >/dev/null
else
  dir=build-test
  cmake -S . -B "$dir" -G Ninja -DDELVO_SANITIZE=PARTS -DDELVO_TESTS_PER_PROGRAM=ON >/dev/null
fi
cmake --build "$dir" -j "$jobs"
# In random order, so that no test comes to rely on another having run
# first (scripts/shuffle_tests.sh shuffles the tests within each program).
# The display tests run even when a headless one failed; the script fails at
# the end if either did.
status=0
env -u DISPLAY ctest --test-dir "$dir" -j "$jobs" --output-on-failure --schedule-random -LE x11 || status=1
if ctest --test-dir "$dir" -N -L x11 | grep -q "Total Tests: [1-9]"; then
  env -u DISPLAY xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$dir" --output-on-failure --schedule-random -L x11 ||
    status=1
fi
exit "$status"
