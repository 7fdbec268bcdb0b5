#!/bin/sh
# delvosim-run with --tool: the Graph tool of the engine's tool set draws the
# workbench variable in the run just made and an earlier run opened beside it
# (--with), and its window is saved as a PNG picture; a tool the set does not
# hold is named as unknown and fails; a tool that ends with a message instead
# of a window, or with an error beside it, fails with it; --tool without --png or --out is a
# usage error. The Tree Diagram is drawn the same way; the Outline's text
# output is saved with --out, a relative name taken from the current folder.
# With --tool the run's table is written only when asked for. The table
# tools keep the run's saved times, SAVEPER a number or an equation.
# Arguments: the programs' folder and a work folder.
set -e
bin="$1"
# Where the trust rule lets the engine write, wherever the build lies.
work=$("$bin/delvo-test-folder" "$2")
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$bin/samples/population.qmf" .
"$bin/delvosim-run" population.qmf --run first > /dev/null
"$bin/delvosim-run" population.qmf --set "birth rate=0.03" --tool Graph --var Population \
  --with first --png graph.png > /dev/null
[ "$(head -c 4 graph.png | tail -c 3)" = "PNG" ] || { echo "no picture written"; exit 1; }

# The Tree Diagram draws into its window as the graph does.
"$bin/delvosim-run" population.qmf --tool "Tree Diagram" --var Population --png tree.png > /dev/null
[ "$(head -c 4 tree.png | tail -c 3)" = "PNG" ] || { echo "no tree diagram written"; exit 1; }

# A text output is written by its own save command into the --out file,
# named from the current folder, not the model's; the table is not printed.
mkdir -p here
(cd here && "$bin/delvosim-run" ../population.qmf --tool Outline --var Population --out outline.txt > table.txt)
grep -q "^+ Population" here/outline.txt || { echo "no outline saved in the current folder"; exit 1; }
[ ! -s here/table.txt ] || { echo "the table was printed unasked:"; head -3 here/table.txt; exit 1; }
"$bin/delvosim-run" population.qmf --tool Outline --var Population --out outline.txt --table > table.txt
grep -q "^Time	" table.txt || { echo "--table printed no table"; exit 1; }

if "$bin/delvosim-run" population.qmf --tool "No such tool" --png none.png > /dev/null 2> err.txt; then
  echo "an unknown tool succeeded"; exit 1
fi
grep -q 'there is no tool named "No such tool"' err.txt || { echo "no reason given:"; cat err.txt; exit 1; }
[ ! -e none.png ] || { echo "a picture of no tool"; exit 1; }
if "$bin/delvosim-run" population.qmf --tool "CUSTOM:no such graph" --png none.png > /dev/null 2> err.txt; then
  echo "an unknown graph definition succeeded"; exit 1
fi
grep -q 'no graph definition named "no such graph"' err.txt || { echo "no reason given:"; cat err.txt; exit 1; }

# A tool that shows nothing, or an error the engine showed beside a tool's
# output, fails the program with the engine's own text; what was written
# stays written: the tool, its workbench variable, the engine's text, the
# file asked for and whether it is there afterwards.
printf ':REPORT short\n:VAR Population\n:VAR births\n\\/ \\/ \\/\n:END-OF-REPORT\n' > short.qcf
for case in "Loops|birth rate|Loops needs a level|loops.png|no" \
            "Sensitivity Graph|Population|not a sensitivity run|sens.png|no" \
            "CUSTOM:short||3 variable references were filled in the report, but it has 2 VAR lines|short.txt|yes"; do
  tool=$(echo "$case" | cut -d'|' -f1)
  var=$(echo "$case" | cut -d'|' -f2)
  said=$(echo "$case" | cut -d'|' -f3)
  file=$(echo "$case" | cut -d'|' -f4)
  written=$(echo "$case" | cut -d'|' -f5)
  rm -f "$file"
  case "$file" in *.png) output=--png ;; *) output=--out ;; esac
  set -- --tool "$tool" "$output" "$file"
  [ -z "$var" ] || set -- "$@" --var "$var"
  if "$bin/delvosim-run" population.qmf --command 'SPECIAL>READCUSTOM|short.qcf' "$@" > /dev/null 2> err.txt; then
    echo "$tool succeeded:"; cat err.txt; exit 1
  fi
  grep -q "$said" err.txt || { echo "$tool: the engine's message is missing:"; cat err.txt; exit 1; }
  grep -q "^delvosim-run: " err.txt || { echo "$tool: no failure line:"; cat err.txt; exit 1; }
  if [ "$written" = yes ]; then [ -s "$file" ]; else [ ! -e "$file" ]; fi ||
    { echo "$tool: $file written is not $written"; exit 1; }
done

# The table tools keep a row for each time the run saved and the statistics
# count them, whether the model gives SAVEPER and FINAL TIME as numbers or as
# equations (which have no stored number of their own).
printf ':TABLE tab\n:VAR stock\n' > tab.qcf
for controls in "0.5|3" "TIME STEP|INITIAL TIME + 3"; do
  saveper=${controls%%|*}
  final=${controls#*|}
  printf '{UTF-8}\nstock = INTEG(inflow, 10) ~~|\ninflow = 1 ~~|\nFINAL TIME = %s ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = %s ~~|\nTIME STEP = 0.5 ~~|\n' \
    "$final" "$saveper" > saved.mdl
  "$bin/model-builder" saved.mdl saved.qmf > /dev/null
  for case in "Table|1|Time	0	0.5	1	1.5	2	2.5	3	" \
              "Stats|3|stock	7	10	13	11.5	11.5	1	0.087	" \
              "CUSTOM:tab|1|Time	0	0.5	1	1.5	2	2.5	3	"; do
    tool=${case%%|*}
    rest=${case#*|}
    line=${rest%%|*}
    expected=${rest#*|}
    rm -f out.txt
    "$bin/delvosim-run" saved.qmf --command 'SPECIAL>READCUSTOM|tab.qcf' --tool "$tool" --var stock --out out.txt > /dev/null
    shown=$(sed -n "${line}p" out.txt)
    [ "$shown" = "$expected" ] ||
      { echo "$tool with SAVEPER = $saveper, FINAL TIME = $final: line $line is"; cat out.txt; exit 1; }
  done
done

set +e
"$bin/delvosim-run" population.qmf --tool Graph > /dev/null 2> err.txt
status=$?
set -e
[ $status -eq 2 ] && grep -q "needs --png" err.txt || { echo "usage error not reported ($status)"; cat err.txt; exit 1; }
echo "tool pictures"
