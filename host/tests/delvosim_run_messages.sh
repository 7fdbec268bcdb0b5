#!/bin/sh
# What delvosim-run and the model builder tell a user where a run cannot be
# what was asked: a name the engine could not address is refused by the
# builder with its line and character, and the same name in quotes is
# reached by --set, --var and TEST; a genetic search on one parameter fails;
# an optimization without --run says its files went; a model whose workbook
# is missing says so; an engine library that is not there is named by its
# file; the delays written out as levels check with a literal delay time as
# with a named one. Arguments: the programs' folder and a work folder.
set -e
bin="$1"
# Where the trust rule lets the engine write, wherever the build lies.
work=$("$bin/delvo-test-folder" "$2")
rm -rf "$work"
mkdir -p "$work"
cd "$work"
control='FINAL TIME = 2 ~ Month ~|
INITIAL TIME = 0 ~ Month ~|
SAVEPER = 1 ~ Month ~|
TIME STEP = 1 ~ Month ~|'

# Names: refused plain, with the line and the character; reached in quotes.
printf '%s\n' '{UTF-8}' 'x = 1 ~~|' '人口 = 5 ~~|' "$control" > plain.mdl
if "$bin/model-builder" plain.mdl plain.qmf 2> err.txt; then echo "a name the engine cannot read was built"; exit 1; fi
grep -q '^plain.mdl:3: error: the name "人口" holds "人" (U+4EBA), which a name holds only in double quotes$' err.txt ||
  { echo "the name is not refused by its line and character:"; cat err.txt; exit 1; }
printf '%s\n' '{UTF-8}' '"人口" = 5 ~~|' '"schnee☃" = 7 ~~|' 'twice = 2 * "人口" ~~|' "$control" > quoted.mdl
"$bin/model-builder" quoted.mdl quoted.qmf
"$bin/delvosim-run" quoted.qmf --set '"人口"=9' --set '"schnee☃"=8' --command 'TEST>"人口"=9' \
  --command 'TEST>"schnee☃"=8' > out.txt 2> err.txt || { echo "the quoted names were not reached:"; cat err.txt; exit 1; }
grep -q "^2	.*	8	.*	18	9$" out.txt || { echo "the values set did not arrive:"; cat out.txt; exit 1; }
"$bin/delvosim-run" quoted.qmf --tool Outline --var '"人口"' --out outline.txt > /dev/null
grep -q '^+ "人口"$' outline.txt || { echo "--var did not reach the quoted name:"; cat outline.txt; exit 1; }

# A genetic search on one parameter makes no search: the program fails and
# prints no table of a plain run.
printf '%s\n' 'population = INTEG(growth, 10) ~~|' 'growth = rate * population ~~|' 'rate = 0.1 ~~|' \
  "$control" > grow.mdl
"$bin/model-builder" grow.mdl grow.qmf
printf ':OPTIMIZER = GA\n0 <= rate = 0.05 <= 1\n' > ga.qoc
printf ':OPTIMIZER = POWELL\n0 <= rate = 0.05 <= 1\n' > powell.qoc
printf '*P\npopulation/1\n' > grow.qpd
if "$bin/delvosim-run" grow.qmf --command 'SIMULATE>OPTPARM|ga.qoc' --command 'SIMULATE>PAYOFF|grow.qpd' \
  --menu RUN_OPTIMIZE > out.txt 2> err.txt; then
  echo "a genetic search on one parameter succeeded:"; cat out.txt; exit 1
fi
grep -q "Can't do meaningful GA search on 1 parameter" err.txt || { echo "no reason given:"; cat err.txt; exit 1; }
[ ! -s out.txt ] || { echo "a table was printed:"; cat out.txt; exit 1; }

# An optimization without --run says where its files went, and the help
# says it before.
"$bin/delvosim-run" grow.qmf --command 'SIMULATE>OPTPARM|powell.qoc' --command 'SIMULATE>PAYOFF|grow.qpd' \
  --menu RUN_OPTIMIZE > out.txt 2> err.txt || { echo "the optimization failed:"; cat err.txt; exit 1; }
grep -q "^delvosim-run: the optimization's files (.out with the start and best points, .log, traces) went with the temporary run; give --run NAME" \
  err.txt || { echo "the lost files are not told:"; cat err.txt; exit 1; }
"$bin/delvosim-run" grow.qmf --command 'SIMULATE>OPTPARM|powell.qoc' --command 'SIMULATE>PAYOFF|grow.qpd' \
  --menu RUN_OPTIMIZE --run kept > out.txt 2> err.txt
[ -s kept.out ] && ! grep -q "went with the temporary run" err.txt ||
  { echo "a kept optimization was told its files went:"; cat err.txt; ls; exit 1; }
"$bin/delvosim-run" --help | grep -q "give --run NAME to keep them" || { echo "the help does not say it"; exit 1; }

# A model whose workbook is missing: the message that stopped its load.
cp "$bin/samples/data_import.qmf" "$bin/samples/data_import.xls" "$bin/samples/data_import.tab" .
if "$bin/delvosim-run" data_import.qmf > out.txt 2> err.txt; then echo "a model without its workbook ran"; exit 1; fi
grep -q "^Error: The spreadsheet file .*data_import.xlsx was not found.$" err.txt &&
  grep -q '^delvosim-run: the engine could not make "data_import.qmf" ready to simulate$' err.txt &&
  ! grep -q "no model ready\|refused the run name" err.txt ||
  { echo "the missing workbook is not told:"; cat err.txt; exit 1; }

# An engine library that is not there: the file looked for.
if "$bin/delvosim-run" grow.qmf --engine nosuch > out.txt 2> err.txt; then echo "--engine nosuch loaded"; exit 1; fi
grep -q "could not load the engine library \"nosuch\": there is no file $bin/libnosuch.so$" err.txt ||
  { echo "the file looked for is not named:"; cat err.txt; exit 1; }
if "$bin/delvosim-info" --engine "$PWD/none/libengine.so" > out.txt 2> err.txt; then echo "a missing path loaded"; exit 1; fi
grep -q "there is no file $PWD/none/libengine.so$" err.txt || { echo "the path is not named:"; cat err.txt; exit 1; }

# The delays and smoothings written out as levels check with a literal delay
# time as with a named one.
for delay in "DELAY1(x, 3)" "DELAY3(x, 3)" "SMOOTH3(x, 3)" "SMOOTH3I(x, 3, 1)" "DELAY1(x, d)" "SMOOTH(x, 3)"; do
  printf '%s\n' 'x = 1 ~ widgets/Month ~|' 'd = 3 ~ Month ~|' "out = $delay ~ widgets/Month ~|" "$control" > units.mdl
  "$bin/model-builder" units.mdl units.qmf
  "$bin/delvosim-info" --units-check units.qmf > out.txt 2>&1 || true
  grep -q "No units errors were found" out.txt || { echo "$delay does not check:"; cat out.txt; exit 1; }
done
echo "runner messages: ok"
