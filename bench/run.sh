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
# Before those, the same for a year-like run (build-bench/data-real): a
# reference folder with postcode and JACS lists of a year's size, codes drawn
# skewed (a few common ones, a long tail), and each kit's file plain, with
# faults, with quoted fields, with CR LF line ends and fixed-length; the time
# against mawk, instructions per record, and the start-up on a one-record file.
# It also refreshes the generated seed files of the record fuzz targets
# (fuzz/corpus/<kit>_records/). Not part of the test suite.
#
# BENCH_BUILD=dir builds and generates in another folder than build-bench;
# BENCH_ONLY=real or BENCH_ONLY=uniform runs only the year-like part or only the
# even one (with the micro-benchmarks); BENCH_POSTCODES and BENCH_JACS set the
# sizes of the year-like lists (2,600,000 and 5,000).
set -euo pipefail

records=${1:-1000000}
small=10000
counted=20000  # records of the callgrind runs
runs=5         # alternating runs of the validator and of awk
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
only=${BENCH_ONLY:-}
postcodes=${BENCH_POSTCODES:-2600000}
jacs_codes=${BENCH_JACS:-5000}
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

# time_against_awk <kit> <format> <awk>: validates $file (in the working
# directory) and counts its fields with <awk>, $runs times each, alternating;
# sets v and a (the medians, seconds), kb (the validator's largest peak
# resident memory) and errors (NumberOfErrors of its INF file).
time_against_awk() {
  local kit=$1 format=$2 awk_command=$3 v_times=() a_times=()
  kb=0
  for _ in $(seq "$runs"); do
    # shellcheck disable=SC2046
    timed "$build/${code[$kit]}" "$file" $(args_for "$format")
    v_times+=("$run_s")
    [ "$run_kb" -gt "$kb" ] && kb=$run_kb
    timed "$awk_command" -F, '{n+=NF} END{print n}' "$file"
    a_times+=("$run_s")
  done
  errors=$(sed -n 's/^NumberOfErrors=//p' "${code[$kit]}.INF" | tr -d '\r')
  v=$(printf '%s\n' "${v_times[@]}" | median)
  a=$(printf '%s\n' "${a_times[@]}" | median)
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

# ---------------------------------------------------------------------------
# A year-like run. The reference folder holds lists of a year's size (postcode
# and JACS) beside the kit's valid entries as shipped; codes are drawn skewed,
# the subjects from the big JACS list; each kit's records come plain, with
# about one faulty field in five records, with one field in ten in quotes, with
# CR LF line ends, and fixed-length.
real=$data-real
lists=$real/lists
if command -v mawk >/dev/null; then fields_awk="mawk"; else fields_awk="awk"; fi
real_variants=(plain faulty quoted crlf fixed)

# real_file <kit> <variant> <records>: generates the file once and names it in `file`.
real_file() {
  local kit=$1 variant=$2 n=$3 format=csv
  local extra=()
  case $variant in
    faulty) extra=(--faults 20) ;;
    quoted) extra=(--quote 10) ;;
    crlf) extra=(--crlf) ;;
    fixed) format=fixed ;;
  esac
  file=real-$variant-$n.$([ "$format" = fixed ] && echo asc || echo csv)
  [ -f "$real/$kit/$file" ] ||
    "$gen" --kit "$kit" --format "$format" --records "$n" --seed 1 --skew --jacs "$real/$kit/jacscode.csv" \
      "${extra[@]}" --out "$real/$kit/$file" 2>/dev/null
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

if [ "$only" != uniform ]; then
  mkdir -p "$lists"
  # Files drawn from lists of other sizes go: their subjects may be missing.
  if [ "$(cat "$real/sizes" 2>/dev/null || true)" != "$postcodes $jacs_codes" ]; then
    rm -f "$real"/*/real-*
    echo "$postcodes $jacs_codes" >"$real/sizes"
  fi
  postcode_list=$lists/postcode-$postcodes.csv
  jacs_list=$lists/jacscode-$jacs_codes.csv
  [ -f "$postcode_list" ] || "$gen" --list postcode --entries "$postcodes" --seed 1 --out "$postcode_list" 2>/dev/null
  [ -f "$jacs_list" ] || "$gen" --list jacs --entries "$jacs_codes" --seed 1 --out "$jacs_list" 2>/dev/null
  postcode_mb=$(stat -c %s "$postcode_list" | awk '{ printf "%.1f", $1 / 1e6 }')
  for kit in contract person grade; do
    work=$real/$kit
    mkdir -p "$work"
    cp "$root/examples/$kit/${code[$kit]}va.csv" "$build/examples/$kit/${code[$kit]}.bin" "$work/"
    # One copy of each big list on the disk, seen from every kit's folder.
    for pair in "$postcode_list:postcode.csv" "$jacs_list:jacscode.csv"; do
      ln -f "${pair%%:*}" "$work/${pair#*:}" 2>/dev/null || cp "${pair%%:*}" "$work/${pair#*:}"
    done
  done

  real_rows=()
  echo "Timing the year-like files, $records records of each kit, $runs alternating runs each" >&2
  for kit in contract person grade; do
    for variant in "${real_variants[@]}"; do
      real_file "$kit" "$variant" "$records"
      format=csv
      [ "$variant" = fixed ] && format=fixed
      cd "$real/$kit"
      time_against_awk "$kit" "$format" "$fields_awk"
      cd "$root"
      mb=$(stat -c %s "$real/$kit/$file" | awk '{ printf "%.1f", $1 / 1e6 }')
      real_rows+=("$(awk -v kit="$kit" -v var="$variant" -v n="$records" -v mb="$mb" -v v="$v" -v a="$a" \
        -v kb="$kb" -v e="$errors" 'BEGIN {
          printf "%-8s %-7s %9d %7.1f %8.3f %8.3f %7.2f %11.0f %9.1f %8s",
            kit, var, n, mb, v, a, v / a, n / v, kb / 1024, e }')")
      printf '%s\n' "${real_rows[-1]}" >&2
    done
  done

  echo
  echo "Year-like run: $records records of each kit, codes skewed (Zipf, s = 9/8), subjects from the JACS list;"
  echo "reference folder: postcode.csv $postcodes entries ($postcode_mb MB), jacscode.csv $jacs_codes entries," \
    "valid entries as shipped"
  echo "Time: median of $runs runs alternating with $fields_awk -F, '{n+=NF} END{print n}' on the same file;" \
    "$(nproc) CPUs, $(uname -m)"
  echo "(plain: valid; faulty: about 20 faulty fields per 100 records; quoted: about 1 field in 10 in double quotes;"
  echo " crlf: lines end in CR LF; fixed: fixed-length, -tf)"
  printf '%-8s %-7s %9s %7s %8s %8s %7s %11s %9s %8s\n' \
    kit variant records MB seconds awk_s x_awk records/s peak_MiB errors
  printf '%s\n' "${real_rows[@]}"

  declare -A start_count
  if command -v valgrind >/dev/null; then
    echo
    echo "Instructions per valid record, year-like files (callgrind, $counted records less none, the big lists" \
      "in the folder)"
    printf '%-8s %9s %9s %9s %9s %9s\n' kit plain quoted crlf x_plain start-up
    for kit in contract person grade; do
      declare -A real_per=()
      real_file "$kit" plain 0
      start_count[$kit]=$(cd "$real/$kit" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
        "$build/${code[$kit]}" "$file" -q -e0 2>&1 >/dev/null | sed -n 's/.*Collected : //p' || true)
      for variant in plain quoted crlf; do
        real_file "$kit" "$variant" "$counted"
        n=$(cd "$real/$kit" && valgrind --tool=callgrind --callgrind-out-file=/dev/null \
          "$build/${code[$kit]}" "$file" -q -e0 2>&1 >/dev/null | sed -n 's/.*Collected : //p' || true)
        real_per[$variant]=$(((n - start_count[$kit]) / counted))
      done
      printf '%-8s %9d %9d %9d %9.2f %9s\n' "$kit" "${real_per[plain]}" "${real_per[quoted]}" "${real_per[crlf]}" \
        "$(awk -v q="${real_per[quoted]}" -v p="${real_per[plain]}" 'BEGIN { print q / p }')" \
        "$(awk -v c="${start_count[$kit]}" 'BEGIN { printf "%.0fM", c / 1e6 }')"
      echo "$kit: callgrind done" >&2
    done
    echo "(x_plain: quoted / plain; start-up: instructions of a run on no records, in millions)"
  fi

  # Start-up: a run on a one-record file, with the big lists and with the
  # example lists of the even files.
  echo
  echo "Start-up: a run on one valid record, median wall time of $runs runs and the largest peak resident memory;" \
    "postcode.csv of the big lists $postcode_mb MB ($postcodes entries)"
  printf '%-8s %12s %10s %10s %12s %10s\n' kit postcode_MB seconds peak_MiB example_s example_MiB
  for kit in contract person grade; do
    rows=()
    for place in real example; do
      if [ "$place" = real ]; then
        real_file "$kit" plain 1
        dir=$real/$kit
      else
        data_file "$kit" csv 0 1
        dir=$data/$kit
      fi
      cd "$dir"
      s_times=() kb=0
      for _ in $(seq "$runs"); do
        timed "$build/${code[$kit]}" "$file" -q -e0
        s_times+=("$run_s")
        [ "$run_kb" -gt "$kb" ] && kb=$run_kb
      done
      cd "$root"
      rows+=("$(printf '%s\n' "${s_times[@]}" | median)" "$(mib "$kb")")
    done
    if [ "$kit" = grade ]; then pc="(not read)"; else pc=$postcode_mb; fi
    printf '%-8s %12s %10.3f %10s %12.3f %10s\n' "$kit" "$pc" "${rows[0]}" "${rows[1]}" "${rows[2]}" "${rows[3]}"
  done
fi

if [ "$only" != real ]; then
  declare -A peak
  time_rows=()
  echo "Timing $records records of each kit, $runs alternating runs each (progress on stderr)" >&2
  for kit in contract person grade; do
    for format in csv fixed; do
      for faults in 0 20; do
        data_file "$kit" "$format" "$faults" "$records"
        cd "$data/$kit"
        time_against_awk "$kit" "$format" awk
        cd "$root"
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
fi
