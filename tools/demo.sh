#!/bin/sh
# Runs one program on its example data in a scratch directory:
#   tools/demo.sh <build dir> <kit> <program>
build=$1 kit=$2 program=$3
dir=demo/$kit
[ -f "examples/$kit/${program}data.csv" ] || exit 0
rm -rf "$dir" && mkdir -p "$dir/work"
for f in examples/$kit/*; do
  case "$f" in *msg.txt|*expected*) ;; *) cp "$f" "$dir/work/" ;; esac
done
cp "$build/examples/$kit/$program.bin" "$dir/work/"
build_abs=$(cd "$build" && pwd)
echo "== $program on examples/$kit/${program}data.csv (in $dir/work)"
(cd "$dir/work" && "$build_abs/$program" "${program}data.csv" -x)
echo "   (exit status $?)"
echo "== $dir/work/$program.err:"
cat "$dir/work/$program.err"
echo
