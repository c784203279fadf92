#!/usr/bin/env python3
"""Runs the measurements for scripts/bench and prints one Markdown table."""
import json
import os
import statistics
import subprocess
import sys
import time

build, runs = sys.argv[1], int(sys.argv[2])
probe = os.path.join(build, "bench", "startup_probe")


def stats(values):
    return statistics.median(values), min(values), max(values)


def startup(programs):
    """Interleaves the programs run by run, so that a noisy moment of the
    machine falls on all of them alike."""
    mapped = {p: [] for p in programs}
    rss = {p: [] for p in programs}
    for _ in range(runs):
        for program in programs:
            out = subprocess.run([probe, "1", "700", program], capture_output=True, text=True, check=True).stdout
            ms, kb = out.split()
            if float(ms) < 0:
                sys.exit(f"bench: {program} did not map its window")
            mapped[program].append(float(ms))
            rss[program].append(int(kb) / 1024)
    return mapped, rss


def fields_filled():
    program = os.path.join(build, "bench", "fields_probe")
    times = []
    for _ in range(runs):
        env = dict(os.environ, VELINFO_BENCH_T0_NS=str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)))
        out = subprocess.run([program], capture_output=True, text=True, env=env, timeout=30).stdout
        times.append(float(out.split()[0]))
    return times


def micro():
    out = subprocess.run([os.path.join(build, "bench", "micro_bench"), "--benchmark_format=json",
                          f"--benchmark_repetitions={max(runs, 3)}", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_min_time=0.05" if runs < 20 else "--benchmark_min_time=0.2"],
                         capture_output=True, text=True, check=True).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            results.setdefault(b["run_name"].split("/")[0], []).append(b["real_time"])
    return results


programs = [os.path.join(build, "bench", "bare_frame"), os.path.join(build, "bench", "widgets_frame"),
            os.path.join(build, "velinfo")]
mapped, rss = startup(programs)
(bare_map, widgets_map, vel_map), (bare_rss, widgets_rss, vel_rss) = \
    [mapped[p] for p in programs], [rss[p] for p in programs]
filled = fields_filled()
m = micro()
lookup, raw, key = m["AddressLookup"], m["RawSocketGet"], m["KeyRead"]

rows = []


def row(name, mine, mine_unit, base, base_name, target):
    med, lo, hi = stats(mine)
    if base is None:
        rows.append(f"| {name} | {med:.1f} ({lo:.1f}–{hi:.1f}) {mine_unit} | {base_name} | — | {target} |")
        return
    bmed, blo, bhi = stats(base) if isinstance(base, list) else (base, base, base)
    rows.append(f"| {name} | {med:.1f} ({lo:.1f}–{hi:.1f}) {mine_unit} | {bmed:.1f} ({blo:.1f}–{bhi:.1f}) {mine_unit}, {base_name} "
                f"| {med / bmed:.2f}× | {target} |")


row("start to window mapped", vel_map, "ms", bare_map, "bare wxFrame", "≤ 1.1×")
row("start to window mapped", vel_map, "ms", widgets_map, "same widgets, no readers", "—")
row("peak RSS after the start-up refresh", vel_rss, "MiB", bare_rss, "bare wxFrame", "≤ 1.1×")
row("peak RSS after the start-up refresh", vel_rss, "MiB", widgets_rss, "same widgets, no readers", "—")
row("address lookup, loopback", lookup, "µs", raw, "raw-socket GET", "≤ 1.5×")
row("key read, nwncdkey.ini", key, "µs", None, "—", "≤ 50 µs")
floor = statistics.median(vel_map) + 100 + statistics.median(lookup) / 1000
row("start to both fields filled", filled, "ms", floor, "mapped + 100 ms timer + one lookup", "—")

mem_gib = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
print(f"{time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores, {mem_gib:.0f} GiB; "
      f"{runs} runs each; median (min–max).\n")
print("| figure | velinfo | baseline | ratio | target |")
print("|---|---|---|---|---|")
print("\n".join(rows))
