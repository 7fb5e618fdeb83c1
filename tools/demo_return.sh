#!/bin/sh
# Builds a demo return from the shipped examples and checks it as a whole:
#   tools/demo_return.sh <build dir>
# The return's three data files go to demo/return/, the reference files to
# demo/reference/; the page is demo/return-check.html and each run's files are
# kept in a new folder of each run in demo/return-check-runs/. The examples
# themselves are never touched.
build=$1
rm -rf demo/return demo/reference demo/return-check.html demo/return-check-runs
mkdir -p demo/return demo/reference
for kit in person:47013 contract:47014 grade:47015; do
  dir=${kit%:*} code=${kit#*:}
  cp "examples/$dir/${code}data.csv" demo/return/
  for f in examples/$dir/*; do
    case "$f" in *data.*|*msg.txt|*expected*) ;; *) cp "$f" demo/reference/ ;; esac
  done
  cp "$build/examples/$dir/$code.bin" demo/reference/
done
echo "== oske-check on the demo return demo/return (reference files from demo/reference)"
"$build/oske-check" --refs demo/reference --country england --html demo/return-check.html demo/return
echo "   (exit status $?: 0 ready, 1 not ready, 2 not all checked)"
echo "   Open demo/return-check.html in a browser to see the page."
