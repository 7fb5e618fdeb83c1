#!/usr/bin/env bash
# The checker's page in Debian's Chromium (page_test.mjs), driven by
# puppeteer-core from this folder's lock file. The page is built by `make web`
# (emscripten); where it is not built the test is skipped, unless
# OSKE_REQUIRE_PAGE is set (CI), when it fails.
#   tests/web/page.sh BUILD SOURCE
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
missing() {
  if [ -n "${OSKE_REQUIRE_PAGE:-}" ]; then echo "$1" >&2; exit 1; fi
  echo "skipped: $1"
  exit 77
}
[ -f "$build/web/index.html" ] || missing "the page is not built (make web, with Debian's emscripten)"
command -v "${CHROMIUM:-chromium}" >/dev/null 2>&1 || missing "no chromium (Debian: chromium)"
command -v node >/dev/null 2>&1 || missing "no node (Debian: nodejs)"
if [ ! -d "$source/tests/web/node_modules/puppeteer-core" ]; then
  (cd "$source/tests/web" && npm ci --no-audit --no-fund --loglevel=error) ||
    missing "puppeteer-core could not be installed from the npm registry (npm ci in tests/web)"
fi
exec node "$source/tests/web/page_test.mjs" "$build" "$source" "$build/web-test"
