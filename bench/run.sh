#!/usr/bin/env bash
# Speed and memory of the three validators on generated data, against an awk
# field count on the same files, then the micro-benchmarks.
#
#   bench/run.sh [records]        (default 1000000)
#
# Builds Release in build-bench (with -DRV_BENCH=ON), generates in
# build-bench/data one file per kit, input format (comma-separated and
# fixed-length) and fault rate (none, and about one faulty field in five
# records), and prints:
#   1. time: each file validated with -q -e0 (-tf for fixed-length) in turn
#      with `awk -F, '{n+=NF} END{print n}'` on the same file, 5 times each;
#      the medians and their ratio;
#   2. instructions per record from callgrind (when valgrind is installed):
#      a run on 20,000 records less a run on none, over 20,000;
#   3. peak resident memory on 10,000 and on all the records of each kit;
#   4. the micro-benchmarks (median of 3 repetitions).
# It also refreshes the generated seed files of the record fuzz targets
# (fuzz/corpus/<kit>_records/). Not part of the test suite.
set -euo pipefail

records=${1:-1000000}
small=10000
counted=20000  # records of the callgrind runs
runs=5         # alternating runs of the validator and of awk
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$build/data
gen=$build/generate_records

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRV_BENCH=ON >&2
cmake --build "$build" -j2 --target 47013 47014 47015 message_files generate_records micro peak_rss >&2

if [ -x /usr/bin/time ]; then
  rss=(/usr/bin/time -f '%M' -o)
else
  rss=("$build/bench/peak_rss" -o)
fi

# Seeds of the record fuzz targets: a mode byte (0 comma-separated, 1 tab,
# 2 fixed-length) and 20 records; a fixed seed keeps the files stable.
for kit in contract person grade; do
  dir=$root/fuzz/corpus/${kit}_records
  mkdir -p "$dir"
  mode=0
  for format in csv tab fixed; do
    {
      printf "\\$(printf %03o $mode)"
      "$gen" --kit "$kit" --format "$format" --records 20 --seed 2024 --faults 10 2>/dev/null
    } >"$dir/generated-$format"
    mode=$((mode + 1))
  done
done

now_ns() { date +%s%N; }

# timed <command...>: sets run_s (wall-clock seconds) and run_kb (peak resident memory).
timed() {
  local t0 t1
  t0=$(now_ns)
  "${rss[@]}" "$data/rss.txt" "$@" >/dev/null 2>&1 || true
  t1=$(now_ns)
  run_s=$(awk -v ns="$((t1 - t0))" 'BEGIN { printf "%.4f", ns / 1e9 }')
  run_kb=$(tail -n 1 "$data/rss.txt")
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Work directories with the reference files and message file of each kit.
declare -A code=([contract]=47014 [person]=47013 [grade]=47015)
for kit in contract person grade; do
  work=$data/$kit
  mkdir -p "$work"
  for f in "$root/examples/$kit"/*; do
    [ -f "$f" ] || continue
    case "$f" in *msg.txt|*data.*) ;; *) cp "$f" "$work/" ;; esac
  done
  cp "$build/examples/$kit/${code[$kit]}.bin" "$work/"
done

# data_file <kit> <format> <faults per 100> <records>: generates the file once
# and names it in `file`.
data_file() {
  local kit=$1 format=$2 faults=$3 n=$4
  file=$kit-$faults-$n.$([ "$format" = fixed ] && echo asc || echo csv)
  [ -f "$data/$kit/$file" ] ||
    "$gen" --kit "$kit" --format "$format" --records "$n" --seed 1 --faults "$faults" \
      --out "$data/$kit/$file" 2>/dev/null
}

args_for() { if [ "$1" = fixed ]; then echo "-q -e0 -tf"; else echo "-q -e0"; fi; }

declare -A peak
time_rows=()
echo "Timing $records records of each kit, $runs alternating runs each (progress on stderr)" >&2
for kit in contract person grade; do
  for format in csv fixed; do
    for faults in 0 20; do
      data_file "$kit" "$format" "$faults" "$records"
      cd "$data/$kit"
      v_times=() a_times=() kb=0
      for _ in $(seq "$runs"); do
        # shellcheck disable=SC2046
        timed "$build/${code[$kit]}" "$file" $(args_for "$format")
        v_times+=("$run_s")
        [ "$run_kb" -gt "$kb" ] && kb=$run_kb
        timed awk -F, '{n+=NF} END{print n}' "$file"
        a_times+=("$run_s")
      done
      errors=$(sed -n 's/^NumberOfErrors=//p' "${code[$kit]}.INF" | tr -d '\r')
      cd "$root"
      v=$(printf '%s\n' "${v_times[@]}" | median)
      a=$(printf '%s\n' "${a_times[@]}" | median)
      mb=$(stat -c %s "$data/$kit/$file" | awk '{ printf "%.1f", $1 / 1e6 }')
      if [ "$format$faults" = csv0 ]; then peak[$kit]=$kb; fi
      time_rows+=("$(awk -v kit="$kit" -v fmt="$format" -v f="$faults" -v n="$records" -v mb="$mb" -v v="$v" \
        -v a="$a" -v kb="$kb" -v e="$errors" 'BEGIN {
          printf "%-8s %-5s %7s %9d %7.1f %8.3f %8.3f %7.2f %11.0f %9.1f %8s",
            kit, fmt, f, n, mb, v, a, v / a, n / v, kb / 1024, e }')")
      printf '%s\n' "${time_rows[-1]}" >&2
    done
  done
done

echo
echo "Time: $records records of each kit, median of $runs runs alternating with awk" \
  "($(readlink -f "$(command -v awk)" | xargs basename)) on the same file; $(nproc) CPUs, $(uname -m)"
printf '%-8s %-5s %7s %9s %7s %8s %8s %7s %11s %9s %8s\n' \
  kit input flt/100 records MB seconds awk_s x_awk records/s peak_MiB errors
printf '%s\n' "${time_rows[@]}"

if command -v valgrind >/dev/null; then
  echo
  echo "Instructions per record (callgrind, $counted records less none)"
  printf '%-8s %-5s %9s %9s %9s\n' kit input valid faulty x_valid
  declare -A per
  for kit in contract person grade; do
    for format in csv fixed; do
      for faults in 0 20; do
        counts=()
        for n in 0 "$counted"; do
          data_file "$kit" "$format" "$faults" "$n"
          # shellcheck disable=SC2046
          counts+=("$(cd "$data/$kit" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
            "$build/${code[$kit]}" "$file" $(args_for "$format") 2>&1 >/dev/null |
            sed -n 's/.*Collected : //p' || true)")
        done
        per[$kit$format$faults]=$(((counts[1] - counts[0]) / counted))
      done
      printf '%-8s %-5s %9d %9d %9.2f\n' "$kit" "$format" "${per[${kit}${format}0]}" "${per[${kit}${format}20]}" \
        "$(awk -v f="${per[${kit}${format}20]}" -v v="${per[${kit}${format}0]}" 'BEGIN { print f / v }')"
    done
    printf '%-8s fixed/csv %5.2f (valid), %.2f (faulty)\n' "$kit" \
      "$(awk -v a="${per[${kit}fixed0]}" -v b="${per[${kit}csv0]}" 'BEGIN { print a / b }')" \
      "$(awk -v a="${per[${kit}fixed20]}" -v b="${per[${kit}csv20]}" 'BEGIN { print a / b }')"
  done
fi

echo
echo "Peak resident memory, valid comma-separated records"
printf '%-8s %12s %12s %10s\n' kit "$small" "$records" difference
for kit in contract person grade; do
  data_file "$kit" csv 0 "$small"
  cd "$data/$kit"
  timed "$build/${code[$kit]}" "$file" -q -e0
  cd "$root"
  printf '%-8s %9.1f MiB %9.1f MiB %6.2f MiB\n' "$kit" "$(awk -v k="$run_kb" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="${peak[$kit]}" 'BEGIN { print k / 1024 }')" \
    "$(awk -v a="$run_kb" -v b="${peak[$kit]}" 'BEGIN { d = a - b; if (d < 0) d = -d; print d / 1024 }')"
done

echo
echo "Micro-benchmarks (bench/micro.cpp, median of 3 repetitions)"
"$build/bench/micro" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/^Benchmark|^---|_median/'
