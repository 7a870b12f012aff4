#!/usr/bin/env python3
"""One row of the benchmark table from the --stats files of a scenario's runs:
  stats_row.py headless|window NAME [checks] -- STATS.json...
The run with the median p99 is shown; see lib.sh for the checks."""
import json
import os
import sys

from memory_notes import notes as memory_notes

NOISE_MS = 0.5  # a slowest frame within this of p99 is no hitch, whatever the ratio


def main():
    mode, name = sys.argv[1], sys.argv[2]
    rest = sys.argv[3:]
    split = rest.index("--") if "--" in rest else len(rest)
    flags, files = rest[:split], rest[split + 1:]
    opts = {}
    for i in range(0, len(flags) - 1, 2):
        opts[flags[i].lstrip("-")] = float(flags[i + 1])
    runs = [json.load(open(f)) for f in files]
    key = "interval_ms" if mode == "window" else "steady_ms"
    runs.sort(key=lambda r: r[key]["p99"])
    r = runs[len(runs) // 2]
    fig = r[key]
    failed = []
    notes = [f"runs={len(runs)}", f"frames={r['frames']}"]
    if mode == "window":
        fps, want = r.get("fps", 0), opts.get("fps", 300)
        notes.append(f"fps={fps:.1f}")
        notes.append(f"frame_p99={r['steady_ms']['p99']:.3f}")
        if abs(fps - want) > 0.02 * want:
            failed.append(f"fps {fps:.1f} not within 2% of {want:g}")
        if fig["p99"] >= opts.get("interval", 4):
            failed.append(f"interval p99 >= {opts.get('interval', 4):g}")
    else:
        if "p99" in opts and fig["p99"] >= opts["p99"]:
            failed.append(f"p99 >= {opts['p99']:g}")
        hitch = opts.get("hitch", 2)
        # Far below a millisecond a single preempted frame is the machine, not the program.
        if fig["max"] > hitch * fig["p99"] and fig["max"] - fig["p99"] > NOISE_MS:
            failed.append(f"max > {hitch:g}x p99")
        commit = r.get("marked", {}).get("commit")
        if commit:
            notes.append(f"commit_frames={commit['frames']} commit_max={commit['max']:.3f}")
            k = opts.get("commit", 1.1)
            if commit["max"] > k * commit["others_p99"]:
                failed.append(f"commit frame > {k:g}x p99 of the others")
        if "per-body" in opts and opts["per-body"] > 0:
            notes.append(f"per_body_us={fig['p50'] * 1000 / opts['per-body']:.3f}")
    rss = r.get("rss_peak_mb", r.get("rss_mb", 0))
    floor = float(os.environ.get("VT_RSS_FLOOR_MB") or 0)
    notes.append(f"rss_peak_mb={rss:.0f} rss_floor_mb={floor:.0f}")
    if memory_notes(r):
        notes.append(memory_notes(r))
    if rss - floor >= opts.get("rss", 100):
        failed.append(f"rss - bare GL program >= {opts.get('rss', 100):g} MB")
    notes.append(f"entities={r.get('entities', 0)} bodies={r.get('bodies', 0)}")
    notes.append(f"first_frame_ms={r.get('first_frame_ms', 0):.1f}")
    budget = "ok" if not failed else "OVER: " + "; ".join(failed)
    print("\t".join(["scenario", name, f"{fig['p50']:.3f}", f"{fig['p99']:.3f}", f"{fig['max']:.3f}", "ms", budget,
                     " ".join(notes)]))


if __name__ == "__main__":
    main()
