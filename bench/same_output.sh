#!/usr/bin/env bash
# Checks that two builds of the validators write the same bytes: every report,
# INF file (but for its timings and program path), export file, standard
# output, standard error and exit code, on generated data of every kit, input
# format and fault rate, under a range of switches. Run it after a change to
# the record path, with a build of the code before the change:
#
#   bench/same_output.sh <reference-build-dir> <build-dir> [records]
#
# Both build directories need the three programs, generate_records and the
# message files (target message_files). Not part of the test suite.
set -euo pipefail

ref=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
records=${3:-3000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

declare -A code=([contract]=47014 [person]=47013 [grade]=47015)
declare -A flag=([csv]=-tc [tab]=-tt [fixed]=-tf)
declare -A ext=([csv]=csv [tab]=tab [fixed]=asc)

switch_sets=(
  "-q -e0"
  "-q -e0 -x"
  "-q -e7"
  "-e0"
  "-q -e0 -w0 -x"
  "-q -e0 -v"
  "-q -e0 -r -x"
  "-q -e0 -h"
  "-q -e0 -uc"
  "-q -e0 -uf"
  "-q -e0 -g1"
  "-q -e0 -g2 -x"
  "-q -e0 -g3"
  "-q -e0 -g4"
  "-q -e0 -i4 -i9"
  "-q -e0 -n -i4 -i9 -i22"
  "-q -e0 -j464 -j537 -j544 -j552 -j503 -j507 -j448 -j575 -j433"
  "-f7 -oexport.txt -e3"
  "-f7 -oexport.txt -g3 -e0"
)

# The INF file without what differs from run to run (the timing line of the
# standard output is masked below).
steady_inf() { grep -v -e '^Seconds' -e '^Arg000=' "$1" 2>/dev/null || true; }

cases=0
failures=0
for kit in contract person grade; do
  c=${code[$kit]}
  for side in ref new; do
    mkdir -p "$work/$side/$kit"
    for f in "$root/examples/$kit"/*; do
      [ -f "$f" ] || continue
      case "$f" in *msg.txt | *data.*) ;; *) cp "$f" "$work/$side/$kit/" ;; esac
    done
  done
  cp "$ref/examples/$kit/$c.bin" "$work/ref/$kit/"
  cp "$new/examples/$kit/$c.bin" "$work/new/$kit/"
  for format in csv tab fixed; do
    for faults in 0 30 400; do
      for seed in 1 2; do
        data=$kit-$faults-$seed.${ext[$format]}
        "$ref/generate_records" --kit "$kit" --format "$format" --records "$records" --seed "$seed" \
          --faults "$faults" --out "$work/ref/$kit/$data" 2>/dev/null
        cp "$work/ref/$kit/$data" "$work/new/$kit/$data"
        for switches in "${switch_sets[@]}"; do
          cases=$((cases + 1))
          for side in ref new; do
            dir=$work/$side/$kit
            bin=$ref/$c
            [ "$side" = new ] && bin=$new/$c
            find "$dir" -maxdepth 1 -type f ! -name '*.csv' ! -name '*.asc' ! -name '*.tab' ! -name '*.bin' -delete
            # shellcheck disable=SC2086
            rc=0
            (cd "$dir" && exec "$bin" ${flag[$format]} $switches "$data") >"$work/$side.out" 2>"$work/$side.stderr" || rc=$?
            echo "exit $rc" >>"$work/$side.out"
            {
              cat "$work/$side.out" "$work/$side.stderr"
              for f in "$dir"/*; do
                case "$f" in *.csv | *.asc | *.tab | *.bin) continue ;; esac
                echo "== ${f##*/}"
                if [ "${f##*.}" = INF ]; then steady_inf "$f"; else cat "$f"; fi
              done
            } | sed -E "s#$ref/$c#PROGRAM#g; s#$new/$c#PROGRAM#g; s#^[0-9]+ seconds elapsed. [0-9]+ records/second.#(timing)#" >"$work/$side.all"
          done
          if ! cmp -s "$work/ref.all" "$work/new.all"; then
            failures=$((failures + 1))
            echo "DIFFERENT: $kit $format faults=$faults seed=$seed switches: $switches"
            diff "$work/ref.all" "$work/new.all" | head -n 10 || true
          fi
        done
      done
    done
  done
done
echo "$cases cases, $failures different"
[ "$failures" -eq 0 ]
