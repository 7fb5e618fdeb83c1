#!/usr/bin/env bash
# Every hint's advice, followed to the letter: advice.sh <build dir> <source dir> advice.
# Each hint gets a return of one file, made from a shipped example with the
# hint's fault. The checker is run on all of them; the hint is read from the
# JSON and what it says is done to the file with a few lines of shell, using
# the names, characters, lines and widths that the hint itself gives. A second
# run must give that hint no more, and a file that the advice restores must be
# checked as the unbroken example is (the same records, errors and warnings).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
export PYTHONIOENCODING=utf-8

contract=$src/examples/contract/47014data.csv
grade=$src/examples/grade/47015data.csv

# What the JSON says of the one data file of a return (named by its folder):
# json_file <json> <return> <expression of f, the file's object>.
json_file() {
  python3 - "$@" <<'EOF'
import json, re, sys
report, name, expression = sys.argv[1:4]
with open(report, encoding="utf-8") as f:
    d = json.load(f)
for r in d["returns"]:
    if re.split(r"[\\/]", r["directory"].rstrip("\\/"))[-1] == name:
        for f in r["files"]:
            print(eval(expression))
EOF
}
hint_text() { json_file "$1" "$2" "'\n'.join(h['text'] for h in f['hints'] if h['code'] == '$3')"; }
counts() { json_file "$1" "$2" "'%s %s %s' % (f['records'], f['errors'], f['warnings'])"; }
hint_codes() { json_file "$1" "$2" "' '.join(h['code'] for h in f['hints'])"; }
# A part of a hint's text: hint_part <text> <Python regular expression with one group>.
hint_part() {
  python3 -c 'import re, sys; m = re.search(sys.argv[2], sys.argv[1], re.S); print(m.group(1) if m else "")' "$1" "$2"
}

# The cases: hint | return | file | how it is made (no pipe) | clean twin.
# A fix is a function fix_<return> run in the return's folder with the hint's text in $text.
cases=$(cat <<'CASES'
bom|bom|47014data.csv|{ printf '\357\273\277'; cat "$contract"; }|contract.csv
utf8|utf8|47015data.csv|sed '1s/Lecturer/L\xc3\xa9cturer/; 2s/Professor/Profe\xc3\x9for/' "$grade"|grade.csv
bytes|bytes|47015data.csv|sed '4s/Technician/T\xe9chnician/' "$grade"|grade.csv
bytes|control-byte|47014data.csv|sed '3s/C0003/C00\x0103/' "$contract"|contract.csv
semicolon|semicolon|47014data.csv|tr ',' ';' < "$contract"|contract.csv
wrong-format|wrong-format|47014tabs.csv|cat "$src/examples/contract/47014data.tab"|contract.tab
header|header|47014data.csv|{ echo "RECID,INSTID,CAMPID,STAFFID,CONTID"; cat "$contract"; }|contract.csv
empty-lines|empty-lines|47014data.csv|{ sed 4q "$contract"; echo; sed 1,4d "$contract"; echo; }|contract.csv
line-ends|line-ends|47014data.csv|sed '1,3s/$/\r/' "$contract"|contract.csv
scientific|scientific|47014data.csv|sed '1s/0810011234567/8.10011E+12/; 3s/0810011234560/8.10011E+12/' "$contract"|contract.csv
leading-zeros|leading-zeros|47014data.csv|sed '1s/^47014,0001,/47014,1,/; 3s/^47014,0001,A,0810011234560/47014,0001,A,810011234560/' "$contract"|contract.csv
trailing-comma|trailing-comma|47014data.csv|sed 's/$/,/' "$contract"|contract.csv
file-name|file-name|47014data.csv|cat "$contract"|contract.csv
file-name|other-institution|0002_013.csv|cat "$contract"|contract.csv
not-text|workbook|47014data.xlsx|make_workbook|contract.csv
not-text|utf16|47014data.csv|iconv -f WINDOWS-1252 -t UTF-16 "$contract"|contract.csv
CASES
)

# A workbook's first entries, as a spreadsheet saves them.
make_workbook() {
  python3 - <<'EOF'
import io, sys, zipfile
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", "<Types/>")
    z.writestr("_rels/.rels", "<Relationships/>")
    z.writestr("xl/workbook.xml", "<workbook/>")
sys.stdout.buffer.write(out.getvalue())
EOF
}

# What each hint says to do, done as it says it.
fix_bom() { # "remove the three bytes EF BB BF at its start"
  [[ $text == *"remove the three bytes EF BB BF at its start"* ]] || return 1
  tail -c +4 47014data.csv > f.tmp && mv f.tmp 47014data.csv
}
replace_as_told() { # the file; $text says "Replace X with Y, ..." or "Replace X (0xNN, line N) with Y"
  local pairs
  pairs=$(python3 -c '
import re, sys
steps = re.search(r"Replace (.*?)(?:;|\.$|\. )", sys.argv[1]).group(1)
for m in re.finditer(r"(\S+)(?: \(0x([0-9A-F]{2}), line \d+\))? with (\S+?)(?=, | and |$)", steps):
    print((m.group(2) and "\\x" + m.group(2) or m.group(1)) + "\t" + m.group(3))
' "$text") || return 1
  [ -n "$pairs" ] || return 1
  local from to
  while IFS=$'\t' read -r from to; do
    sed -i "s/$from/$to/g" "$1"
  done <<<"$pairs"
}
fix_utf8() { replace_as_told 47015data.csv; }
fix_bytes() { replace_as_told 47015data.csv; }
fix_control_byte() { # "remove the byte 0x01 (line 3)"
  local byte line
  byte=$(hint_part "$text" '(?i:remove) the byte 0x([0-9A-F]{2}) \(line \d+\)')
  line=$(hint_part "$text" '(?i:remove) the byte 0x[0-9A-F]{2} \(line (\d+)\)')
  [ -n "$byte" ] && [ -n "$line" ] || return 1
  sed -i "${line}s/\\x$byte//g" 47014data.csv
}
fix_semicolon() { # "replace each semicolon between fields with a comma"
  [[ $text == *"replace each semicolon between fields with a comma"* ]] || return 1
  sed -i 's/;/,/g' 47014data.csv
}
move_as_told() { # the file; $text says "Name the file X, ..."
  local name
  name=$(hint_part "$text" 'Name the file (\S+), the name the agency expects')
  [ -n "$name" ] || return 1
  mv "$1" "$name"
}
fix_wrong_format() { move_as_told 47014tabs.csv; }
fix_header() { # "Delete line 1."
  [[ $text == *"Delete line 1."* ]] || return 1
  sed -i 1d 47014data.csv
}
fix_empty_lines() { # "Lines 5, 12 are empty; ... Delete them all"
  local lines
  lines=$(hint_part "$text" '^Lines? ([0-9, ]+) (?:is|are) empty')
  [ -n "$lines" ] && [[ $text == *"Delete them all"* ]] || return 1
  sed -i "$(tr -d ' ' <<<"$lines" | sed 's/,/d;/g; s/$/d/')" 47014data.csv
}
fix_line_ends() { # "convert its line ends all to CR LF"
  [[ $text == *"convert its line ends all to CR LF"* ]] || return 1
  sed -i 's/\r*$/\r/' 47014data.csv
}
fix_scientific() { # "Format the STAFFID column as text and enter the codes again in full from the original records."
  local column lines
  column=$(hint_part "$text" 'Format the (\S+) column as text and enter the codes again in full from the original records')
  lines=$(hint_part "$text" 'on lines? ([0-9, ]+)\)')
  [ "$column" = STAFFID ] && [ -n "$lines" ] || return 1
  # The fourth field of each line named, as the original records have it.
  awk -F, -v OFS=, -v lines="$(tr -d ' ' <<<"$lines")" '
    BEGIN { n = split(lines, l, ","); for (i = 1; i <= n; i++) named[l[i]] = 1 }
    NR == FNR { original[FNR] = $4; next }
    FNR in named { $4 = original[FNR] }
    { print }' "$contract" 47014data.csv > f.tmp && mv f.tmp 47014data.csv
}
fix_leading_zeros() { # "to 4 digits for INSTID and 13 digits for STAFFID"
  local instid staffid
  instid=$(hint_part "$text" 'to (?:.* )?(\d+) digits for INSTID')
  staffid=$(hint_part "$text" '(\d+) digits for STAFFID')
  [ -n "$instid" ] && [ -n "$staffid" ] || return 1
  awk -F, -v OFS=, -v i="$instid" -v s="$staffid" '
    function pad(v, w) { while (v ~ /^[0-9]+$/ && length(v) < w) v = "0" v; return v }
    { $2 = pad($2, i); $4 = pad($4, s); print }' 47014data.csv > f.tmp && mv f.tmp 47014data.csv
}
fix_trailing_comma() { # "Remove the comma at the end of each line"
  [[ $text == *"Remove the comma at the end of each line"* ]] || return 1
  sed -i 's/,$//' 47014data.csv
}
fix_file_name() { move_as_told 47014data.csv; }
fix_other_institution() { move_as_told 0002_013.csv; }
fix_workbook() { # "Open it in Excel and save it as CSV (comma delimited) (*.csv), then take the workbook out of the return's folder."
  [[ $text == *"save it as CSV (comma delimited) (*.csv), then take the workbook out of the return's folder."* ]] || return 1
  cp "$contract" 47014data.csv && rm 47014data.xlsx
}
fix_utf16() { # "Save it again as CSV (comma delimited), not as Unicode text"
  [[ $text == *"Save it again as CSV (comma delimited), not as Unicode text"* ]] || return 1
  iconv -f UTF-16 -t WINDOWS-1252 47014data.csv > f.tmp && mv f.tmp 47014data.csv
}

refs_into "$root/refs"
# The clean twins, each in a return of its own.
mkdir -p "$root/clean/contract.csv" "$root/clean/contract.tab" "$root/clean/grade.csv"
cp "$contract" "$root/clean/contract.csv/"
cp "$src/examples/contract/47014data.tab" "$root/clean/contract.tab/"
cp "$grade" "$root/clean/grade.csv/"
oske_check --refs "$root/refs" "$root/clean/"* --json "$root/clean.json" > /dev/null 2>&1

dirs=()
while IFS='|' read -r code dir file make twin; do
  mkdir -p "$root/returns/$dir"
  eval "$make" > "$root/returns/$dir/$file" || fail "$dir: the fixture could not be made"
  dirs+=("$root/returns/$dir")
done <<<"$cases"
oske_check --refs "$root/refs" "${dirs[@]}" --json "$root/before.json" > "$root/before.txt" 2>&1

while IFS='|' read -r code dir file make twin; do
  text=$(hint_text "$root/before.json" "$dir" "$code")
  if [ -z "$text" ]; then
    fail "$dir: hint $code not given (hints: $(hint_codes "$root/before.json" "$dir"))"
    continue
  fi
  (cd "$root/returns/$dir" && "fix_${dir//-/_}") || fail "$dir: the advice could not be followed as written: $text"
done <<<"$cases"

oske_check --refs "$root/refs" "${dirs[@]}" --json "$root/after.json" > "$root/after.txt" 2>&1
while IFS='|' read -r code dir file make twin; do
  left=$(hint_text "$root/after.json" "$dir" "$code")
  [ -z "$left" ] || fail "$dir: hint $code still given once its advice was followed: $left"
  # Following one hint brings up no other, but the name the agency expects
  # for the example itself.
  others=$(hint_codes "$root/after.json" "$dir" | tr ' ' '\n' | grep -vx -e file-name -e '' | tr '\n' ' ')
  [ -z "$others" ] || fail "$dir: once mended it gives the hints $others"
  # Each fix here gives back the example; it is checked as the example is.
  got=$(counts "$root/after.json" "$dir")
  expected=$(counts "$root/clean.json" "$twin")
  [ -n "$expected" ] && [ "$got" = "$expected" ] ||
    fail "$dir: once mended it gives records, errors, warnings $got; the unbroken example $expected"
done <<<"$cases"

[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
