#!/usr/bin/env bash
# End-to-end cases of the return checker's verdicts: verdicts.sh <build dir> <source dir> <case>.
# Each case makes small returns from generated records (or the examples), runs
# oske-check on them with a JSON, a page and the console kept, holds the three
# to each other (every verdict, reason and count, and the exit status), and
# then to what the case expects.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v python3 > /dev/null || { echo "FAIL: these cases read the JSON and the page with python3"; exit 1; }

# agree JSON CONSOLE PAGE STATUS: one line a return, "<verdict> <reason code>...",
# and on the standard error stream every way the three outputs and the exit
# status disagree, one a line.
# query JSON EXPRESSION: the expression's value, with d the JSON and ret(i) a return.
# cause JSON CONSOLE FILE HINT RECORDS: how a file whose own fault is HINT is
# told (the cause before its consequences), each failure one a line.
verdicts_py='
import html.parser, json, re, sys
KINDS = ["ready", "ready-with-warnings", "not-ready", "not-checked"]
WORDS = {"ready": "ready", "ready-with-warnings": "ready with warnings", "not-ready": "not ready",
         "not-checked": "not checked"}
NOTES = ["duplicate-person", "duplicate-contract", "contract-without-person", "institution-mismatch"]
# What each reason makes of a return, and where it stands among the others:
# what kept a file from being checked, the country, the files that are not
# what they should be, the stops, the notes, the errors and last the warnings.
GROUPS = [(["not-checked"], "not-checked"), (["no-country"], "not-ready"),
          (["not-text", "missing-file", "two-files", "empty-file"], "not-ready"),
          (["structure-stop"], "not-ready"), (NOTES, "not-ready"), (["errors"], "not-ready"),
          (["warnings"], "ready-with-warnings")]
RANK = {code: rank for rank, (codes, _) in enumerate(GROUPS) for code in codes}
VERDICT = {code: verdict for codes, verdict in GROUPS for code in codes}
problems = []
def say(text):
    problems.append(text)

class Node:
    def __init__(self, tag, attrs):
        self.tag, self.attrs, self.children = tag, dict(attrs), []
    def elements(self):
        return [c for c in self.children if isinstance(c, Node)]
    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)
    def walk(self):
        yield self
        for c in self.elements():
            yield from c.walk()
    def classes(self):
        return (self.attrs.get("class") or "").split()

class Tree(html.parser.HTMLParser):
    VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
    def __init__(self):
        super().__init__()
        self.root = Node("#root", [])
        self.stack = [self.root]
    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs)
        self.stack[-1].children.append(node)
        if tag not in self.VOID:
            self.stack.append(node)
    def handle_startendtag(self, tag, attrs):
        self.stack[-1].children.append(Node(tag, attrs))
    def handle_endtag(self, tag):
        for i in range(len(self.stack) - 1, 0, -1):
            if self.stack[i].tag == tag:
                del self.stack[i:]
                return
    def handle_data(self, data):
        self.stack[-1].children.append(data)

def page_tree(path):
    tree = Tree()
    with open(path, encoding="utf-8") as f:
        tree.feed(f.read())
    return tree.root
def squeeze(text):
    return " ".join(text.split())
# A text as the console shows it (control characters escaped) and as the page
# does (a replacement mark in their place).
def on_console(text):
    named = {"\n": "\\n", "\r": "\\r", "\t": "\\t"}
    return "".join(named.get(c) or ("\\x%02x" % ord(c) if ord(c) < 0x20 or ord(c) == 0x7F else
                                    "\\u%04x" % ord(c) if 0x80 <= ord(c) <= 0x9F else c) for c in text)
def on_page(text):
    return "".join("\ufffd" if (ord(c) < 0x20 and c not in "\n\t") or 0x7F <= ord(c) <= 0x9F else c for c in text)
def summary_words(counts, n):
    parts = ["%d %s" % (counts[k], WORDS[k]) for k in KINDS if counts[k]]
    return "%d %s: %s" % (n, "return" if n == 1 else "returns", ", ".join(parts))

def check_json(d, status):
    returns = d.get("returns", [])
    counts = {k: sum(r.get("verdict") == k for r in returns) for k in KINDS}
    want = dict(returns=len(returns), **counts)
    if d.get("summary") != want:
        say("JSON summary %s, its returns make %s" % (json.dumps(d.get("summary")), json.dumps(want)))
    if list(d)[:3] != ["generator", "summary", "returns"]:
        say("JSON top level %s" % list(d))
    for i, r in enumerate(returns, 1):
        files = {f["file"]: f for f in r.get("files", [])}
        reasons = r.get("reasons")
        if r.get("verdict") not in KINDS or not isinstance(reasons, list):
            say("return %d: verdict %r, reasons %r" % (i, r.get("verdict"), reasons))
            continue
        worst = max([KINDS.index(x.get("verdict", "ready")) for x in reasons if x.get("verdict") in KINDS], default=0)
        if r["verdict"] != KINDS[worst]:
            say("return %d: verdict %s, its worst reason %s" % (i, r["verdict"], KINDS[worst]))
        last = -1
        for x in reasons:
            code = x.get("code")
            if not x.get("text") or x.get("verdict") not in KINDS:
                say("return %d: reason %s" % (i, json.dumps(x)))
            if code in VERDICT and x.get("verdict") != VERDICT[code]:
                say("return %d: reason %s makes %s, expected %s" % (i, code, x.get("verdict"), VERDICT[code]))
            if code in RANK:
                if RANK[code] < last:
                    say("return %d: reason %s after a reason to mend later" % (i, code))
                last = max(last, RANK[code])
            if "file" in x and x["file"] not in files:
                say("return %d: reason %s names %r, no data file of the return" % (i, code, x["file"]))
            if "count" in x and (not isinstance(x["count"], int) or x["count"] < 0):
                say("return %d: reason %s counts %r" % (i, code, x["count"]))
        # Each counted reason is its file'"'"'s own count, and no file'"'"'s finding goes
        # untold; a warning without a count is a hint'"'"'s.
        for name, f in files.items():
            for code, key in (("errors", "errors"), ("warnings", "warnings")):
                told = [x for x in reasons if x.get("code") == code and x.get("file") == name and
                        (code == "errors" or "count" in x)]
                if (f.get(key) or 0) > 0 and [x.get("count") for x in told] != [f[key]]:
                    say("return %d: %s has %s %s, its reasons %s" % (i, name, f[key], key, json.dumps(told)))
                if not f.get(key) and told:
                    say("return %d: %s has no %s, yet the reason %s" % (i, name, key, json.dumps(told)))
            for code, status_text in (("structure-stop", "structure stop"), ("not-checked", "not checked")):
                if f.get("status") == status_text and not any(x.get("code") == code and x.get("file") == name
                                                              for x in reasons):
                    say("return %d: %s is a %s, with no reason %s" % (i, name, status_text, code))
            for rule in f.get("rules", []):
                if "cause" in rule and (rule["cause"] != "header" or
                                        not any(h.get("code") == "header" for h in f.get("hints", []))):
                    say("return %d: %s rule %s has cause %r" % (i, name, rule.get("rule"), rule["cause"]))
    worst = max([KINDS.index(r["verdict"]) for r in returns if r.get("verdict") in KINDS], default=0)
    want_status = {3: 2, 2: 1}.get(worst, 0)
    if status != want_status:
        say("exit status %d, the verdicts make %d" % (status, want_status))
    return returns, counts

def check_console(path, returns, counts):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    starts = [n for n, line in enumerate(lines) if line.startswith("Return ")] + [len(lines)]
    if len(starts) - 1 != len(returns):
        say("console: %d returns, the JSON %d" % (len(starts) - 1, len(returns)))
        return
    for i, r in enumerate(returns):
        block = lines[starts[i]:starts[i + 1]]
        at = [n for n, line in enumerate(block) if line.startswith("  Verdict: ")]
        if len(at) != 1 or block[at[0]] != "  Verdict: " + r["verdict"]:
            say("console return %d: verdict lines %s, the JSON %s" % (i + 1, [block[n] for n in at], r["verdict"]))
            continue
        told = block[at[0] + 1:at[0] + 1 + len(r["reasons"])]
        want = ["    %s: %s" % (x["code"], on_console(x["text"])) for x in r["reasons"]]
        if told != want:
            say("console return %d: reasons %s, the JSON %s" % (i + 1, told, want))
        after = block[at[0] + 1 + len(r["reasons"]):][:1]
        if after and re.match(r"    [a-z-]+: ", after[0]):
            say("console return %d: a reason the JSON lacks: %s" % (i + 1, after[0]))
    line = summary_words(counts, len(returns))
    if line not in lines:
        say("console: no line %r" % line)

def check_page(path, returns, counts):
    root = page_tree(path)
    sections = [n for n in root.walk() if n.tag == "section" and "return" in n.classes()]
    if len(sections) != len(returns):
        say("page: %d return sections, the JSON %d returns" % (len(sections), len(returns)))
        return
    everything = list(root.walk())
    summary = [n for n in everything if n.tag == "p" and "summary" in n.classes()]
    if len(summary) != 1 or everything.index(summary[0]) > everything.index(sections[0]):
        say("page: %d run summaries, before the first return: %s" % (len(summary), bool(summary)))
    else:
        text = squeeze(summary[0].text())
        n = len(returns)
        for part in ["%d %s" % (n, "return" if n == 1 else "returns")] + [
                "%d %s" % (counts[k], WORDS[k]) for k in KINDS if counts[k]]:
            if not re.search(r"(^|\D)" + re.escape(part) + r"($|[^\w ]|$| [^rw])", text):
                say("page summary %r does not say %r" % (text, part))
    for i, (section, r) in enumerate(zip(sections, returns), 1):
        children = [c for c in section.elements() if c.tag not in ("h1", "h2", "h3")]
        first = children[0] if children else None
        if first is None or first.tag != "section" or "verdict" not in first.classes():
            say("page return %d: starts with %s" % (i, first and (first.tag, first.attrs)))
            continue
        if first.attrs.get("data-verdict") != r["verdict"]:
            say("page return %d: verdict %s, the JSON %s" % (i, first.attrs.get("data-verdict"), r["verdict"]))
        items = [n for n in first.walk() if n.tag == "li" and "data-reason" in n.attrs]
        if [n.attrs["data-reason"] for n in items] != [x["code"] for x in r["reasons"]]:
            say("page return %d: reasons %s, the JSON %s" % (i, [n.attrs["data-reason"] for n in items],
                                                            [x["code"] for x in r["reasons"]]))
            continue
        for n, x in zip(items, r["reasons"]):
            if squeeze(on_page(x["text"])) not in squeeze(n.text()):
                say("page return %d: reason %s reads %r" % (i, x["code"], squeeze(n.text())))

def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)

mode = sys.argv[1]
if mode == "agree":
    d = load(sys.argv[2])
    returns, counts = check_json(d, int(sys.argv[5]))
    check_console(sys.argv[3], returns, counts)
    check_page(sys.argv[4], returns, counts)
    for r in returns:
        print(" ".join([str(r.get("verdict"))] + [str(x.get("code")) for x in r.get("reasons") or []]))
elif mode == "query":
    d = load(sys.argv[2])
    ret = lambda i: d["returns"][i]
    value = eval(sys.argv[3])
    print(value if isinstance(value, str) else json.dumps(value))
elif mode == "mismatch":
    # The lines of each INSTID in each file, as the institution-mismatch note counts them.
    d = load(sys.argv[2])
    note = [n for n in d["returns"][0]["notes"] if n["code"] == "institution-mismatch"]
    counts, value = {}, None
    text = note[0]["text"].split(": ", 1)[1].split(". ")[0] if note else ""
    for part in text.split("; "):
        found = re.fullmatch(r"(?:(\S+) in )?(\S+) lines? ([0-9, ]+)(?: and ([0-9]+) more)?", part)
        if not found:
            print("unread: %r" % part)
            continue
        value = found.group(1) or value
        counts.setdefault(value, {})[found.group(2)] = len(found.group(3).split(",")) + int(found.group(4) or 0)
    print(json.dumps(counts, sort_keys=True))
elif mode == "cause":
    d = load(sys.argv[2])
    name, hint, records = sys.argv[4], sys.argv[5], sys.argv[6]
    r = d["returns"][0]
    f = [f for f in r["files"] if f["file"] == name][0]
    if not f["hints"] or f["hints"][0]["code"] != hint:
        say("%s: its first hint is not %s: %s" % (name, hint, [h["code"] for h in f["hints"]]))
    with open(sys.argv[3], encoding="utf-8", errors="replace") as c:
        lines = c.read().split("\n")
    if "  " + name not in lines:
        say("console: %s has no findings" % name)
    else:
        block = lines[lines.index("  " + name) + 1:]
        if not block or not block[0].startswith("    hint %s: " % hint):
            say("console: the first finding of %s is %r" % (name, block[:1]))
    consequences = [x for x in r["reasons"] + r["notes"] if x["code"] in NOTES]
    if consequences:
        say("notes made from %s anyway: %s" % (name, [x["code"] + ": " + x["text"] for x in consequences]))
    codes = [x["code"] for x in r["reasons"] if x.get("file") == name]
    if hint in codes and "errors" in codes and codes.index(hint) > codes.index("errors"):
        say("the reason %s after the errors of %s" % (hint, name))
    if hint == "header":
        if not f["rules"] or any(rule.get("cause") != "header" for rule in f["rules"]):
            say("rules not told as the header row'"'"'s: %s" % [(rule["rule"], rule.get("cause")) for rule in f["rules"]])
    else:
        left = [n for n in r["notes"] if n["code"] == "notes-left-out"]
        if len(left) != 1 or left[0].get("file") != name or not all(
                re.search(r"(^|\W)" + re.escape(w) + r"($|\W)", left[0]["text"]) for w in (name, hint, records)):
            say("notes-left-out, naming %s, %s and %s records: %s" % (name, hint, records, json.dumps(left)))
for p in problems:
    print(p, file=sys.stderr)
'

# check_run LABEL STATUS ARGS...: runs the checker on ARGS with the JSON, the
# page and the console kept as $root/out/LABEL.*, expects the exit status and
# the three outputs to agree, and leaves the verdicts in $verdicts.
checker=$build/oske-check
verdicts=
check_run() {
  local label=$1 expected=$2 status=0 o=$root/out/$1
  shift 2
  mkdir -p "$root/out"
  run_checker "$checker" "$@" --json "$o.json" --html "$o.html" --out "$root/runs-$label" > "$o.txt" 2>&1 || status=$?
  expect_status "$expected" "$status" "$label"
  verdicts=
  [ -s "$o.json" ] && [ -s "$o.html" ] || { fail "$label: no JSON or no page"; return; }
  verdicts=$(python3 -c "$verdicts_py" agree "$o.json" "$o.txt" "$o.html" "$status" 2> "$o.disagree")
  local line
  while IFS= read -r line; do fail "$label: $line"; done < "$o.disagree"
}
# expect_verdicts LABEL EXPECTED: EXPECTED holds a line a return,
# "<verdict> <reason code>...", the codes in order; a last " ..." allows more.
expect_verdicts() {
  local label=$1 got want i
  mapfile -t got <<<"$verdicts"
  mapfile -t want <<<"$2"
  [ ${#got[@]} = ${#want[@]} ] || { fail "$label: verdicts [${got[*]}], expected [${want[*]}]"; return; }
  for i in "${!want[@]}"; do
    if [[ ${want[i]} == *" ..." ]]; then
      [[ "${got[i]} " == "${want[i]% ...} "* ]] || fail "$label: return $((i + 1)): ${got[i]}, expected ${want[i]}"
    else
      [ "${got[i]}" = "${want[i]}" ] || fail "$label: return $((i + 1)): ${got[i]}, expected ${want[i]}"
    fi
  done
}
query() { python3 -c "$verdicts_py" query "$root/out/$1.json" "$2"; }
expect_query() { # label, expression, expected value
  local got
  got=$(query "$1" "$2" 2>&1)
  [ "$got" = "$3" ] || fail "$1: $2 is $got, expected $3"
}

# --- Returns ------------------------------------------------------------------

# Generated records made to pass every rule in any country: no ethnic group
# that only Scotland (13) or Northern Ireland (14) knows; England, Scotland
# and Northern Ireland leave the Welsh fields X; Wales asks for a national
# identity and the ability to speak Welsh, and a teaching qualification on
# teaching contracts.
persons() { # records, seed, INSTID, country
  generate person "$1" "$2" | awk -F, -v OFS=, -v instid="$3" -v country="$4" '{
    $2 = instid
    if ($7 == "13" || $7 == "14") $7 = "10"
    if (country == "wales") { $8 = "W"; $9 = "X"; $18 = "3" } else { $8 = "X"; $9 = "X"; $18 = "X" }
    print }'
}
# The contracts of a staff person file, one a person.
contracts_of() { # person file, INSTID, country
  generate contract "$(grep -c . "$1")" | awk -F, -v OFS=, -v instid="$2" -v country="$3" '
    NR == FNR { staffid[FNR] = $3; next }
    { $2 = instid; $4 = staffid[FNR]
      teaching = $24 == "2A" || $27 == "2A" || $30 == "2A"
      $10 = country == "wales" && teaching ? "3" : "X"
      print }' "$1" -
}
# A return that is ready: four persons (or as many as asked), their contracts
# and three grades of one institution, with the reference files, each file
# under the name the agency expects.
consistent_return() { # folder, [country], [INSTID], [persons]
  local d=$1 country=${2:-england} instid=${3:-0001}
  refs_into "$d"
  persons "${4:-4}" 1 "$instid" "$country" > "$d/${instid}_013.csv"
  contracts_of "$d/${instid}_013.csv" "$instid" "$country" > "$d/${instid}_014.csv"
  generate grade 3 | sed -E "s/^(47015),[^,]*,/\\1,$instid,/" > "$d/${instid}_015.csv"
}
# A copy of the ready return, to spoil.
spoilt() { cp -R "$root/clean" "$root/$1"; }

# --- Cases --------------------------------------------------------------------

# The return's country: a ready return is ready only once its country is known,
# in whatever case its name is written. (Labels differ by more than case: the
# outputs are named after them, and Windows names ignore case.)
case_verdict_country() {
  consistent_return "$root/clean"
  local label expected want args
  while IFS='|' read -r label expected want args; do
    [ -n "$label" ] || continue
    eval "set -- $args"
    check_run "$label" "$expected" "$@"
    expect_verdicts "$label" "$want"
  done <<'CASES'
england|0|ready|"$root/clean" --country england
none|1|not-ready no-country|"$root/clean"
capitalised|0|ready|"$root/clean" --country England
upper-case|0|ready|"$root/clean" --country NORTHERN-IRELAND
CASES
  expect_query none '"Run again with --country england, scotland, wales or northern-ireland" in ret(0)["reasons"][0]["text"]' \
    true
  # The country reaches the programs: England is -g1, Northern Ireland -g4.
  grep -q '^Arg00[0-9]=-g1.\?$' "$(run_dir "$root/runs-capitalised" clean 0001_013.csv)/47013.INF" || fail "England did not give -g1"
  grep -q '^Arg00[0-9]=-g4.\?$' "$(run_dir "$root/runs-upper-case" clean 0001_014.csv)/47014.INF" ||
    fail "NORTHERN-IRELAND did not give -g4"
  ! grep -q '^Arg00[0-9]=-g' "$(run_dir "$root/runs-none" clean 0001_015.csv)/47015.INF" || fail "a country given where none is known"
}

# --institutions: each return its own country by its INSTID, --country for the
# returns the file does not name. The English and the Welsh return are each
# ready only under their own country.
case_verdict_institutions() {
  consistent_return "$root/eng" england 0001
  consistent_return "$root/wal" wales 0002
  printf '0001,england\n' > "$root/eng.csv"
  printf 'INSTID,country\n\n0001,England\n\n0002,WALES\n' > "$root/both.csv"
  printf '0002,wales\n' > "$root/wal.csv"
  printf '0003,scotland\n' > "$root/other.csv"
  printf '0001,england\n0002,france\n' > "$root/bad.csv"
  local label expected want args
  while IFS='|' read -r label expected want args; do
    [ -n "$label" ] || continue
    eval "set -- $args"
    check_run "$label" "$expected" "$@"
    expect_verdicts "$label" "${want//;/$'\n'}"
  done <<'CASES'
named|0|ready|--institutions "$root/eng.csv" "$root/eng"
header-blank-lines-any-case|0|ready;ready|--institutions "$root/both.csv" "$root/eng" "$root/wal"
fallback|0|ready;ready|--institutions "$root/eng.csv" --country wales "$root/eng" "$root/wal"
file-before-country|0|ready|--institutions "$root/wal.csv" --country england "$root/wal"
not-named-fallback|0|ready|--institutions "$root/other.csv" --country wales "$root/wal"
neither|1|ready;not-ready no-country|--institutions "$root/eng.csv" "$root/eng" "$root/wal"
CASES
  local status
  for args in "$root/bad.csv" "$root/nowhere.csv"; do
    status=0
    oske_check --institutions "$args" --country england "$root/eng" > "$root/out.txt" 2>&1 || status=$?
    expect_status 2 "$status" "--institutions $(basename "$args")"
  done
  oske_check --institutions "$root/bad.csv" "$root/eng" 2>&1 | grep "bad.csv" | grep -q "line 2" ||
    fail "the line of the unknown country is not named"
}

# Every reason, one return each: what makes it, its verdict and the exit status.
case_verdict_reasons() {
  consistent_return "$root/clean"
  refs_into "$root/refs-short" && rm "$root/refs-short/47014va.csv"
  local label expected want setup args d
  while IFS='|' read -r label expected want setup args; do
    [ -n "$label" ] || continue
    d=$root/$label
    spoilt "$label"
    eval "$setup" || fail "$label: the fixture was not made"
    eval "set -- $args"
    check_run "$label" "$expected" "$@"
    expect_verdicts "$label" "$want"
  done <<'CASES'
ready|0|ready|:|"$d" --country england
missing-file|1|not-ready missing-file|rm "$d/0001_015.csv"|"$d" --country england
two-files|1|not-ready two-files ...|persons 2 7 0001 england > "$d/0001_013 (2).csv"|"$d" --country england
empty-file|1|not-ready empty-file|rm "$d/0001_014.csv" && : > "$d/47014data.csv"|"$d" --country england
empty-line-only|1|not-ready empty-file ...|rm "$d/0001_014.csv" && echo > "$d/47014data.csv"|"$d" --country england
structure-stop|1|not-ready structure-stop|sed -i 2G "$d/0001_014.csv"|"$d" --country england
duplicate-person|1|not-ready duplicate-person|head -1 "$d/0001_013.csv" >> "$d/0001_013.csv"|"$d" --country england
duplicate-contract|1|not-ready duplicate-contract|head -1 "$d/0001_014.csv" >> "$d/0001_014.csv"|"$d" --country england
contract-without-person|1|not-ready contract-without-person|sed -i 2d "$d/0001_013.csv"|"$d" --country england
institution-mismatch|1|not-ready institution-mismatch|sed -i -E '2s/^(47015),0001,/\1,0002,/' "$d/0001_015.csv"|"$d" --country england
errors|1|not-ready errors|sed -i -E '1s/^(([^,]*,){5})[^,]*,/\1ZZ,/' "$d/0001_013.csv"|"$d" --country england
examples|1|not-ready ...|rm "$d"/0001_01?.csv && example_data_into "$d"|"$d" --country england
warnings|0|ready-with-warnings warnings|sed -i -E '1s/^(([^,]*,){7})[0-9]{7},/\10004000,/' "$d/0001_015.csv"|"$d" --country england
line-ends|0|ready-with-warnings warnings|sed -i '1,2s/$/\r/' "$d/0001_014.csv"|"$d" --country england
file-name|0|ready-with-warnings warnings|mv "$d/0001_013.csv" "$d/staff.csv"|"$d" --country england
single-data-file|0|ready|:|"$d/0001_013.csv" --country england
not-data-files|0|ready|not_data_files "$d"|"$d" --country england
reference-missing|2|not-checked not-checked|:|--refs "$root/refs-short" "$d" --country england
no-data-file|2|not-checked not-checked|rm "$d"/0001_01?.csv && echo "minutes" > "$d/notes.txt"|"$d" --country england
not-there|2|not-checked not-checked|rm -r "$d"|"$d" --country england
CASES
  # What each reason is about.
  expect_query missing-file '[x.get("file") for x in ret(0)["reasons"]] + ["47015" in ret(0)["reasons"][0]["text"]]' '[null, true]'
  expect_query empty-file '[(x["code"], x.get("file")) for x in ret(0)["reasons"]]' '[["empty-file", "47014data.csv"]]'
  expect_query structure-stop '[(x["code"], x.get("file")) for x in ret(0)["reasons"]]' '[["structure-stop", "0001_014.csv"]]'
  expect_query errors '[(x["code"], x.get("file"), x.get("count")) for x in ret(0)["reasons"]]' '[["errors", "0001_013.csv", 1]]'
  expect_query warnings '[(x["code"], x.get("file"), x.get("count")) for x in ret(0)["reasons"]]' '[["warnings", "0001_015.csv", 1]]'
  expect_query line-ends '[(x["code"], x.get("file"), "count" in x) for x in ret(0)["reasons"]]' '[["warnings", "0001_014.csv", false]]'
  expect_query reference-missing '[(x["code"], x.get("file")) for x in ret(0)["reasons"]]' '[["not-checked", "0001_014.csv"]]'
  expect_query examples 'sorted(x["file"] for x in ret(0)["reasons"] if x["code"] == "errors")' \
    '["47013data.csv", "47014data.csv", "47015data.csv"]'
  expect_query examples '[x["file"] for x in ret(0)["reasons"] if x["code"] == "warnings" and "count" in x]' '["47014data.csv", "47015data.csv"]'
  expect_query file-name '[(x["code"], x.get("file"), "count" in x, "0001_013.csv" in x["text"]) for x in ret(0)["reasons"]]' \
    '[["warnings", "staff.csv", false, true]]'
  local name
  for name in notes.txt old last-check.json broken-link.csv; do
    [ "$name" = broken-link.csv ] && [ -n "$windows" ] && continue
    expect_query not-data-files "\"$name\" in ret(0)[\"other_files\"] + [x[\"name\"] for x in ret(0)[\"left_out\"]]" true
  done
  expect_query duplicate-person '[x.get("count") for x in ret(0)["reasons"]]' '[1]'
  # The mismatch note counts each file's own lines, past those it names.
  consistent_return "$root/many" england 0001 14
  sed -i -E '2s/^(47015),0001,/\1,0002,/' "$root/many/0001_015.csv"
  check_run many-lines 1 "$root/many" --country england
  expect_verdicts many-lines "not-ready institution-mismatch"
  local counts
  counts=$(python3 -c "$verdicts_py" mismatch "$root/out/many-lines.json")
  [ "$counts" = '{"0001": {"0001_013.csv": 14, "0001_014.csv": 14, "0001_015.csv": 2}, "0002": {"0001_015.csv": 1}}' ] ||
    fail "institution-mismatch counts the lines so: $counts"
}
# Entries of a return that are no data files of it: listed, and no reason.
not_data_files() {
  echo "minutes of the meeting" > "$1/notes.txt"
  mkdir "$1/old" && cp "$1/0001_013.csv" "$1/old/"
  printf '{"generator":"oske-check","summary":{},"returns":[]}\n' > "$1/last-check.json"
  # Windows makes no links without the rights to.
  [ -n "$windows" ] || ln -s nowhere "$1/broken-link.csv"
}

# Files that are not text, each in place of a return's contract file: each
# return is not ready for it, and no note is made from its bytes.
case_verdict_not_text() {
  consistent_return "$root/clean"
  local kind bytes dirs=() want=
  while IFS='|' read -r kind bytes; do
    spoilt "$kind"
    rm "$root/$kind/0001_014.csv"
    if [ "$kind" = utf-16 ]; then
      python3 -c 'import sys; sys.stdout.buffer.write(sys.stdin.buffer.read().decode().encode("utf-16"))' \
        < "$root/clean/0001_014.csv" > "$root/$kind/47014data.csv"
    else
      { printf "$bytes"; head -c 200 "$build/oske-check$exe"; } > "$root/$kind/47014data.csv"
    fi
    dirs+=("$root/$kind")
    want+="${want:+$'\n'}not-ready not-text ..."
  done <<'CASES'
png|\x89PNG\r\n\x1a\n\0\0\0\rIHDR
zip|PK\x03\x04\x14\0\x06\0\x08\0
xls|\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1
pdf|%%PDF-1.4\n%%\xe2\xe3\xcf\xd3\n
jpeg|\xff\xd8\xff\xe0\0\x10JFIF\0
gif|GIF89a\x01\0\x01\0\x80\0\0
gzip|\x1f\x8b\x08\0\0\0\0\0\0\x03
utf-16|
CASES
  check_run not-text 1 "${dirs[@]}" --country england
  expect_verdicts not-text "$want"
  local i
  for i in "${!dirs[@]}"; do
    expect_query not-text "[ret($i)['reasons'][0].get('file'), [n['code'] for n in ret($i)['notes']]]" \
      '["47014data.csv", ["notes-left-out"]]'
  done
}

# A return that cannot be checked: the run of one of its files stopped with
# an internal error.
case_verdict_not_checked() {
  not_on_windows "a file name of 255 bytes in a deep folder"
  consistent_return "$root/clean"
  local name
  name=$(long_name 0001 _014.csv)
  mv "$root/clean/0001_014.csv" "$root/clean/$name"
  check_run run-stopped 2 "$root/clean" --country england
  # Its name, not the agency's, is a warning besides.
  expect_verdicts run-stopped "not-checked not-checked warnings"
  expect_query run-stopped 'ret(0)["reasons"][0].get("file")' "$name"
}

# Several returns: the summary counts each verdict, and the run's exit status
# is its worst return's.
case_verdict_several() {
  consistent_return "$root/clean"
  spoilt warned && sed -i -E '1s/^(([^,]*,){7})[0-9]{7},/\10004000,/' "$root/warned/0001_015.csv"
  spoilt faulty && sed -i 2d "$root/faulty/0001_013.csv"
  mkdir "$root/empty" && echo "minutes" > "$root/empty/notes.txt"
  local label expected want args
  while IFS='|' read -r label expected want args; do
    [ -n "$label" ] || continue
    eval "set -- $args"
    check_run "$label" "$expected" "$@" --country england
    expect_verdicts "$label" "${want//;/$'\n'}"
  done <<'CASES'
ready-and-warnings|0|ready;ready-with-warnings warnings|"$root/clean" "$root/warned"
one-not-ready|1|ready-with-warnings warnings;not-ready contract-without-person;ready|"$root/warned" "$root/faulty" "$root/clean"
one-not-checked|2|not-checked not-checked;not-ready contract-without-person;ready;ready-with-warnings warnings|"$root/empty" "$root/faulty" "$root/clean" "$root/warned"
CASES
  expect_query one-not-ready 'd["summary"]' \
    '{"returns": 3, "ready": 1, "ready-with-warnings": 1, "not-ready": 1, "not-checked": 0}'
  expect_query one-not-checked 'd["summary"]' \
    '{"returns": 4, "ready": 1, "ready-with-warnings": 1, "not-ready": 1, "not-checked": 1}'
}

# Causes before their consequences: a file whose identifiers a spreadsheet
# spoilt is told by its cause first, and no note is made of its records one
# by one.
case_verdict_causes() {
  consistent_return "$root/clean"
  local label file hint setup d line
  while IFS='|' read -r label file hint setup; do
    [ -n "$label" ] || continue
    d=$root/$label
    spoilt "$label"
    eval "$setup" || fail "$label: the fixture was not made"
    check_run "$label" 1 "$d" --country england
    expect_verdicts "$label" "not-ready ..."
    [ -s "$root/out/$label.json" ] || continue
    while IFS= read -r line; do fail "$label: $line"; done < <(
      python3 -c "$verdicts_py" cause "$root/out/$label.json" "$root/out/$label.txt" "$file" "$hint" 4 2>&1)
  done <<'CASES'
leading-zeros|0001_014.csv|leading-zeros|sed -i -E 's/^(47014),0001,/\1,1,/' "$d/0001_014.csv"
scientific|0001_014.csv|scientific|sed -i -E '1s/^(([^,]*,){3})[0-9]{13},/\18.10011E+12,/' "$d/0001_014.csv"
scientific-person|0001_013.csv|scientific|sed -i -E '1s/^(([^,]*,){2})[0-9]{13},/\19.41186E+12,/' "$d/0001_013.csv"
semicolon|0001_014.csv|semicolon|sed -i 's/,/;/g' "$d/0001_014.csv"
header|0001_014.csv|header|sed -i '1i RECID,INSTID,CAMPID,STAFFID,CONTID' "$d/0001_014.csv"
CASES
}

"case_${case_name//-/_}"
[ "$failures" -eq 0 ] && echo "passed: $case_name"
exit $((failures > 0))
