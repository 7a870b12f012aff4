#!/usr/bin/env python3
"""Prints the benchmark table: Google Benchmark's JSON (micro rows) and the
scenario rows (tab-separated: kind, name, p50, p99, max, unit, budget, notes)."""
import json
import sys


# Budgets of micro rows: figure that must stay under the limit (in ms). Frame
# times in ms are the software rasteriser's here; frames are judged as ratios below.
BUDGETS = {"BM_StartToFirstFrame": ("max", 250.0)}

# Budgets judged as ratios to a floor measured in the same run (or as our own
# time): (title, benchmark, figure, floor figure or None, limit; None: shown only).
# The scene rows' figures are the median of three plays of the scene (each figure
# its own median), or worked out from each frame's least over the three plays.
# A figure is a counter of the benchmark (p50_ms, floor_p50_ms, ratio...).
RATIO_BUDGETS = [
    ("knife in play: p50 / drawing floor p50", "BM_SceneFrames/knife_bot", "p50_ms", "floor_p50_ms", 0.6),
    ("knife in play: p99 / drawing floor p99", "BM_SceneFrames/knife_bot", "p99_ms", "floor_p99_ms", 1.0),
    # Judged on each frame's least over the three plays (the same frames each time): a hitch
    # of our own comes back in every play; one the machine brings falls on one play.
    ("knife in play: slowest frame / p99, each frame's least of 3 plays", "BM_SceneFrames/knife_bot",
     "least_max_ms", "least_p99_ms", 2.0),
    ("knife in play: slowest frame / p99, median of 3 plays (shown)", "BM_SceneFrames/knife_bot", "max_ms", "p99_ms",
     None),
    # The floor's own slowest frame against its p99, beside ours: what a stall of the machine
    # (the rasteriser's threads not run for a while) does to frames with nothing of ours in them.
    ("knife in play: drawing floor's slowest frame / its p99 (shown)", "BM_SceneFrames/knife_bot", "floor_max_ms",
     "floor_p99_ms", None),
    ("knife in play: own main-thread CPU p99 (ms), each frame's least of 3 plays", "BM_SceneFrames/knife_bot",
     "least_own_cpu_p99_ms", None, 0.3),
    ("knife in play: own main-thread CPU p99 (ms), median of 3 plays (shown)", "BM_SceneFrames/knife_bot",
     "own_cpu_p99_ms", None, None),
    ("sandbox stress: p50 / drawing floor p50", "BM_SceneFrames/sandbox_bot", "p50_ms", "floor_p50_ms", 0.6),
    ("sandbox stress: p99 / drawing floor p99", "BM_SceneFrames/sandbox_bot", "p99_ms", "floor_p99_ms", 1.0),
    ("sandbox stress: slowest frame / p99, each frame's least of 3 plays", "BM_SceneFrames/sandbox_bot",
     "least_max_ms", "least_p99_ms", 2.0),
    ("sandbox stress: slowest frame / p99, median of 3 plays (shown)", "BM_SceneFrames/sandbox_bot", "max_ms",
     "p99_ms", None),
    ("sandbox stress: drawing floor's slowest frame / its p99 (shown)", "BM_SceneFrames/sandbox_bot", "floor_max_ms",
     "floor_p99_ms", None),
    ("sandbox stress: own main-thread CPU p99 (ms), each frame's least of 3 plays", "BM_SceneFrames/sandbox_bot",
     "least_own_cpu_p99_ms", None, 0.6),
    ("sandbox stress: own main-thread CPU p99 (ms), median of 3 plays (shown)", "BM_SceneFrames/sandbox_bot",
     "own_cpu_p99_ms", None, None),
    # Judged on each frame's least over the five plays (both worlds step the same frames in
    # each); the median of the plays' own ratios shown beside.
    ("physics world N=100: frame / raw Box2D, each frame's least of 5 plays", "BM_PhysicsWorldFrames/100",
     "least_ours_mean_us", "least_raw_mean_us", 1.5),
    ("physics world N=500: frame / raw Box2D, each frame's least of 5 plays", "BM_PhysicsWorldFrames/500",
     "least_ours_mean_us", "least_raw_mean_us", 1.05),
    ("physics world N=1000: frame / raw Box2D, each frame's least of 5 plays", "BM_PhysicsWorldFrames/1000",
     "least_ours_mean_us", "least_raw_mean_us", 1.05),
    ("physics world N=100: frame / raw Box2D, median of 5 plays' ratios (shown)", "BM_PhysicsWorldFrames/100",
     "ours_mean_us", "raw_mean_us", None),
    ("physics world N=500: frame / raw Box2D, median of 5 plays' ratios (shown)", "BM_PhysicsWorldFrames/500",
     "ours_mean_us", "raw_mean_us", None),
    ("physics world N=1000: frame / raw Box2D, median of 5 plays' ratios (shown)", "BM_PhysicsWorldFrames/1000",
     "ours_mean_us", "raw_mean_us", None),
    # The step's own cost of drawing: against undrawn frames paced to the drawn frames' length
    # (both steps then start equally cold, as in the paced program); back to back is shown beside.
    ("physics world N=500 drawn: step / undrawn step, same frame length", "BM_PhysicsWorldDrawn/500", "step_drawn_us",
     "step_waited_us", 1.2),
    ("physics world N=500 drawn: step / undrawn step back to back (shown)", "BM_PhysicsWorldDrawn/500",
     "step_drawn_us", "step_undrawn_us", None),
    ("500 sprites and a panel: p99 / the same drawn the plain way (shown)", "BM_500SpritesAndPanel", "p99_ms",
     "plain_p99_ms", None),
    ("start to first frame (ms, slowest of 20)", "BM_StartToFirstFrame", "max_ms", None, 250.0),
]
# Ratios a benchmark works out itself, run by run, from the two sides measured
# in the same run: with several plays, the median of those ratios, not the median
# of one side over the median of the other (which pairs different runs, so a
# change in the machine's load between runs shows up as a difference).
PAIRED_RATIO = {("ours_mean_us", "raw_mean_us"): "ratio", ("least_ours_mean_us", "least_raw_mean_us"): "least_ratio"}
# Peak memory of a scenario less the bare GL program's (the GL driver's own
# floor on this machine: ~95-99 MB with llvmpipe), in MB.
RSS_LIMIT_MB = 100


def fmt(ms):
    return "-" if ms is None else f"{ms:.3f}"


def micro_rows(path):
    with open(path) as f:
        data = json.load(f)
    rows = []
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["name"].replace("/iterations:", "/i")
        name = name.split("/i")[0] if "/i" in name and name.split("/i")[-1].isdigit() else name
        if b.get("error_occurred"):
            rows.append(["micro", name, "-", "-", "-", "-", "not run", b.get("error_message", "")])
            continue
        p50, p99, mx = b.get("p50_ms"), b.get("p99_ms"), b.get("max_ms")
        if p50 is None:  # no per-run samples: the mean time per iteration
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b.get("time_unit", "ns")]
            p50 = b["real_time"] * scale
        budget = ""
        if name in BUDGETS:
            which, limit = BUDGETS[name]
            got = {"p50": p50, "p99": p99, "max": mx}[which]
            budget = "ok" if got is not None and got < limit else f"OVER: {which} >= {limit:g}"
        unit = "ms"
        if p50 < 0.1:
            unit = "us"
            p50, p99, mx = (None if v is None else v * 1000 for v in (p50, p99, mx))
        skip = {"p50_ms", "p99_ms", "max_ms", "name", "run_name", "run_type", "repetitions", "repetition_index",
                "threads", "iterations", "real_time", "cpu_time", "time_unit", "family_index",
                "per_family_instance_index", "aggregate_name", "aggregate_unit", "items_per_second", "label"}
        notes = " ".join(f"{k}={v:.4g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
        rows.append(["micro", name, fmt(p50), fmt(p99), fmt(mx), unit, budget, notes])
    return rows


def counters(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred") or (b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median"):
            continue
        name = b["name"].split("/iterations:")[0].split("/manual_time")[0]
        out[name] = b
    return out


def budget_rows(micro_path, scenario_rows):
    got = counters(micro_path)
    rows = []
    for title, bench, fig, floor, limit in RATIO_BUDGETS:
        b = got.get(bench)
        if b is None or b.get(fig) is None or (floor and not b.get(floor)):
            rows.append([title, "-", "-", "-", "-" if limit is None else f"{limit:g}", "not run"])
            continue
        v = b[fig]
        if floor:
            paired = PAIRED_RATIO.get((fig, floor))
            ratio = b[paired] if paired and b.get(paired) is not None else v / b[floor]
            if limit is None:
                rows.append([title, f"{v:.3f}", f"{b[floor]:.3f}", f"{ratio:.2f}", "-", "-"])
                continue
            rows.append([title, f"{v:.3f}", f"{b[floor]:.3f}", f"{ratio:.2f}", f"{limit:g}",
                         "holds" if ratio <= limit else "OVER"])
        elif limit is None:
            rows.append([title, f"{v:.3f}", "-", "-", "-", "-"])
        else:
            rows.append([title, f"{v:.3f}", "-", "-", f"{limit:g}", "holds" if v < limit else "OVER"])
    # Memory: each scenario's peak less the floor its row names (rss_floor_mb:
    # the peak of a GL program with nothing of ours, the driver's own share here).
    peaks = []
    for r in scenario_rows:
        got = dict(w.split("=", 1) for w in r[7].split() if "=" in w)
        try:
            peak, floor = float(got["rss_peak_mb"]), float(got.get("rss_floor_mb", 0))
        except (KeyError, ValueError):
            continue
        peaks.append((peak - floor, peak, floor, r[1]))
    if peaks:
        ours, peak, floor, name = max(peaks)
        rows.append([f"peak memory less a bare GL program's, every scenario (MB; most: {name})", f"{ours:.0f}",
                     f"{floor:.0f}", "-", f"{RSS_LIMIT_MB}", "holds" if ours < RSS_LIMIT_MB else "OVER"])
        whole = max(peaks, key=lambda p: p[1])
        rows.append([f"peak memory, whole process (shown; most: {whole[3]})", f"{whole[1]:.0f}", f"{whole[2]:.0f}",
                     "-", "-", "-"])
    return rows


def print_table(head, rows, last_free=True):
    n = len(head)
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(n)]
    line = lambda r: "  ".join(r[i] if (last_free and i == n - 1) else r[i].ljust(widths[i]) for i in range(n)).rstrip()
    print(line(head))
    print(line(["-" * w for w in widths]))
    for r in rows:
        print(line(r))


def main():
    rows = micro_rows(sys.argv[1]) if len(sys.argv) > 1 else []
    if len(sys.argv) > 2:
        with open(sys.argv[2]) as f:
            for line in f:
                line = line.rstrip("\n")
                if line:
                    rows.append((line.split("\t") + [""] * 8)[:8])
    head = ["kind", "name", "p50", "p99", "max", "unit", "budget", "notes"]
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(7)]
    line = lambda r: "  ".join(r[i].ljust(widths[i]) if i < 7 else r[i] for i in range(8)).rstrip()
    print(line(head))
    print(line(["-" * w for w in widths] + ["-----"]))
    for r in rows:
        print(line(r))
    if len(sys.argv) > 1:
        print()
        print_table(["budget", "ours", "floor", "ratio", "limit", "holds"],
                    budget_rows(sys.argv[1], [r for r in rows if r[0] == "scenario"]))


if __name__ == "__main__":
    main()
