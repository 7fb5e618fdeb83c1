#!/usr/bin/env bash
# The checker's page in a real browser: headless Chromium opens it from a file,
# the rendered DOM must show each file's totals and a rule's row, and a
# screenshot is kept for people to look at.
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
"$build/oske-check" "$root/one" "$root/two" --html "$page" --json "$root/r.json" > /dev/null 2>&1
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
[ "$failures" -eq 0 ] && echo "passed: the page renders (screenshot: $artefacts/checker-page.png)"
exit $((failures > 0))
