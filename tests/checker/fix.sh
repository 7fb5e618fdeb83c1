#!/usr/bin/env bash
# End-to-end cases of the checker's repaired copies: fix.sh <build dir> <source dir> <case>.
# A return that is ready for England is damaged the way spreadsheets and
# exports damage files; --fix must write copies free of the damage that
# pass, under the agency's names, leave every original byte for byte as it
# was, say what it could not repair, and refuse a folder that would mix the
# copies with a return.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v python3 > /dev/null || { echo "FAIL: these cases read the JSON with python3"; exit 1; }

# query JSON EXPRESSION: the expression's value, with d the JSON and r its first return.
query() {
  python3 -c 'import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8")); r = d["returns"][0]
print(eval(sys.argv[2]))' "$1" "$2"
}
fingerprint() { (cd "$1" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum); }

refs=$root/refs
refs_into "$refs"
good=$root/good
mkdir -p "$good"
ready_return "$good" 8
rm -f "$good"/*.bin "$good"/*va.csv "$good"/*rl.csv "$good"/jacscode.csv "$good"/postcode.csv

# A damaged copy of the good return in $1, as spreadsheets and exports leave files:
# the staff persons with a byte-order mark, a header row, semicolons, CR LF and empty
# lines at the end; the contracts with a comma after the last field and INSTIDs
# without their leading zeros; the grade structures under a name of the officer's own.
damaged_return() {
  mkdir -p "$1"
  {
    printf '\xef\xbb\xbfRECID;INSTID;STAFFID\r\n'
    awk -F, -v OFS=';' '{$1=$1; printf "%s\r\n", $0}' "$good/0001_013.csv"
    printf '\r\n\r\n'
  } > "$1/staff.csv"
  awk -F, -v OFS=, '{$2="1"; print $0 ","}' "$good/0001_014.csv" > "$1/contracts.csv"
  cp "$good/0001_015.csv" "$1/grades.csv"
}

case $case_name in
fix-repairs)
  damaged_return "$root/ret"
  before=$(fingerprint "$root/ret")
  status=0
  oske_check --refs "$refs" --country england --fix "$root/fixed" --json "$root/r.json" "$root/ret" \
    > "$root/console.txt" 2>&1 || status=$?
  expect_status 1 "$status" "a damaged return is not ready"
  [ "$(fingerprint "$root/ret")" = "$before" ] || fail "an original file was changed"
  [ "$(cd "$root/fixed" && ls | tr '\n' ' ')" = "0001_013.csv 0001_014.csv 0001_015.csv " ] ||
    fail "the copies are $(ls "$root/fixed" | tr '\n' ' ')"
  # The copies are the good return's files again, byte for byte (line ends made those of line 1).
  sed 's/$/\r/' "$good/0001_013.csv" | cmp -s - "$root/fixed/0001_013.csv" || fail "0001_013.csv is not repaired in full"
  for f in 0001_014.csv 0001_015.csv; do
    cmp -s "$good/$f" "$root/fixed/$f" || fail "$f is not repaired in full"
  done
  [ "$(query "$root/r.json" 'r["verdict"] + " " + r["fixes"]["with_repairs"]["verdict"]')" = "not-ready ready" ] ||
    fail "verdicts: $(query "$root/r.json" 'r["verdict"] + " " + r["fixes"]["with_repairs"]["verdict"]')"
  [ "$(query "$root/r.json" 'd["summary"]["returns"]')" = 1 ] || fail "the copies are counted as a return of their own"
  changes=$(query "$root/r.json" '"; ".join(f["file"] + ":" + ",".join("%s=%s" % (c["code"], c.get("count")) for c in f["changes"]) for f in r["fixes"]["files"])')
  [ "$changes" = "contracts.csv:trailing-comma=8,leading-zeros=8,file-name=1; grades.csv:file-name=1; staff.csv:bom=1,semicolon=9,header=1,empty-lines=2,file-name=1" ] ||
    fail "changes: $changes"
  for line in "contracts.csv -> 0001_014.csv" "repaired trailing-comma: the comma after the last field removed from 8 lines" \
              "repaired empty-lines: 2 empty lines removed" "Verdict with the repaired copies: ready"; do
    grep -qF "$line" "$root/console.txt" || fail "the console does not say: $line"
  done
  # The copies checked again by themselves give the same verdict.
  oske_check --refs "$refs" --country england "$root/fixed" > /dev/null 2>&1 || fail "the copies alone are not ready"
  ;;
fix-unrepairable)
  # STAFFIDs in scientific notation have lost their digits; the contracts' other damage is repaired.
  mkdir -p "$root/ret"
  cp "$good/0001_013.csv" "$good/0001_015.csv" "$root/ret/"
  awk -F, -v OFS=, 'NR == 2 {$4="8.10011E+12"} {print $0 ","}' "$good/0001_014.csv" > "$root/ret/0001_014.csv"
  oske_check --refs "$refs" --country england --fix "$root/fixed" --json "$root/r.json" "$root/ret" \
    > "$root/console.txt" 2>&1
  [ "$(ls "$root/fixed")" = 0001_014.csv ] || fail "copies: $(ls "$root/fixed" | tr '\n' ' ')"
  grep -q '8.10011E+12' "$root/fixed/0001_014.csv" || fail "the lost STAFFID was not left as it was"
  grep -qF "left scientific: 1 value in scientific notation (STAFFID on line 2 reads 8.10011E+12) lost its digits" \
    "$root/console.txt" || fail "the lost digits are not said"
  grep -qF "export the column as text from the source system" "$root/console.txt" || fail "what to do is not said"
  [ "$(query "$root/r.json" 'r["fixes"]["with_repairs"]["verdict"]')" = not-ready ] ||
    fail "the copies are ready although a STAFFID is lost"
  ;;
fix-name-clash)
  # Two contract files would both be 0001_014.csv: neither is repaired.
  mkdir -p "$root/ret"
  cp "$good/0001_013.csv" "$good/0001_015.csv" "$root/ret/"
  awk '{print $0 ","}' "$good/0001_014.csv" > "$root/ret/contracts-a.csv"
  awk '{print $0 ","}' "$good/0001_014.csv" > "$root/ret/contracts-b.csv"
  oske_check --refs "$refs" --country england --fix "$root/fixed" "$root/ret" > "$root/console.txt" 2>&1
  [ -z "$(ls "$root/fixed")" ] || fail "copies were made: $(ls "$root/fixed" | tr '\n' ' ')"
  [ "$(grep -cF "not repaired: contracts-a.csv and contracts-b.csv would both be named 0001_014.csv" "$root/console.txt")" = 2 ] ||
    fail "the clash is not said for each file"
  ;;
fix-refused)
  damaged_return "$root/ret"
  before=$(fingerprint "$root/ret")
  for dir in "$root/ret" "$root/ret/repaired" "$refs"; do
    status=0
    oske_check --refs "$refs" --country england --fix "$dir" "$root/ret" > "$root/out.txt" 2>&1 || status=$?
    expect_status 2 "$status" "--fix $dir"
    grep -qF -- "--fix $dir is refused: " "$root/out.txt" || fail "--fix $dir: no refusal said: $(cat "$root/out.txt")"
  done
  [ ! -e "$root/ret/repaired" ] || fail "the refused folder was made"
  [ "$(fingerprint "$root/ret")" = "$before" ] || fail "a file of the return was changed"
  ;;
*)
  fail "no case $case_name"
  ;;
esac
exit $((failures > 0))
