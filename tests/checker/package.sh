#!/usr/bin/env bash
# What oske-check says of itself: package.sh <build dir> <source dir> <case>.
# The helpers are in common.sh.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# --version names the packages' version and, for each program, the versions
# that its runs write into their INF files.
case_version() {
  local version line status=0
  version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
  [ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"
  example_return "$root/ret"
  oske_check --jobs 1 --out "$root/runs" "$root/ret" > /dev/null 2>&1
  local want="oske-check $version (programs" separator=" " code inf
  for code in 47013 47014 47015; do
    inf=$(run_dir "$root/runs" ret "${code}data.csv")/$code.INF
    [ "$(inf_value "$inf" Version)" = "$version" ] || fail "$code writes framework version $(inf_value "$inf" Version)"
    want+="$separator$code: rules version $(inf_value "$inf" RulesVersion)"
    separator=", "
  done
  want+="; framework $version)"
  for spelling in --version -V; do
    status=0
    line=$(oske_check "$spelling" 2> "$root/err.txt") || status=$?
    expect_status 0 $status "$spelling"
    [ "$line" = "$want" ] || fail "$spelling says '$line', not '$want'"
    [ ! -s "$root/err.txt" ] || fail "$spelling wrote to the error stream"
  done
}

"case_${case_name//-/_}"
[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
