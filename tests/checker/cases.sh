#!/usr/bin/env bash
# End-to-end cases of the return checker: cases.sh <build dir> <source dir> <case>.
# Each case builds returns from the shipped examples (or generated records) in a
# scratch directory, runs oske-check on them and reads its console, its JSON
# (one line per return, file and note) and the runs' own files back.
# The helpers shared with safety.sh are in common.sh.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case_faulty_return() {
  example_return "$root/ret"
  oske_check "$root/ret" --json "$root/r.json" --out "$root/runs" > "$root/console.txt" 2>&1
  expect_status 1 $? "a return with faults in every file"
  oske_check "$root/ret" --jobs 1 --json "$root/one.json" --out "$root/runs1" > /dev/null 2>&1
  # The JSON holds no run folder's path: the two runs' findings compare as they are.
  cmp -s "$root/one.json" "$root/r.json" || fail "one job at a time gives other findings"
  for code in 47013 47014 47015; do
    local name=${code}data.csv line run
    line=$(file_line "$root/r.json" "$name")
    run=$(run_dir "$root/runs" ret "$name")
    [ -n "$line" ] || { fail "$name missing from the JSON"; continue; }
    for key in NumberOfRecords:records NumberOfErrors:errors NumberOfWarnings:warnings; do
      [ "$(json_number "$line" "${key#*:}")" = "$(inf_value "$run/$code.INF" "${key%:*}")" ] ||
        fail "$name: ${key#*:} differ from the INF file"
    done
    # Every failure of the report counted once under its rule, errors and warnings apart.
    local report_errors report_warnings rule_errors rule_warnings
    report_errors=$(grep -cE '^[0-9]{8} .{16} [0-9]{3} .{8} [0-9]{6} (00[1-9][0-9]|0[1-9][0-9]{2})' "$run/$code.err")
    report_warnings=$(grep -cE '^[0-9]{8} .{16} [0-9]{3} .{8} [0-9]{6} 000[0-9]' "$run/$code.err")
    rule_errors=$(grep -oE '"level":[0-9]+,"count":[0-9]+' <<<"$line" | awk -F'[:,]' '$2>=10{n+=$4} END{print n+0}')
    rule_warnings=$(grep -oE '"level":[0-9]+,"count":[0-9]+' <<<"$line" | awk -F'[:,]' '$2<10{n+=$4} END{print n+0}')
    [ "$rule_errors" = "$report_errors" ] && [ "$rule_errors" = "$(json_number "$line" errors)" ] ||
      fail "$name: error rules count $rule_errors, report $report_errors"
    [ "$rule_warnings" = "$report_warnings" ] && [ "$rule_warnings" = "$(json_number "$line" warnings)" ] ||
      fail "$name: warning rules count $rule_warnings, report $report_warnings"
    [ "$report_errors" -gt 0 ] || fail "$name: the example should have errors"
    grep -qE "^  $name +$code +csv +$(json_number "$line" records) +$(json_number "$line" errors) +$(json_number "$line" warnings) +errors$" "$root/console.txt" ||
      fail "$name: no console row with its counts"
    [ -f "$run/stdout.txt" ] && [ -f "$run/stderr.txt" ] || fail "$name: console output not kept"
    [ ! -e "$run/jacscode.csv" ] || fail "$name: copied reference files left in the run directory"
  done
  # A level-9 rule of the contract kit, with its catalogue text.
  grep -q '"rule":612,"field":17,"name":"SALREF","level":9,"count":1,' "$root/r.json" || fail "rule 612 not read as a warning"
  grep -q "^No country given" "$root/console.txt" || fail "no word on the country"
}

# One small return per hint: the file is still run, and the hint is given.
case_hints() {
  local e=$src/examples/contract/47014data.csv
  refs_into "$root/refs"
  make_hint() { mkdir -p "$root/$1"; cat > "$root/$1/$2"; }
  { printf '\357\273\277'; cat "$e"; } | make_hint bom 47014bom.csv
  sed '2s/C0002/C\xc3\xa9/' "$e" | make_hint utf8 47014utf8.csv
  sed '3s/C0003/C\xff/' "$e" | make_hint bytes 47014bytes.csv
  tr ',' ';' < "$e" | make_hint semicolon 47014semicolon.csv
  make_hint wrong-format 47014tabs.csv < "$src/examples/contract/47014data.tab"
  { echo "RECID,INSTID,CAMPID,STAFFID,CONTID"; cat "$e"; } | make_hint header 47014header.csv
  { cat "$e"; echo; } | make_hint empty-lines 47014empty.csv
  { head -3 "$e" | sed 's/$/\r/'; tail -n +4 "$e"; } | make_hint line-ends 47014ends.csv
  sed '1s/0810011234567/8.10011E+12/' "$e" | make_hint scientific 47014sci.csv
  sed '1s/^47014,0001,/47014,1,/' "$e" | make_hint leading-zeros 47014zeros.csv
  sed 's/$/,/' "$e" | make_hint trailing-comma 47014commas.csv
  make_hint file-name 0001_013.csv < "$e"
  iconv -f WINDOWS-1252 -t UTF-16 "$e" | make_hint not-text 47014unicode.csv
  local hints="bom utf8 bytes semicolon wrong-format header empty-lines line-ends scientific leading-zeros trailing-comma
               file-name not-text" dirs=()
  for h in $hints; do dirs+=("$root/$h"); done
  oske_check --refs "$root/refs" "${dirs[@]}" --json "$root/h.json" > "$root/console.txt" 2>&1
  for h in $hints; do
    local line
    line=$(grep -F "\"path\":\"$(json_path "$root/$h/")" "$root/h.json")
    grep -qF "{\"code\":\"$h\"," <<<"$line" || fail "hint $h not given"
    [ "$(json_number "$line" exit_status)" = 0 ] || fail "hint $h: the file was not run as it is"
    grep -q "hint $h: " "$root/console.txt" || fail "hint $h not on the console"
  done
  # The shipped examples give two hints only: a staff identifier one digit
  # short, and each file's name is not the agency's.
  example_return "$root/examples"
  oske_check "$root/examples" --json "$root/e.json" > /dev/null 2>&1
  [ "$(grep -o '"hints":\[[^]]*\]' "$root/e.json" | grep -o '"code":"[a-z-]*","text":"[A-Za-z]* [a-z]* [a-z]* [0-9_]*' | tr '\n' ' ')" = \
    '"code":"leading-zeros","text":"STAFFID on line 7 "code":"file-name","text":"Name the file 0001_013 "code":"file-name","text":"Name the file 0001_014 "code":"file-name","text":"Name the file 0001_015 ' ] ||
    fail "other hints on the shipped examples"
}

# Program from the record code (else the name), format from the lines.
case_detection() {
  refs_into "$root/ret"
  cp "$src/examples/person/47013data.asc" "$root/ret/a.dat"
  cp "$src/examples/contract/47014data.tab" "$root/ret/b.txt"
  cp "$src/examples/grade/47015data.csv" "$root/ret/c"
  { echo "RECID,INSTID,STAFFID"; cat "$src/examples/person/47013data.csv"; } > "$root/ret/d.csv"
  sed 's/^47015,/99999,/' "$src/examples/grade/47015data.csv" > "$root/ret/1001_015.csv"
  echo "minutes of the meeting" > "$root/ret/notes.txt"
  oske_check "$root/ret" --json "$root/d.json" > /dev/null 2>&1
  for expect in a.dat:47013:fixed b.txt:47014:tab c:47015:csv d.csv:47013:csv 1001_015.csv:47015:csv; do
    IFS=: read -r name program format <<<"$expect"
    grep -qF "{\"file\":\"$name\",\"path\":\"$(json_path "$root/ret/$name")\",\"program\":\"$program\",\"format\":\"$format\"," "$root/d.json" ||
      fail "$name not read as $program $format"
  done
  grep -q '"other_files":\["notes.txt"\]' "$root/d.json" || fail "notes.txt not listed as no data file"
  # Run with the right switch, a file gives the same findings in every format.
  for kit in 47013:person:a.dat:asc 47014:contract:b.txt:tab; do
    IFS=: read -r code dir name ext <<<"$kit"
    mkdir -p "$root/$ext" && refs_into "$root/$ext" && cp "$src/examples/$dir/${code}data.csv" "$root/$ext/"
    oske_check "$root/$ext" --json "$root/$ext.json" > /dev/null 2>&1
    local fixed csv
    fixed=$(file_line "$root/d.json" "$name" | grep -o '"errors":[0-9]*,"warnings":[0-9]*')
    csv=$(file_line "$root/$ext.json" "${code}data.csv" | grep -o '"errors":[0-9]*,"warnings":[0-9]*')
    [ -n "$csv" ] && [ "$fixed" = "$csv" ] || fail "$name ($ext) gives $fixed, its comma-separated twin $csv"
  done
}

# A consistent return, then one fault at a time; each gives its note alone.
case_notes() {
  local base=$root/base
  refs_into "$base"
  generate person 4 | sed -E 's/^(47013),[^,]*,/\1,0001,/' > "$base/p.csv"
  generate contract 4 | sed -E 's/^(47014),[^,]*,/\1,0001,/' |
    awk -F, -v OFS=, 'NR==FNR{id[FNR]=$3;next}{$4=id[FNR]; print}' "$base/p.csv" - > "$base/c.csv"
  generate grade 3 | sed -E 's/^(47015),[^,]*,/\1,0001,/' > "$base/g.csv"
  for n in duplicate-person duplicate-contract contract-without-person institution-mismatch; do cp -R "$base" "$root/$n"; done
  head -1 "$base/p.csv" >> "$root/duplicate-person/p.csv"
  head -1 "$base/c.csv" >> "$root/duplicate-contract/c.csv"
  sed -i 2d "$root/contract-without-person/p.csv"
  sed -i -E '2s/^(47015),0001,/\1,0002,/' "$root/institution-mismatch/g.csv"
  oske_check "$base" "$root/duplicate-person" "$root/duplicate-contract" "$root/contract-without-person" \
    "$root/institution-mismatch" --json "$root/n.json" > "$root/console.txt" 2>&1
  local found
  found=$(awk '/^\{"directory":/{split($0,a,"\""); dir=a[4]} /^\{"code":/{split($0,b,"\""); print dir, b[4]}' "$root/n.json")
  local expected n
  for n in duplicate-person duplicate-contract contract-without-person institution-mismatch; do
    expected+="${expected:+$'\n'}$(json_path "$root/$n") $n"
  done
  [ "$found" = "$expected" ] || fail "notes: got
$found"
  grep -q '"code":"duplicate-person",.*"file":"p.csv","lines":\[1,5\]' "$root/n.json" || fail "duplicate person lines"
  grep -q "not coding rules" "$root/console.txt" || fail "notes not labelled as the checker's own"
}

case_missing_reference() {
  example_return "$root/ret"
  refs_into "$root/refs"
  rm "$root/refs/47014va.csv"
  oske_check --refs "$root/refs" "$root/ret" --json "$root/m.json" > "$root/console.txt" 2>&1
  expect_status 2 $? "a missing reference file"
  grep -qF "not checked: reference file 47014va.csv missing from $(shown_path "$root/refs")" "$root/console.txt" ||
    fail "the missing file is not named"
  [ "$(json_number "$(file_line "$root/m.json" 47013data.csv)" errors)" -gt 0 ] || fail "the other files were not checked"
  oske_check --refs "$root/nowhere" "$root/ret" > /dev/null 2>&1
  expect_status 2 $? "--refs naming no directory"
}

# A run that stops with an internal error: its file is not checked and the
# reason is said, and the other files of its return are checked as they are
# alone: a run in the checker's process harms no other.
case_run_fails() {
  [ -n "$windows" ] && { echo "passed: run-fails (not on Windows)"; exit 0; }
  refs_into "$root/alone"
  cp "$src/examples/contract/47014data.csv" "$root/alone/"
  oske_check "$root/alone" --json "$root/alone.json" > /dev/null 2>&1
  cp -R "$root/alone" "$root/ret"
  local name
  name=$(long_name 47013data .csv)
  cp "$src/examples/person/47013data.csv" "$root/ret/$name"
  oske_check "$root/ret" --json "$root/f.json" > "$root/console.txt" 2>&1
  expect_status 2 $? "a run that stops"
  grep -qF "not checked: 47013 stopped with exit status 255: Data file name too long (at most 254 characters): $name" \
    "$root/console.txt" || fail "the stop is not said: $(cat "$root/console.txt")"
  local alone with field
  for field in records errors warnings; do
    alone=$(json_number "$(file_line "$root/alone.json" 47014data.csv)" "$field")
    with=$(json_number "$(file_line "$root/f.json" 47014data.csv)" "$field")
    [ -n "$alone" ] && [ "$alone" = "$with" ] || fail "the other file's $field: $with, alone $alone"
  done
}

case_exit_status() {
  ready_return "$root/clean"
  example_return "$root/faulty"
  cp -R "$root/clean" "$root/stop" && echo >> "$root/stop/0001_014.csv" && generate contract 2 2 >> "$root/stop/0001_014.csv"
  mkdir "$root/nothing" && echo "no records here" > "$root/nothing/readme.txt"
  local row
  while IFS='|' read -r expected what args; do
    [ -n "$expected" ] || continue
    eval "set -- $args"
    oske_check "$@" > "$root/out.txt" 2>&1
    expect_status "$expected" $? "$what"
  done <<CASES
0|a return without errors|--country england "$root/clean"
1|a return without errors, but no country|"$root/clean"
0|the help text|--help
1|a return with errors|--country england "$root/faulty"
1|a clean and a faulty return|--country england "$root/clean" "$root/faulty"
1|a structure stop|--country england "$root/stop"
2|a return without data files|"$root/nothing"
2|a return that is not there|"$root/none"
2|no return|
2|an unknown option|--verbose "$root/clean"
2|an unknown country|--country france "$root/clean"
2|both reports on standard output|--json - --html - "$root/clean"
CASES
  oske_check "$root/stop" --json "$root/s.json" > /dev/null 2>&1
  row=$(file_line "$root/s.json" 0001_014.csv)
  grep -q '"records":null,"errors":null,"warnings":null,"exit_status":0,"structure_error":"Zero length line(ln= 00000031) in Data File.","status":"structure stop"' <<<"$row" ||
    fail "structure stop: $row"
  grep -q '"text":"Line 31 is empty;' <<<"$row" || fail "the empty line has no hint"
}

# Names with blanks and quotes reach the programs whole; reports go where asked.
case_names_and_outputs() {
  # Windows names cannot hold double quotes.
  local dir_name="a \"quoted\" return's dir"
  [ -n "$windows" ] && dir_name="a return's dir"
  local odd="$root/$dir_name"
  example_return "$odd"
  mv "$odd/47014data.csv" "$odd/47014 data (1).csv"
  (cd "$root" && oske_check --country wales "$odd" --html "page one.html" --json - > "$root/stdout.json" 2> "$root/console.txt")
  expect_status 1 $? "odd names"
  head -c 37 "$root/stdout.json" | grep -q '^{"generator":"oske-check","summary":{' || fail "JSON not on the standard output"
  grep -q "^  47014 data (1).csv  *47014  *csv  *10  *17  *2  *errors$" "$root/console.txt" || fail "the odd file was not run"
  # The program runs in the file's own run folder, on the file under its bare name.
  local runs
  runs=$(run_dir "$root/page one-runs" "$dir_name" "47014 data (1).csv")
  [ "$(inf_value "$runs/47014.INF" Arg001)" = "47014 data (1).csv" ] || fail "the data file name did not arrive whole"
  grep -q "^Arg00[0-9]=-g3.\?$" "$runs/47014.INF" || fail "--country wales did not give -g3"
  grep -qF "Page written to $(shown_path "$root/page one.html")" "$root/console.txt" || fail "the page's place not said"
  grep -q '<td class="num errors">17</td>' "$root/page one.html" || fail "the page lacks the file's errors"
  ! grep -qE '<script|<link|https?://[a-z]' "$root/page one.html" || fail "the page reaches out"
  grep -qF "\"directory\":\"$(json_path "$odd")\"" "$root/stdout.json" || fail "the JSON string is not escaped"
}

"case_${case_name//-/_}"
[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
