# shellcheck shell=bash
# The memory floor of the scenario rows (sourced): the peak resident memory of
# a GL program with nothing of ours in it (vt_gl_bare: SDL2's GL renderer, a
# window of the program's size, one texture), on this machine and its GL
# driver. A scenario's memory budget is judged on its peak less this floor.
#   vt_bare_gl_mb BUILD_DIR headless|window
# prints the median of three runs' rss_peak_mb, or 0 when vt_gl_bare is not built.
# VT_BARE_GL_MB / VT_BARE_GL_WINDOW_MB, when set (scripts/bench.sh measures them
# once a run), are taken as they are.
vt_bare_gl_mb() {
  local build="$1" mode="$2" cached
  if [ "$mode" = window ]; then cached="${VT_BARE_GL_WINDOW_MB:-}"; else cached="${VT_BARE_GL_MB:-}"; fi
  if [ -n "$cached" ]; then echo "$cached"; return 0; fi
  if [ ! -x "$build/vt_gl_bare" ]; then echo 0; return 0; fi
  local i out=()
  for i in 1 2 3; do
    if [ "$mode" = window ]; then
      out+=("$(env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1080x1920x24" "$build/vt_gl_bare" 2>/dev/null || true)")
    else
      out+=("$(SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" "$build/vt_gl_bare" 2>/dev/null || true)")
    fi
  done
  printf '%s\n' "${out[@]}" | python3 -c '
import json, sys
peaks = sorted(json.loads(l)["rss_peak_mb"] for l in sys.stdin if l.strip().startswith("{"))
print(peaks[len(peaks) // 2] if peaks else 0)'
}
