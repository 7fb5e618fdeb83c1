#!/usr/bin/env bash
# The checker's page in a real browser: headless Chromium opens it from a file,
# the rendered DOM must show each file's totals and a rule's row, and each
# return's verdict first, as the JSON has it; screenshots are kept for people
# to look at.
#   browser_test.sh <build dir> <source dir>
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
artefacts=$build/artefacts
mkdir -p "$artefacts"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
browser=$(command -v chromium || command -v chromium-browser) || { echo "FAIL: no chromium"; exit 1; }

for ret in one two; do
  mkdir -p "$root/$ret"
  for kit in person:47013 contract:47014 grade:47015; do
    for f in "$src/examples/${kit%:*}"/*; do
      case "$(basename "$f")" in *data.asc|*data.tab|*msg.txt|expected) ;; *) cp "$f" "$root/$ret/" ;; esac
    done
    cp "$build/examples/${kit%:*}/${kit#*:}.bin" "$root/$ret/"
  done
done
# The second return lacks its grade structure file.
rm "$root/two/47015data.csv"
page=$artefacts/checker-page.html
rm -rf "$artefacts/checker-page-runs"
"$build/oske-check" "$root/one" "$root/two" --html "$page" --json "$root/r.json" --fix "$root/fixed" > /dev/null 2>&1
[ -s "$page" ] || { echo "FAIL: no page"; exit 1; }

flags=(--headless --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
run_browser() {
  local profile
  profile=$(mktemp -d)
  timeout 120 "$browser" "${flags[@]}" --user-data-dir="$profile" "$@" 2> "$root/browser.log"
  local status=$?
  rm -rf "$profile"
  return $status
}
run_browser --dump-dom "file://$page" > "$root/dom.html" || { echo "FAIL: the browser did not render the page"; exit 1; }
run_browser --screenshot="$artefacts/checker-page.png" --window-size=1280,2000 "file://$page" > /dev/null
[ -s "$artefacts/checker-page.png" ] || { echo "FAIL: no screenshot"; exit 1; }
# A phone's width: the verdict is what the officer sees first.
run_browser --screenshot="$artefacts/checker-verdict.png" --window-size=420,900 "file://$page" > /dev/null
[ -s "$artefacts/checker-verdict.png" ] || { echo "FAIL: no screenshot of the verdict"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The numbers come from the JSON, whose counts the end-to-end cases hold to the runs' files.
number() { grep -F "{\"file\":\"$1\"," "$root/r.json" | head -1 | grep -o "\"$2\":[0-9]*" | cut -d: -f2; }
for name in 47013data.csv 47014data.csv 47015data.csv; do
  for key in records errors warnings; do
    grep -q "<tr data-file=\"$name\">.*<td class=\"num $key\">$(number "$name" "$key")</td>" "$root/dom.html" ||
      fail "$name: $key not rendered"
  done
done
grep -q '<tr data-rule="612"><td><a href="#return-1-file-2-rule-612">612</a></td><td>SALREF</td><td class="level">warning (9)</td><td class="num count">1</td><td>' "$root/dom.html" ||
  fail "the row of rule 612 not rendered"
grep -q '<tr data-return="2"><td><a href="#return-2">[^<]*two</a></td><td class="num">2</td>' "$root/dom.html" ||
  fail "the row of the second return not rendered"
grep -q '<svg role="img"' "$root/dom.html" || fail "no chart rendered"
# Each return's section opens (after its heading) with the verdict and its
# reasons, as in the JSON; the run's summary stands above the first return.
verdicts=$(python3 -c '
import html.parser, json, sys
class Page(html.parser.HTMLParser):
    VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
    def __init__(self):
        super().__init__()
        self.open = []          # the elements open: tag, attributes, whether a child has been seen
        self.returns = []       # per return section: its first element after the heading, its reasons
        self.summary_before = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        if tag == "p" and "summary" in classes and self.summary_before is None:
            self.summary_before = not self.returns
        if self.open and self.open[-1][0] == "section" and "return" in self.open[-1][3] and \
                not self.open[-1][2] and tag not in ("h1", "h2", "h3"):
            self.open[-1][2] = True
            self.returns[-1][0] = (tag, classes, a.get("data-verdict"))
        if tag == "li" and "data-reason" in a and any(t == "section" and "verdict" in c for t, _, _, c in self.open):
            self.returns[-1][1].append(a["data-reason"])
        if tag == "section" and "return" in classes:
            self.returns.append([None, []])
        if tag not in self.VOID:
            self.open.append([tag, a, False, classes])
    def handle_endtag(self, tag):
        for i in range(len(self.open) - 1, -1, -1):
            if self.open[i][0] == tag:
                del self.open[i:]
                return
page = Page()
with open(sys.argv[1], encoding="utf-8") as f:
    page.feed(f.read())
with open(sys.argv[2], encoding="utf-8") as f:
    report = json.load(f)
wanted = report["returns"]
if len(page.returns) != len(wanted):
    print("FAIL: %d return sections rendered, the JSON has %d returns" % (len(page.returns), len(wanted)))
for i, ((first, reasons), r) in enumerate(zip(page.returns, wanted), 1):
    if first is None or first[0] != "section" or "verdict" not in first[1]:
        print("FAIL: return %d opens with %s, not its verdict" % (i, first))
    elif first[2] != r["verdict"]:
        print("FAIL: return %d rendered as %s, the JSON says %s" % (i, first[2], r["verdict"]))
    if reasons != [x["code"] for x in r["reasons"]]:
        print("FAIL: return %d: reasons %s rendered, the JSON has %s" % (i, reasons, [x["code"] for x in r["reasons"]]))
if not page.summary_before:
    print("FAIL: no run summary above the returns")
print("verdicts:", " ".join(r["verdict"] for r in wanted))
' "$root/dom.html" "$root/r.json" 2>&1)
while IFS= read -r line; do
  case $line in FAIL:*) fail "${line#FAIL: }" ;; *) echo "$line" ;; esac
done <<<"$verdicts"
# The second return lacks its grade structure file.
python3 -c 'import json, sys; r = json.load(open(sys.argv[1]))["returns"][1]
sys.exit(0 if r["verdict"] == "not-ready" and "missing-file" in [x["code"] for x in r["reasons"]] else 1)' \
  "$root/r.json" 2> /dev/null || fail "the second return is not told as missing its grade file"
# The page to work from: a Fix first list per return, the records with the
# most failures, the run's details, repairs, and links to each run's own
# files that are relative to the page and lead to the files.
python3 -c '
import html.parser, os, sys, urllib.parse
page_dir = os.path.dirname(sys.argv[2])
class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.seen, self.links, self.details = set(), [], []
        self.in_details = False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        for c in classes:
            self.seen.add(tag + "." + c)
        if tag == "tr" and "data-record" in a:
            self.seen.add("record-row")
        if tag == "table" and a.get("id") == "run-details":
            self.in_details = True
        if tag == "a" and self.run_files:
            self.links.append(a.get("href", ""))
        if tag == "p":
            self.run_files = "run-files" in classes
    run_files = False
    def handle_endtag(self, tag):
        if tag == "table":
            self.in_details = False
        if tag == "p":
            self.run_files = False
    def handle_data(self, data):
        if self.in_details and data.strip():
            self.details.append(data.strip())
p = Page()
p.feed(open(sys.argv[1], encoding="utf-8").read())
for want in ["h3.fix-first", "table.records", "record-row", "table.run-details", "section.repairs", "section.with-repairs"]:
    if want not in p.seen:
        print("FAIL: the page has no %s" % want)
for label in ["Checked", "Versions", "Options", "Reference files", "Country switch"]:
    if label not in p.details:
        print("FAIL: the run details do not give %s" % label)
if not any(d.startswith("oske-check ") and "rules version" in d for d in p.details):
    print("FAIL: the run details do not give the versions")
if not p.links:
    print("FAIL: no links to the run files")
for href in p.links:
    if href.startswith(("/", "file:")):
        print("FAIL: a link to a run file is not relative: %s" % href)
    elif not os.path.exists(os.path.join(page_dir, urllib.parse.unquote(href))):
        print("FAIL: the link %s leads nowhere" % href)
' "$root/dom.html" "$page" 2>&1 | while IFS= read -r line; do echo "$line"; done > "$root/work.txt"
while IFS= read -r line; do fail "${line#FAIL: }"; done < "$root/work.txt"
[ "$failures" -eq 0 ] &&
  echo "passed: the page renders (screenshots: $artefacts/checker-page.png, $artefacts/checker-verdict.png)"
exit $((failures > 0))
