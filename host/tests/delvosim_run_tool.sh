#!/bin/sh
# delvosim-run with --tool: the Graph tool of the engine's tool set draws the
# workbench variable in the run just made and an earlier run opened beside it
# (--with), and its window is saved as a PNG picture; a tool the set does not
# hold makes no window and fails; --tool without --png or --out is a usage
# error. The Tree Diagram is drawn the same way; the Outline's text output is
# saved with --out.
# Arguments: the programs' folder and a work folder.
set -e
bin="$1"
work="$2"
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

# A text output is written by its own save command into the --out file.
"$bin/delvosim-run" population.qmf --tool Outline --var Population --out outline.txt > /dev/null
grep -q "^+ Population" outline.txt || { echo "no outline saved:"; cat outline.txt; exit 1; }

if "$bin/delvosim-run" population.qmf --tool "No such tool" --png none.png > /dev/null 2> err.txt; then
  echo "an unknown tool succeeded"; exit 1
fi
grep -q "made no window" err.txt || { echo "no reason given:"; cat err.txt; exit 1; }
[ ! -e none.png ] || { echo "a picture of no window"; exit 1; }

set +e
"$bin/delvosim-run" population.qmf --tool Graph > /dev/null 2> err.txt
status=$?
set -e
[ $status -eq 2 ] && grep -q "needs --png" err.txt || { echo "usage error not reported ($status)"; cat err.txt; exit 1; }
echo "tool pictures"
