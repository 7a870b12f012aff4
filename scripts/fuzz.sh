#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on
# its seed corpus (fuzz/corpus/<target>), one target per core at a time. Fails on
# any crash, leak or sanitizer report.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-60}"
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
# Targets run side by side, one per core (each libFuzzer run is one process).
run_one() {
  local bin="$1" name seeds work
  name=$(basename "$bin" | sed 's/^Fuzz//' | sed -E 's/([a-z])([A-Z])/\1_\2/g' | tr 'A-Z' 'a-z')
  seeds="fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  local ok=0
  "$bin" -max_total_time="$secs" -max_len=262144 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/$name-" "$work" 2>"build-fuzz/$name.log" || ok=1
  {
    echo "== fuzz $name for ${secs}s"
    if [ $ok -ne 0 ]; then
      echo "fuzz target $name failed; see build-fuzz/$name.log"
      tail -40 "build-fuzz/$name.log"
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build-fuzz/$name.log" | sed "s/^/  $name /" || true
  } >&2
  rm -rf "$work"
  return $ok
}
status=0
running=0
for bin in build-fuzz/Fuzz*; do
  [ -x "$bin" ] || continue
  if [ $running -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$bin" &
  running=$((running + 1))
done
while [ $running -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
