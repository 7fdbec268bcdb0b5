#!/usr/bin/env bash
# Configures, builds and runs every test. With --sanitize: a separate build
# with address and undefined-behaviour sanitizers, running the tests of the
# engine and of the readers of outside input (the others are not built there).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# ccache keeps its cache outside the clone; paths are hashed relative to the
# clone, so a fresh clone anywhere on the same machine reuses it.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/delvo-ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDELVO_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
  ctest --test-dir build-asan -j "$jobs" --output-on-failure
else
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build -j "$jobs"
  ctest --test-dir build -j "$jobs" --output-on-failure
fi
