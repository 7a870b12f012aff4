#!/usr/bin/env bash
# CI's browser step: the emcc-built dependency prefix (cached, so a machine that
# built it once skips it), the web preset's build, and the browser test (ctest
# label web) against the desktop build in build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=/usr/share/nodejs EM_NODE_JS=/usr/bin/node
jobs=$(nproc 2>/dev/null || echo 2)
prefix=$(scripts/web/deps.sh)
cmake --preset web -DVT_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
cmake --preset default -DVT_WEB_TESTS=ON >/dev/null
cmake --build --preset default -j "$jobs" --target vantorel vt_outlines
ctest --preset default -L web
