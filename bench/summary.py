#!/usr/bin/env python3
"""Prints each benchmark's ratios beside the figure and the anchor they
compare, from Google Benchmark's JSON files (`--benchmark_out`):

    bench/summary.py FILE.json...

A ratio is a counter named `vs_<anchor>` or `<figure>_vs_<anchor>`. Its
anchor is the counter of that run named `<anchor>` or starting with
`<anchor>_` (a floor, `dd`, `cp` + `sync` timed in the same run); an anchor
with no counter of its own (`target`) is the fixed goal the benchmark names.
Its figure is the counter named `<figure>`, or the run's own time.
"""
import json
import os
import sys


def number(value):
    if abs(value) >= 100:
        return f"{value:.0f}"
    return f"{value:.3g}"


UNITS = ("_us", "_ms", "_s", "_mib")


def counter(run, name):
    """The counter `name`, else the one that names it with a unit (a
    measured time before any other), the shortest first."""
    if name in run:
        return name, run[name]
    found = [key for key, value in run.items()
             if key.startswith(name + "_") and isinstance(value, (int, float)) and "vs_" not in key]
    if not found:
        return None
    found.sort(key=lambda key: (not key.endswith(UNITS), key.count("_"), len(key)))
    return found[0], run[found[0]]


def lines(run):
    for key, ratio in run.items():
        if not isinstance(ratio, (int, float)) or "vs_" not in key:
            continue
        figure_name, _, anchor_name = key.rpartition("vs_")
        figure_name = figure_name.rstrip("_")
        figure = counter(run, figure_name) if figure_name else None
        if figure is None:
            figure = ("time_" + run.get("time_unit", ""), run.get("real_time", 0.0))
        anchor = counter(run, anchor_name)
        anchor_text = f"{anchor[0]} {number(anchor[1])}" if anchor else f"fixed {anchor_name}"
        yield f"  {figure[0]} {number(figure[1])}  against {anchor_text}  ratio {number(ratio)}"


def main(paths):
    for path in paths:
        try:
            with open(path) as file:
                runs = json.load(file).get("benchmarks", [])
        except (OSError, ValueError):
            continue
        # The file's name first: the same benchmark may run twice, offscreen
        # and under Xvfb, and only the file tells the two apart.
        header = f"== {os.path.basename(path)}"
        for run in runs:
            found = list(lines(run))
            if found:
                if header:
                    print(header)
                    header = None
                print(run["name"])
                print("\n".join(found))


if __name__ == "__main__":
    main(sys.argv[1:])
