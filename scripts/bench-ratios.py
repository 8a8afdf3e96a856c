#!/usr/bin/env python3
"""Prints ours/reference ratios from Google Benchmark JSON files.

A benchmark names its variant in the second segment of its name: BM_Alloc/ours/64 is ours,
BM_Alloc/glibc/64 a reference for the same work (or in the third, after a case name shared by
ours and its references: BM_DelayedTweens/start/ours). Every reference is paired with the "ours"
entry whose other segments are the same; a variant whose name starts with "ours" is ours in
another form and no reference. A ratio below 1 means ours is faster.
"""
import json
import re
import sys

RUN_SETTING = re.compile(r"^(iterations|min_time|min_warmup_time|repeats):|^(real|manual|process)_time$")


def main(paths):
    rows = []
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        entries = {}
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "mean":
                continue
            if b.get("error_occurred"):  # its time measures nothing; run-benchmarks names it
                continue
            # A one-round benchmark that times nothing carries its figure in a counter (a cold
            # start measured once before the others): it is no reference. One timed by hand
            # (manual_time) does time its round.
            if (b.get("iterations") == 1 and "manual_time" not in b["name"]
                    and b["real_time"] * unit_scale(b["time_unit"]) < 50e3):
                continue
            parts = b["run_name"].split("/") if "run_name" in b else b["name"].split("/")
            # How a benchmark is run (a fixed round count, its minimum time, which clock counts
            # the rounds) is no part of the work: ours and a reference run differently still pair.
            parts = [p for p in parts if not RUN_SETTING.match(p)]
            if len(parts) < 2:
                continue
            t = b["real_time"] * unit_scale(b["time_unit"])
            # The variant is the second segment, or the third under a shared case name
            # (BM_DelayedTweens/start/ours): a group pairs only where one of its names says ours.
            for at in (1, 2):
                if at < len(parts):
                    key = (at,) + tuple(parts[:at] + parts[at + 1:])
                    entries.setdefault(key, {})[parts[at]] = t
        for key, variants in sorted(entries.items()):
            if "ours" not in variants:
                continue
            at, name = key[0], key[1:]
            for variant, t in sorted(variants.items()):
                # ours_cold, ours_shuffled_tree and the like are ours in another form.
                if variant.startswith("ours") or t == 0:
                    continue
                label = "/".join(name[:at] + (variant,) + name[at:])
                rows.append((label, variants["ours"] / t))
    if not rows:
        print("no benchmark pairs found")
        return 0
    width = max(len(r[0]) for r in rows)
    print("ratio ours/reference (below 1: ours is faster)")
    for label, ratio in rows:
        print(f"  {label.ljust(width)}  {ratio:8.3f}")
    return 0


def unit_scale(unit):
    return {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
