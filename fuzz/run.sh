#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of
# seconds (default 60), one after another:  fuzz/run.sh [seconds] [target ...]
# New inputs collect in build-fuzz/corpus/<target>; a finding is written to
# build-fuzz/findings/<target>/ and should be kept, once fixed, as a
# regression case in fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(contract_records person_records grade_records dates inf reference switches split_paths)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRV_FUZZ=ON -DBUILD_TESTING=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)" >/dev/null

for t in "${targets[@]}"; do
  work="$root/build-fuzz"
  mkdir -p "$work/corpus/$t" "$work/findings/$t"
  echo "== fuzz_$t for ${seconds}s"
  seeds=("$root/fuzz/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && seeds+=("$root/fuzz/regressions/$t")
  "$work/fuzz/fuzz_$t" "$work/corpus/$t" "${seeds[@]}" -max_total_time="$seconds" \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/findings/$t/" -max_len=8192 2>&1 |
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==|SUMMARY|artifact_prefix|Test unit written)' || true
done
