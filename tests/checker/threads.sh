#!/usr/bin/env bash
# The checker's own threads: threads.sh <build dir> <source dir> threads.
# Many returns, each with its faults, are checked with one job (everything on
# one thread) and with eight (the looks at the files and the notes on threads
# of their own); the console, the JSON, the page and the spreadsheet must be
# the same, run folders' names and the page's time aside. Built with
# -fsanitize=thread, the same case shows that the threads share nothing
# unguarded.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case_threads() {
  local n kit seed=0 jobs status
  refs_into "$root/refs"
  for n in $(seq 1 12); do
    mkdir -p "$root/returns/r$n"
    for kit in person:47013 contract:47014 grade:47015; do
      seed=$((seed + 1))
      if [ -n "$windows" ]; then
        "${launch[@]}" "$build/generate_records.exe" generate_records --kit "${kit%:*}" --format csv --records 300 \
          --seed "$seed" --faults 5 2> /dev/null | tr -d '\r' > "$root/returns/r$n/${kit#*:}data.csv"
      else
        "$build/generate_records" --kit "${kit%:*}" --format csv --records 300 --seed "$seed" --faults 5 \
          > "$root/returns/r$n/${kit#*:}data.csv" 2> /dev/null
      fi
    done
  done
  # One return's contracts name the staff of its persons, so that it has notes of every kind but these.
  head -n 3 "$root/returns/r1/47013data.csv" >> "$root/returns/r1/47013data.csv"
  for jobs in 1 8; do
    status=0
    oske_check --jobs "$jobs" --refs "$root/refs" --country england --json "$root/$jobs.json" --html "$root/$jobs.html" \
      --csv "$root/$jobs.csv" --out "$root/runs-$jobs" "$root"/returns/r* > "$root/$jobs.txt" 2>&1 || status=$?
    expect_status 1 "$status" "--jobs $jobs"
    if grep -q "ThreadSanitizer" "$root/$jobs.txt"; then
      fail "--jobs $jobs: $(grep -m1 -A3 "WARNING: ThreadSanitizer" "$root/$jobs.txt")"
    fi
  done
  local mask='s/oske-check-[0-9]{8}-[0-9]{6}-[0-9]+/<run>/g; s/runs-[18]/runs-N/g; s/(Checked |<td class="when">)[0-9-]+ [0-9:]+/\1<time>/g; s/--jobs [18]/--jobs N/g; s#([/\\])[18]\.(json|html|csv)#\1N.\2#g'
  local out
  for out in txt json html csv; do
    cmp -s <(sed -E "$mask" "$root/1.$out") <(sed -E "$mask" "$root/8.$out") ||
      fail "the $out of --jobs 8 differs from that of --jobs 1: $(diff <(sed -E "$mask" "$root/1.$out") \
        <(sed -E "$mask" "$root/8.$out") | head -4 | cut -c1-300)"
  done
  grep -q '"code":"duplicate-person"' "$root/1.json" || fail "the returns make no note to compare"
}

"case_${case_name//-/_}"
[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
