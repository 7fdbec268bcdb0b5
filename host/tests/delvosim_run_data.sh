#!/bin/sh
# delvosim-run with --data: a model whose data variable reads another model's
# run. Without the run the simulation fails with the engine's reason only (not
# with the run its settings list for display, which is missing too); with
# --data it runs and reads the values. Arguments: the programs' folder and a
# work folder.
set -e
bin="$1"
# Where the trust rule lets the engine write, wherever the build lies.
work=$("$bin/delvo-test-folder" "$2")
rm -rf "$work"
mkdir -p "$work"
cd "$work"
control='FINAL TIME = 4 ~~|
INITIAL TIME = 0 ~~|
SAVEPER = TIME STEP ~~|
TIME STEP = 1 ~~|'
printf '%s\n%s\n' 'x = Time * 2 ~~|' "$control" > source.mdl
printf '%s\n%s\n' 'z = 5 ~~|' "$control" > other.mdl
printf '%s\n%s\n%s\n%s\n%s\n%s\n' 'x ~~|' 'z ~~|' 'y = x + z ~~|' "$control" '///---\\\' \
  "$(printf ':L\177<%%^E!@')" > user.mdl
printf '1:published\n' >> user.mdl
for model in source other user; do "$bin/model-builder" $model.mdl $model.qmf; done
"$bin/delvosim-run" source.qmf --run source > /dev/null
"$bin/delvosim-run" other.qmf --run other > /dev/null

if "$bin/delvosim-run" user.qmf > out.txt 2> err.txt; then
  echo "the run without data succeeded"; exit 1
fi
grep -q "no data source" err.txt || { echo "no reason given:"; cat err.txt; exit 1; }
if grep -qi "could not open" err.txt; then
  echo "the settings' run was reported:"; cat err.txt; exit 1
fi

"$bin/delvosim-run" user.qmf --data source --data other > out.txt
grep -q "^3	.*	6	11	" out.txt || { echo "the data did not arrive:"; cat out.txt; exit 1; }
echo "data runs: ok"
