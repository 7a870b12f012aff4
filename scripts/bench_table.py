#!/usr/bin/env python3
"""Prints the benchmark table: Google Benchmark's JSON (micro rows) and the
scenario rows (tab-separated: kind, name, p50, p99, max, unit, budget, notes)."""
import json
import sys


# Budgets of micro rows: figure that must stay under the limit (in ms).
BUDGETS = {"BM_500SpritesAndPanel": ("p99", 1.5), "BM_StartToFirstFrame": ("max", 300.0)}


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


if __name__ == "__main__":
    main()
