#!/usr/bin/env bash
# The browser test: puppeteer-core (npm, cached outside the tree, keyed by
# tests/web/package.json) driving Debian's chromium on the built page.
#   scripts/web/test.sh WEB_DIR DESKTOP_BINARY
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
web="${1:-$here/build-web/web}"
desktop="${2:-$here/build/vantorel}"
outlines="${3:-$here/build/vt_outlines}"
[ -f "$web/vantorel.wasm" ] || { echo "no browser program in $web (build it: cmake --preset web && cmake --build --preset web)" >&2; exit 1; }
key=$(sha256sum "$here/tests/web/package.json" | cut -c1-16)
mods="${XDG_CACHE_HOME:-$HOME/.cache}/vantorel/web-node/$key"
if [ ! -d "$mods/node_modules/puppeteer-core" ]; then
  mkdir -p "$mods"
  cp "$here/tests/web/package.json" "$mods/"
  # puppeteer-core downloads no browser; Debian's chromium is used.
  (cd "$mods" && npm install --no-audit --no-fund --silent >&2)
fi
NODE_PATH="$mods/node_modules" exec node "$here/tests/web/browser_test.cjs" "$web" "$desktop" "$outlines"
