#!/usr/bin/env bash
# The checker's page against the native checker on one big contract file:
# a return of one comma-separated contract file of RECORDS records (default
# 1,000,000, some 150 MB, about one faulty field in twenty records), checked
# three times each, alternating, by `oske-check --jobs 1` and by the page in
# Chromium (window.oskeCheck, the file given as a browser gives it, read in
# slices), with the page, the JSON and the spreadsheet made. Prints the
# medians, their ratio and the most memory the page's worker took. Builds the page (make web) and Release in build-bench first.
# Not part of the test suite.
#
#   bench/web.sh [records]
set -euo pipefail
records=${1:-1000000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$build/web-bench
cd "$root"
make --no-print-directory web BUILD="$build" >&2
cmake --build "$build" -j 2 --target generate_records oske-check >&2
rm -rf "$data/return"
mkdir -p "$data/return"
"$build/generate_records" --kit contract --format csv --records "$records" --seed 47 --faults 5 \
  --out "$data/return/47014data.csv" 2>/dev/null
cp "$build"/web-refs/* "$data/return/"
(cd "$root/tests/web" && [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error)
# Without a country, and with England's rules, which the generated records
# fail far more often (every failure is a line of the report and a row of the
# spreadsheet).
node "$root/bench/web_bench.mjs" "$build" "$data" 3
node "$root/bench/web_bench.mjs" "$build" "$data" 3 england
