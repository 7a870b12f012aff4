#!/usr/bin/env bash
# Browser figures beside the native ones (see scripts/web/bench.cjs).
#   scripts/web/bench.sh [WEB_DIR] [DESKTOP_BINARY]
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
key=$(sha256sum "$here/tests/web/package.json" | cut -c1-16)
mods="${XDG_CACHE_HOME:-$HOME/.cache}/vantorel/web-node/$key"
if [ ! -d "$mods/node_modules/puppeteer-core" ]; then
  mkdir -p "$mods" && cp "$here/tests/web/package.json" "$mods/"
  (cd "$mods" && npm install --no-audit --no-fund --silent >&2)
fi
NODE_PATH="$mods/node_modules" exec node "$here/scripts/web/bench.cjs" "$@"
