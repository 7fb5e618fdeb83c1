#!/usr/bin/env bash
# The return checker over a year's returns: 170 returns of three files (staff
# person, contract and grade structure records) of 20,000 records each, with
# about one faulty field in twenty records.
#
#   bench/checker.sh [returns] [records]     (default 170 20000)
#
# Builds Release in build-bench, generates build-bench/checker/returns/ (each
# return from its own seeds) and build-bench/checker/reference/, then times one
# run of oske-check over all returns (--jobs from JOBS, default the processors)
# and prints the figures. Not part of the test suite.
set -euo pipefail

jobs=${JOBS:-$(nproc)}
returns=${1:-170}
records=${2:-20000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$build/checker
gen=$build/generate_records

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$build" -j 2 --target 47013 47014 47015 message_files generate_records oske-check >&2

rm -rf "$data"
mkdir -p "$data/reference" "$data/returns"
for kit in person:47013 contract:47014 grade:47015; do
  for f in "$root/examples/${kit%:*}"/*; do
    case "$f" in *data.*|*msg.txt|*expected*) ;; *) cp "$f" "$data/reference/" ;; esac
  done
  cp "$build/examples/${kit%:*}/${kit#*:}.bin" "$data/reference/"
done
t0=$(date +%s%N)
for n in $(seq -w 1 "$returns"); do
  dir=$data/returns/return-$n
  mkdir -p "$dir"
  for kit in person:47013 contract:47014 grade:47015; do
    "$gen" --kit "${kit%:*}" --format csv --records "$records" --seed "1$n" --faults 5 \
      --out "$dir/${kit#*:}data.csv" 2>/dev/null
  done
done
t1=$(date +%s%N)
bytes=$(du -sb "$data/returns" | cut -f1)
echo "generated $returns returns of 3 files of $records records ($((bytes / 1000000)) MB) in $(((t1 - t0) / 1000000)) ms" >&2

cd "$data"
t0=$(date +%s%N)
status=0
"$build/oske-check" --jobs "$jobs" --refs reference --json checker.json --out runs returns/* > console.txt || status=$?
t1=$(date +%s%N)
ms=$(((t1 - t0) / 1000000))
total=$((returns * 3 * records))
printf 'returns %s, files %s, records %s, MB %s, jobs %s, seconds %s.%03d, records/s %s, exit status %s\n' \
  "$returns" "$((returns * 3))" "$total" "$((bytes / 1000000))" "$jobs" "$((ms / 1000))" "$((ms % 1000))" \
  "$((total * 1000 / (ms > 0 ? ms : 1)))" "$status"
