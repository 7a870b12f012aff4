#!/usr/bin/env bash
# Runs the play fuzzer (build-sanitize/vt_playfuzz) for a bounded time: one
# process per game, side by side, under the address and undefined-behaviour
# sanitizers. New findings are minimised and written to build-sanitize/playfuzz/
# as input scripts; copy one to tests/playfuzz/cases/ to keep it as a test.
#   scripts/playfuzz.sh [SECONDS]      (default 90)
# Findings already reported and owned elsewhere can be passed on with
# PLAYFUZZ_KNOWN="text|other text" (each counted apart, not failing the run).
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-90}"
jobs=$(nproc 2>/dev/null || echo 2)
[ -f build-sanitize/build.ninja ] || cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$jobs" --target vt_playfuzz >/dev/null
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
known=()
if [ -n "${PLAYFUZZ_KNOWN:-}" ]; then
  IFS='|' read -ra parts <<< "$PLAYFUZZ_KNOWN"
  for k in "${parts[@]}"; do known+=(--known "$k"); done
fi
out=build-sanitize/playfuzz
mkdir -p "$out"
seed=$(date +%s)
echo "play fuzzer seed $seed (replay: --seed $seed)"
pids=()
for game in knife sandbox; do
  build-sanitize/vt_playfuzz --game "$game" --seconds "$secs" --seed "$seed" --out "$out" "${known[@]}" \
    > "$out/$game.out" 2> "$out/$game.err" &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done
for game in knife sandbox; do
  cat "$out/$game.out"
  grep -E '^playfuzz: .*(frame|written)' "$out/$game.err" | grep -v '(known)' || true
  if grep -qE 'ERROR: AddressSanitizer|runtime error' "$out/$game.err"; then
    grep -E -A30 'ERROR: AddressSanitizer|runtime error' "$out/$game.err" | head -60 >&2
    status=1
  fi
done
[ $status -eq 0 ] || echo "play fuzzer found something; cases in $out" >&2
exit $status
