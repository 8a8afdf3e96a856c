#!/usr/bin/env python3
"""Prints ours/reference ratios from Google Benchmark JSON files.

A benchmark names its variant in the second segment of its name: BM_Alloc/ours/64 is ours,
BM_Alloc/glibc/64 a reference for the same work (or in the third, after a case name shared by
ours and its references: BM_DelayedTweens/start/ours). Every reference is paired with the "ours"
entry whose other segments are the same; a variant whose name starts with "ours" is ours in
another form and no reference. A ratio below 1 means ours is faster.

At the end comes the table of the frame-cost goals (GOALS): each goal's ratio in this run, met or
missed, with its information ratios beside it, and the window benchmark's frames over 20 ms
(scripts/window-benchmark, from window-benchmark.json beside the results) when it ran.
"""
import json
import os
import re
import sys

RUN_SETTING = re.compile(r"^(iterations|min_time|min_warmup_time|repeats):|^(real|manual|process)_time$")


# (benchmark, the reference ours is held against, the largest ratio that meets the goal, the
# references shown beside it for information). A goal holds at every size its benchmark runs at.
GOALS = [
    ("BM_Frame", "fair", 2.0, []),
    ("BM_BehaviourUpdate", "entryfloor", 1.5, []),
    ("BM_ReadSmallObjects", "plain", 1.5, ["memcpy"]),
    ("BM_MeshDecompress", "shift_mask", 1.5, []),
    ("BM_TrailStrip", "plain_loop", 1.5, []),
    ("BM_GUIScrollViewRepaint", "groups_and_bar_draws", 1.5, []),
    # The game's paths in C#, against the plainest C# of the same work on the same runtime; the
    # C++ of the same work beside it.
    ("BM_MeshGraphBuild", "csharp_floor", 1.3, ["cpp_same_build"]),
    ("BM_MeshNodeBlockLoad", "csharp_floor", 1.3, ["plain_read"]),
    ("BM_GridCacheLoad1024", "csharp_floor", 1.3, ["raw_reader"]),
    ("BM_QueuedPaths", "csharp_floor", 1.3, ["cpp_astar"]),
    ("BM_MeshLinecast", "csharp_floor", 1.3, ["detour_raycast"]),
    ("BM_VoxelStages", "csharp_floor", 1.3, ["recast"]),
    ("BM_JpegEncode", "csharp_floor", 1.3, ["cjpeg_nosimd"]),
    ("BM_ButtonRecord", "csharp_floor", 1.3, ["direct_by_ref"]),
]
WINDOW_GOAL = 1.0  # per cent of a mission's frames over 20 ms


def main(paths):
    rows, pairs = [], []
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
                pairs.append((name, variant, variants["ours"] / t))
    if not rows:
        print("no benchmark pairs found")
    else:
        width = max(len(r[0]) for r in rows)
        print("ratio ours/reference (below 1: ours is faster)")
        for label, ratio in rows:
            print(f"  {label.ljust(width)}  {ratio:8.3f}")
    window = None
    folders = {os.path.dirname(os.path.abspath(p)) for p in paths}
    for folder in sorted(folders):
        candidate = os.path.join(folder, "window-benchmark.json")
        if os.path.exists(candidate):
            with open(candidate) as f:
                window = json.load(f)
    print_goals(pairs, window)
    return 0


def print_goals(pairs, window):
    """The goal table: one line per goal and size, with this run's ratio and met or missed."""
    lines = []
    for bench, reference, limit, informative in GOALS:
        found = False
        for name, variant, ratio in pairs:
            if name[0] != bench or variant != reference:
                continue
            found = True
            size = "/".join(name[1:])
            info = []
            for other in informative:
                for n, v, r in pairs:
                    if n == name and v == other:
                        info.append(f"÷ {other} {r:.2f}")
            lines.append((f"{bench}{'/' + size if size else ''} ÷ {reference}", f"{ratio:.2f}",
                          f"≤ {limit}", "met" if ratio <= limit else "missed", ", ".join(info)))
        if not found:
            # No reference in this run: the information ratios still say where ours stands.
            info = [f"{'/'.join(n[1:]) + ' ' if n[1:] else ''}÷ {v} {r:.2f}"
                    for n, v, r in pairs if n[0] == bench and v in informative]
            lines.append((f"{bench} ÷ {reference}", "-", f"≤ {limit}", "not measured", ", ".join(info)))
    if window is None:
        lines.append(("window: frames over 20 ms", "-", f"≤ {WINDOW_GOAL} %", "not measured", ""))
    else:
        by_profile = {}
        for r in window.get("results", []):
            by_profile.setdefault(r["profile"], []).append(r)
        for profile, results in sorted(by_profile.items()):
            played = [r for r in results if "error" not in r]
            failed = len(results) - len(played)
            if not played:
                lines.append((f"window {profile}: frames over 20 ms", "-", f"≤ {WINDOW_GOAL} %",
                               "missed", f"{failed} missions failed to play"))
                continue
            worst = max(played, key=lambda r: r["share"])
            frames = sum(r["frames"] for r in played)
            over = sum(r["over20"] for r in played)
            met = worst["share"] <= WINDOW_GOAL and failed == 0
            lines.append((f"window {profile}: frames over 20 ms, worst mission ({worst['mission']})",
                          f"{worst['share']:.2f} %", f"≤ {WINDOW_GOAL} %", "met" if met else "missed",
                          f"all {len(played)} missions {100.0 * over / max(1, frames):.2f} %"
                          + (f", {failed} failed to play" if failed else "")))
    width = [max(len(line[i]) for line in lines) for i in range(4)]
    print("goals of the frame-cost issue (this run)")
    for line in lines:
        cells = [line[i].ljust(width[i]) if i != 1 else line[i].rjust(width[i]) for i in range(4)]
        print(("  " + "  ".join(cells) + (f"  ({line[4]})" if line[4] else "")).rstrip())


def unit_scale(unit):
    return {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
