#!/usr/bin/env bash
# A run is a value: the framework's and the kits' object files hold no
# variable a run could change (nothing in .data, .bss, .tdata or .tbss), so
# that runs in many threads share nothing but constants. Constant tables with
# relocations (.data.rel.ro) are fine, as are the compiler's own references
# for exception handling (DW.ref.*).
#
#   no_state.sh <object file>...
# Exits 77 where the objects hold no code to look at (link-time optimisation
# leaves only intermediate code in them) or objdump is missing.
set -u
command -v objdump >/dev/null 2>&1 || { echo "skipped: no objdump"; exit 77; }
found=0 looked=0
for object in "$@"; do
  table=$(objdump -t "$object" 2>/dev/null) || continue
  grep -q '__gnu_lto_slim' <<< "$table" && continue
  looked=$((looked + 1))
  state=$(awk '$0 ~ /[ \t]\.(data|bss|tdata|tbss)([. \t]|$)/ && $0 !~ /\.data\.rel\.ro/ && $NF !~ /^DW\.ref\./ && $NF !~ /^\./ {print $NF}' <<< "$table")
  if [ -n "$state" ]; then
    echo "$(basename "$object"): $(c++filt <<< "$state" | tr '\n' ' ')"
    found=1
  fi
done
[ "$looked" -gt 0 ] || { echo "skipped: the objects hold intermediate code only"; exit 77; }
[ "$found" -eq 0 ] && echo "$looked objects, no run state in any"
exit $found
