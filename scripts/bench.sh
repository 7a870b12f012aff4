#!/usr/bin/env bash
# Runs every benchmark of a release build and prints one table.
#   scripts/bench.sh [BUILD_DIR] [extra Google Benchmark flags]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"; shift || true
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
if [ ! -x "$build/vt_bench" ]; then
  echo "no $build/vt_bench: build with 'cmake --preset release && cmake --build --preset release'" >&2
  exit 1
fi
echo "== micro-benchmarks (Google Benchmark)"
"$build/vt_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
# Scenario benchmarks run the real program; each prints its stats line.
for s in scripts/scenarios/*.sh; do
  [ -e "$s" ] || continue
  echo "== scenario $(basename "$s" .sh)"
  "$s" "$build"
done
