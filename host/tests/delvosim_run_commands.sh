#!/bin/sh
# delvosim-run with --commands, --command and --after: a command file and
# command texts sent after the model is loaded and before the run (or after
# it), their effects in the table and the files they write, and a command
# that fails making the program fail with the engine's message; the warnings
# of a run that succeeds on standard error; the engine library chosen by
# name or path. Under the sanitizers every run
# ends with the engine unloaded and nothing leaked. Arguments:
# the programs' folder and a work folder.
set -e
bin="$1"
# Where the trust rule lets the engine write, wherever the build lies.
work=$("$bin/delvo-test-folder" "$2")
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf '%s\n' 'x = 1 ~~|' 'y = x * 2 ~~|' 'FINAL TIME = 2 ~~|' 'INITIAL TIME = 0 ~~|' \
  'SAVEPER = TIME STEP ~~|' 'TIME STEP = 1 ~~|' > m.mdl
"$bin/model-builder" m.mdl m.qmf
printf '%s\n' '{ set up the run }' 'SIMULATE>SETVAL|x=3' 'LOG>CREATE|log.txt' > setup.cmd

"$bin/delvosim-run" m.qmf --commands setup.cmd --command 'LOG>MESSAGE|log.txt|sent' > out.txt
grep -q "^0	.*6" out.txt || { echo "the command file did not set x:"; cat out.txt; exit 1; }
grep -q "^sent$" log.txt || { echo "the command text did not run:"; cat log.txt; exit 1; }

for case in "--command|TEST>x=5|" "--command|NOSUCH>x|Unknown command category" \
            "--commands|missing.cmd|Could not open the command file"; do
  option=$(echo "$case" | cut -d'|' -f1)
  value=$(echo "$case" | cut -d'|' -f2)
  said=$(echo "$case" | cut -d'|' -f3)
  if "$bin/delvosim-run" m.qmf "$option" "$value" > out.txt 2> err.txt; then
    echo "$option $value succeeded"; exit 1
  fi
  grep -q "refused the command" err.txt || { echo "no failure line for $value:"; cat err.txt; exit 1; }
  if [ -n "$said" ]; then
    grep -q "$said" err.txt || { echo "the engine's message is missing for $value:"; cat err.txt; exit 1; }
  fi
done
# A command file runs every line, and a line the engine refused fails the
# program once the file is done.
printf '%s\n' 'LOG>CREATE|before.txt' 'NOSUCH>x' 'LOG>CREATE|after.txt' > refused.cmd
if "$bin/delvosim-run" m.qmf --commands refused.cmd > out.txt 2> err.txt; then
  echo "a command file with a refused line succeeded"; cat err.txt; exit 1
fi
[ -e before.txt ] && [ -e after.txt ] || { echo "the command file stopped at the refused line"; exit 1; }
grep -q "Unknown command category" err.txt && grep -q "refused commands of the command file refused.cmd" err.txt ||
  { echo "the refusal is not named:"; cat err.txt; exit 1; }
# The model builder writes a model file, never into a folder given as the
# output; a .qpm output is the packaged model that projects open.
mkdir -p existing
if "$bin/model-builder" m.mdl existing 2> err.txt; then echo "a folder was taken as the output"; exit 1; fi
grep -q "existing is a folder" err.txt && [ ! -e existing.qmf ] ||
  { echo "the folder output is not refused:"; cat err.txt; ls; exit 1; }
"$bin/model-builder" m.mdl m.qpm
"$bin/delvosim-run" m.qpm > out.txt || { echo "the packaged model did not run"; exit 1; }
grep -q "^2	" out.txt || { echo "the packaged model's table is short:"; cat out.txt; exit 1; }
# --after: sent once the run file is written.
"$bin/delvosim-run" m.qmf --run r --after "MENU>QDF2CSV|r|$PWD/r.csv" > out.txt
grep -q "^y,2,2,2$" r.csv || { echo "the export after the run is missing:"; cat r.csv; exit 1; }
if "$bin/delvosim-run" m.qmf --after "MENU>QDF2CSV|nothere|$PWD/x.csv" > out.txt 2> err.txt; then
  echo "an export of a missing run succeeded"; exit 1
fi
grep -q "refused the command" err.txt || { echo "no failure line for --after:"; cat err.txt; exit 1; }
# A custom graph definition whose report has no lines is refused, saying
# so, and the run goes on.
printf ':REPORT r\n' > empty.qcf
"$bin/delvosim-run" m.qmf --command 'SPECIAL>READCUSTOM|empty.qcf' > out.txt 2> err.txt ||
  { echo "the run with an empty report failed:"; cat err.txt; exit 1; }
grep -q "The report r has no lines" err.txt || { echo "the empty report was not refused:"; cat err.txt; exit 1; }
# What a run that succeeds says goes to standard error: a variable past its
# range warns; a run from zero whose control values are numbers says nothing.
printf '%s\n' 'x = Time ~ Dmnl [0,1] ~|' 'stock = INTEG(1, 0) ~~|' 'FINAL TIME = 3 ~~|' 'INITIAL TIME = 0 ~~|' \
  'SAVEPER = 1 ~~|' 'TIME STEP = 1 ~~|' > ranged.mdl
"$bin/model-builder" ranged.mdl ranged.qmf
"$bin/delvosim-run" ranged.qmf > out.txt 2> err.txt || { echo "the ranged run failed:"; cat err.txt; exit 1; }
grep -q "^Warning: At time 2 x is above its maximum" err.txt || { echo "no range warning:"; cat err.txt; exit 1; }
grep -q "^3	" out.txt || { echo "the ranged run's table is short:"; cat out.txt; exit 1; }
grep -v '^x = ' ranged.mdl > plain.mdl
"$bin/model-builder" plain.mdl plain.qmf
"$bin/delvosim-run" plain.qmf > out.txt 2> err.txt || { echo "the plain run failed:"; cat err.txt; exit 1; }
[ ! -s err.txt ] || { echo "a plain run said something:"; cat err.txt; exit 1; }
# --engine as its help says: a name is the library of that name beside the
# program, a path that file; a library that is not there is named.
for engine in delvosim delvosim.dll "$bin/libdelvosim.so"; do
  "$bin/delvosim-run" plain.qmf --engine "$engine" > out.txt 2> err.txt ||
    { echo "--engine $engine did not load the engine:"; cat err.txt; exit 1; }
  grep -q "^3	" out.txt || { echo "--engine $engine gave no table:"; cat out.txt; exit 1; }
done
if "$bin/delvosim-run" plain.qmf --engine nosuch > out.txt 2> err.txt; then echo "--engine nosuch loaded"; exit 1; fi
grep -q 'could not load the engine library "nosuch"' err.txt || { echo "the missing engine is not named:"; cat err.txt; exit 1; }
echo "commands: ok"
