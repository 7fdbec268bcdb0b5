#!/usr/bin/env bash
# Fails when a file of an engine layer includes a header of a layer above it.
# Layers, lowest first: foundation, equations, import, simulation, windows,
# analysis, exports. What a lower layer needs from a higher one goes through
# a seam declared below and filled from above (engine/foundation/ui_questions.h).
# The two files that wire the layers together at start-up (the engine's
# start-up and the window layer's dialog links) may include any layer.
# Includes that still reach up are listed in scripts/layer-exceptions.txt,
# one "file header" pair a line; the list only shrinks. Test, fuzz and
# benchmark programs link the whole engine and are not checked.
#
#   scripts/check-layers.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"
layers=(foundation equations import simulation windows analysis exports)
exceptions_file=scripts/layer-exceptions.txt

declare -A allowed=()
if [[ -f $exceptions_file ]]; then
  while read -r file header _; do
    [[ -z ${file:-} || $file == \#* ]] && continue
    allowed["$file $header"]=1
  done < "$exceptions_file"
fi

declare -A seen=()
failures=0
for ((i = 0; i < ${#layers[@]} - 1; ++i)); do
  lower=${layers[i]}
  upper=$(IFS='|'; echo "${layers[*]:i+1}")
  [[ -d engine/$lower ]] || continue
  while IFS=: read -r file _ text; do
    case "$file" in */tests/* | */fuzz/* | */bench/*) continue ;; esac
    case "$file" in engine/foundation/engine_start.cpp | engine/windows/dialog_links.cpp) continue ;; esac
    header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    key="$file $header"
    seen["$key"]=1
    if [[ -z ${allowed["$key"]:-} ]]; then
      echo "$file includes $header, a layer above $lower" >&2
      failures=$((failures + 1))
    fi
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"engine/($upper)/" "engine/$lower" \
             --include='*.h' --include='*.cpp' || true)
done

for key in "${!allowed[@]}"; do
  [[ -n ${seen["$key"]:-} ]] || echo "note: $exceptions_file lists '$key', which no longer reaches up" >&2
done

if ((failures > 0)); then
  echo "$failures upward include(s): declare a seam in the lower layer instead" >&2
  exit 1
fi
echo "layer includes: none reaches up beyond the listed exceptions"
