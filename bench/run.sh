#!/usr/bin/env bash
# Throughput and memory of the three validators on generated data, next to
# wc -l and awk on the same files, then the micro-benchmarks.
#
#   bench/run.sh [records]        (default 1000000)
#
# Builds Release in build-bench (with -DRV_BENCH=ON), generates in
# build-bench/data one file per kit, input format (comma-separated and
# fixed-length) and fault rate (none, and about one faulty field in five
# records), validates each with -q -e0 (-tf for fixed-length), and prints one
# row per case. Every timing is the best of 3 runs. It also refreshes the
# generated seed files of the record fuzz targets (fuzz/corpus/<kit>_records/).
# Not part of the test suite.
set -euo pipefail

records=${1:-1000000}
small=10000
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
data=$build/data
gen=$build/generate_records

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRV_BENCH=ON >&2
cmake --build "$build" --target 47013 47014 47015 message_files generate_records micro peak_rss >&2

if [ -x /usr/bin/time ]; then
  rss=(/usr/bin/time -f '%M %U %S' -o)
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

# best_of_3 <command...>: sets best_s (seconds, best wall time of 3 runs),
# cpu_s (user and system seconds of that run) and peak_kb (largest peak
# resident memory over the runs).
best_of_3() {
  local best_ns="" peak=0 t0 t1 ns kb user sys
  for _ in 1 2 3; do
    t0=$(now_ns)
    "${rss[@]}" "$data/rss.txt" "$@" >/dev/null 2>&1 || true
    t1=$(now_ns)
    ns=$((t1 - t0))
    read -r kb user sys < <(tail -n 1 "$data/rss.txt")
    if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then
      best_ns=$ns
      cpu_s=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  best_s=$(awk -v ns="$best_ns" 'BEGIN { printf "%.4f", ns / 1e9 }')
  peak_kb=$peak
}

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

rows=()
header=$(printf '%-8s %-5s %7s %9s %7s %8s %11s %8s %6s %9s %8s %7s %7s' \
  kit input flt/100 records MB seconds records/s MB/s cpu_s peak_MiB errors x_wc x_awk)

# case_row <kit> <format> <faults per 100> <records>
case_row() {
  local kit=$1 format=$2 faults=$3 n=$4 name file mb errors
  name=$([ "$faults" -eq 0 ] && echo valid || echo faulty)
  file=$kit-$name-$n.$([ "$format" = fixed ] && echo asc || echo csv)
  "$gen" --kit "$kit" --format "$format" --records "$n" --seed 1 --faults "$faults" \
    --out "$data/$kit/$file" 2>/dev/null
  mb=$(stat -c %s "$data/$kit/$file" | awk '{ printf "%.1f", $1 / 1e6 }')

  cd "$data/$kit"
  local args=("$file" -q -e0)
  if [ "$format" = fixed ]; then args+=(-tf); fi
  best_of_3 "$build/${code[$kit]}" "${args[@]}"
  local v_s=$best_s v_cpu=$cpu_s v_kb=$peak_kb
  errors=$(sed -n 's/^NumberOfErrors=//p' "${code[$kit]}.INF" | tr -d '\r')
  best_of_3 wc -l "$file"
  local wc_s=$best_s
  best_of_3 awk -F, '{n+=NF} END{print n}' "$file"
  local awk_s=$best_s
  cd "$root"

  rows+=("$(awk -v kit="$kit" -v fmt="$format" -v f="$faults" -v n="$n" -v mb="$mb" -v v="$v_s" \
    -v c="$v_cpu" -v kb="$v_kb" -v e="$errors" -v w="$wc_s" -v a="$awk_s" 'BEGIN {
      printf "%-8s %-5s %7s %9d %7.1f %8.3f %11.0f %8.1f %6.2f %9.1f %8s %7.1f %7.2f",
        kit, fmt, f, n, mb, v, n / v, mb / v, c, kb / 1024, e, v / w, v / a }')")
  printf '%s\n' "${rows[-1]}" >&2
  last_kb=$v_kb
}

cpus=$(nproc)

echo "Validators on $records records (best of 3 runs; progress on stderr)" >&2
for kit in contract person grade; do
  for format in csv fixed; do
    for faults in 0 20; do
      case_row "$kit" "$format" "$faults" "$records"
      if [ "$kit$format$faults" = contractcsv0 ]; then big_kb=$last_kb; fi
    done
  done
done
case_row contract csv 0 "$small"
small_kb=$last_kb

echo
echo "Validators: $records records of each kit ($cpus CPUs, $(uname -m)); wc and awk ($(readlink -f "$(command -v awk)" | xargs basename)) on the same files"
echo "$header"
printf '%s\n' "${rows[@]:0:12}"
echo
echo "Memory: contract, comma-separated, valid"
echo "$header"
printf '%s\n' "${rows[0]}" "${rows[12]}"
diff_kb=$((big_kb > small_kb ? big_kb - small_kb : small_kb - big_kb))
echo "peak resident memory: $small records $small_kb KiB, $records records $big_kb KiB," \
  "difference $diff_kb KiB ($([ "$diff_kb" -le 1024 ] && echo within || echo NOT within) 1 MiB)"

echo
echo "Micro-benchmarks (bench/micro.cpp, median of 3 repetitions)"
"$build/bench/micro" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/^Benchmark|^---|_median/'
