#!/bin/sh
# The table tools through the runner keep a row for each time the run saved,
# the statistics count them, whether the model gives SAVEPER and FINAL TIME
# as numbers or as equations (which have no stored number of their own).
# Arguments: the programs' folder and a work folder.
set -e
bin="$1"
work=$("$bin/delvo-test-folder" "$2")
rm -rf "$work"
mkdir -p "$work"
cd "$work"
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
echo "saved times"
