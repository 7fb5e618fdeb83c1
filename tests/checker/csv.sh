#!/usr/bin/env bash
# End-to-end case of the checker's spreadsheet: csv.sh <build dir> <source dir> csv.
# The examples' return (one value made to look like a formula) and a generated
# return with many faults are checked with --json and --csv; the CSV is read
# back as a spreadsheet reads it and held to the runs' own files (a row for
# every failure in each error report, as many as the INF file counts, each
# with its record's STAFFID and CONTID) and to the JSON (hints, notes, reasons, counts
# per rule). Then the outputs --csv must refuse.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v python3 > /dev/null || { echo "FAIL: this case reads the CSV with python3"; exit 1; }

# agree CSV JSON RETURN-FOLDER RUNS-FOLDER: every way the CSV disagrees with
# the JSON, the runs' files and the data files, one a line.
csv_py='
import csv, io, json, os, re, sys
sheet, report, returns_dir, runs = sys.argv[1:5]
problems = []
say = problems.append
raw = open(sheet, "rb").read()
if not raw.startswith(b"\xef\xbb\xbf"):
    say("no byte-order mark")
if b"\n" in raw.replace(b"\r\n", b"") or b"\r" in raw.replace(b"\r\n", b""):
    say("a line end that is not CR LF")
with open(sheet, encoding="utf-8-sig", newline="") as f:
    rows = list(csv.reader(f))
HEADER = ["return", "file", "line", "STAFFID", "CONTID", "field", "value", "rule", "level", "text"]
if rows[:1] != [HEADER]:
    say("header %r" % rows[:1])
rows = [dict(zip(HEADER, r)) for r in rows[1:] if len(r) == len(HEADER) or say("a row of %d cells: %r" % (len(r), r))]
for r in rows:
    for k, v in r.items():
        if v[:1] in ("=", "+", "-", "@", "\t", "\r"):
            say("%s %r would be read as a formula" % (k, v))
with open(report, encoding="utf-8") as f:
    d = json.load(f)
KEY = {"47013": 3, "47014": 4}  # the STAFFID field of the records that have one
CONT = {"47014": 5}              # ... and the CONTID field
formulas = 0
for ret in d["returns"]:
    mine = [r for r in rows if r["return"] == ret["directory"]]
    name = re.split(r"[\\/]", ret["directory"].rstrip("\\/"))[-1]
    for f in ret["files"]:
        here = [r for r in mine if r["file"] == f["file"]]
        failures = [r for r in here if r["level"] in ("error", "warning")]
        hints = [(r["text"], r["line"]) for r in here if r["level"] == "hint"]
        want = [(h["text"], str(h["line"] or "")) for h in f["hints"]]
        if hints != want:
            say("%s: hint rows %r, the JSON %r" % (f["file"], hints, want))
        folders = [e for e in os.listdir(runs) if e.startswith("oske-check-")]
        inf = open(os.path.join(runs, folders[0], name, f["file"], f["program"] + ".INF"), encoding="latin-1").read()
        count = lambda key: int(re.search(r"(?mi)^%s=(\d+)" % key, inf).group(1))
        errors, warnings = count("NumberOfErrors"), count("NumberOfWarnings")
        got = (sum(r["level"] == "error" for r in failures), sum(r["level"] == "warning" for r in failures))
        if got != (errors, warnings):
            say("%s: %d error and %d warning rows, the INF file %d and %d" % ((f["file"],) + got + (errors, warnings)))
        for rule in f["rules"]:
            of = [r for r in failures if r["rule"] == str(rule["rule"])]
            if len(of) != rule["count"] or any(r["field"] != rule["name"] or r["text"] != rule["text"] or
                                               r["level"] != ("error" if rule["level"] >= 10 else "warning")
                                               for r in of):
                say("%s: rule %d has %d rows, the JSON counts %d: %r" % (f["file"], rule["rule"], len(of),
                                                                      rule["count"], of[:1]))
        # Each failure names its record: the line, its STAFFID and CONTID and the value
        # of the field that failed, as the data file holds them.
        with open(os.path.join(returns_dir, name, f["file"]), encoding="cp1252", newline="") as g:
            lines = [l.rstrip("\r\n") for l in g]
        fields = {rule["name"]: rule["field"] for rule in f["rules"]}
        for r in failures:
            record = lines[int(r["line"]) - 1].split(",") if r["line"].isdigit() else []
            staffid = record[KEY[f["program"]] - 1] if f["program"] in KEY and record else ""
            contid = record[CONT[f["program"]] - 1] if f["program"] in CONT and record else ""
            value = record[fields[r["field"]] - 1] if fields.get(r["field"], 0) <= len(record) else None
            if r["value"].startswith("\x27") and value and value[0] in "=+-@":
                formulas += 1
                value = "\x27" + value
            if r["STAFFID"] != staffid or r["CONTID"] != contid or (value is not None and r["value"] != value):
                say("%s: row %r, the record %r" % (f["file"], r, record))
    notes = [(r["text"], r["file"]) for r in mine if r["level"] == "note"]
    if notes != [(n["text"], n.get("file", "")) for n in ret["notes"]]:
        say("note rows %r, the JSON %r" % (notes, ret["notes"]))
    reasons = [(r["level"], r["text"], r["file"]) for r in mine if r["rule"] == "" and r["level"] not in ("hint", "note")]
    if reasons != [(x["verdict"], x["text"], x.get("file", "")) for x in ret["reasons"]]:
        say("reason rows %r, the JSON %r" % (reasons, ret["reasons"]))
    if not ret["reasons"] or not ret["notes"]:
        say("%s: the fixture should have reasons and notes" % name)
print(len(rows), formulas)
for p in problems:
    print(p, file=sys.stderr)
'

case_csv() {
  local status
  mkdir -p "$root/returns"
  example_return "$root/returns/examples"
  # Values a spreadsheet would take for formulas: a CONFTE and a SALREF that fail their rules.
  sed -i -e '3s/,99\.5,/,=99.5,/' -e '4s/,0400000,/,-400000,/' "$root/returns/examples/47014data.csv"
  refs_into "$root/returns/generated"
  local g=$build/generate_records
  if [ -n "$windows" ]; then
    "${launch[@]}" "$g.exe" generate_records --kit contract --format csv --records 2000 --faults 20 2> /dev/null |
      tr -d '\r' > "$root/returns/generated/47014data.csv"
  else
    "$g" --kit contract --format csv --records 2000 --faults 20 > "$root/returns/generated/47014data.csv" 2> /dev/null
  fi
  local label
  for label in examples generated; do
    status=0
    oske_check "$root/returns/$label" --json "$root/$label.json" --csv "$root/$label.csv" --out "$root/runs-$label" \
      > "$root/$label.txt" 2>&1 || status=$?
    expect_status 1 "$status" "$label"
    grep -qF "CSV written to $(shown_path "$root/$label.csv")" "$root/$label.txt" || fail "$label: no word that the CSV was written"
    [ -s "$root/$label.csv" ] || { fail "$label: no CSV"; continue; }
    local said
    said=$(python3 -c "$csv_py" "$root/$label.csv" "$root/$label.json" "$root/returns" "$root/runs-$label" 2> "$root/$label.disagree")
    local line
    while IFS= read -r line; do fail "$label: $line"; done < "$root/$label.disagree"
    read -r rows formulas <<<"$said"
    case $label in
      examples) [ "${formulas:-0}" = 2 ] || fail "examples: $formulas values kept from being formulas, expected 2" ;;
      # Far more failures than the JSON keeps per rule.
      generated) [ "${rows:-0}" -gt 200 ] || fail "generated: only $rows rows" ;;
    esac
  done

  # Outputs that --csv must refuse, and a CSV that cannot be written.
  local what name args
  cp "$root/returns/examples/47014data.csv" "$root/kept.csv"
  while IFS='|' read -r what name args; do
    [ -n "$what" ] || continue
    status=0
    (cd "$root" && eval "oske_check returns/examples $args") > "$root/out.txt" 2> "$root/err.txt" || status=$?
    expect_status 2 "$status" "$what"
    grep -q "^oske-check: .*$name" "$root/err.txt" || fail "$what: not named: $(cat "$root/err.txt")"
    ! grep -q "written to" "$root/out.txt" "$root/err.txt" || fail "$what: an output was written"
  done <<'CASES'
the data file as --csv|--csv returns/examples/47014data.csv is refused|--csv returns/examples/47014data.csv
the file of --json|--json and --csv both name|--json same.out --csv same.out
the standard output|--csv needs a file|--csv -
a folder that is not there|cannot write nowhere/r.csv: |--csv nowhere/r.csv
CASES
  cmp -s "$root/kept.csv" "$root/returns/examples/47014data.csv" || fail "the data file changed"
  [ ! -e "$root/same.out" ] || fail "an output was made beside the clash"
}

"case_${case_name//-/_}"
[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
