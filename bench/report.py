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
    machine falls on all of them alike. Each program is (name, path, env)."""
    mapped = {p[0]: [] for p in programs}
    rss = {p[0]: [] for p in programs}
    for _ in range(runs):
        for name, program, env in programs:
            out = subprocess.run([probe, "1", "700", program], capture_output=True, text=True, check=True,
                                 env=env).stdout
            ms, kb = out.split()
            if float(ms) < 0:
                sys.exit(f"bench: {name} did not map its window")
            mapped[name].append(float(ms))
            rss[name].append(int(kb) / 1024)
    return mapped, rss


def drop_caches():
    """Empties the page cache, as after a reboot; False when not allowed."""
    try:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def cold_startup(programs):
    """Start to window mapped with an empty page cache before each start:
    the program, its libraries and the files the search reads come from
    the disk. None when the cache cannot be emptied (not root)."""
    mapped = {p[0]: [] for p in programs}
    for _ in range(max(3, runs // 4)):
        for name, program, env in programs:
            if not drop_caches():
                return None
            out = subprocess.run([probe, "1", "100", program], capture_output=True, text=True, check=True,
                                 env=env).stdout
            ms = float(out.split()[0])
            if ms < 0:
                sys.exit(f"bench: {name} did not map its window (cold)")
            mapped[name].append(ms)
    return mapped


def fields_filled():
    program = os.path.join(build, "bench", "fields_probe")
    times = []
    for _ in range(runs):
        env = dict(plain, VELINFO_BENCH_T0_NS=str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)))
        out = subprocess.run([program], capture_output=True, text=True, env=env, timeout=30).stdout
        times.append(float(out.split()[0]))
    return times


def micro():
    out = subprocess.run([os.path.join(build, "bench", "micro_bench"), "--benchmark_format=json",
                          f"--benchmark_repetitions={max(runs, 3)}", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_min_time=0.05" if runs < 20 else "--benchmark_min_time=0.2"],
                         capture_output=True, text=True, check=True, env=realistic).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            results.setdefault(b["run_name"].split("/")[0], []).append(b["real_time"])
    return results


def event_gaps():
    """The window's longest pause between two handled events during a
    lookup: a normal reply, and one whose service stalls for 2 s; and
    during a server check that gets no answer (three tries)."""
    out = subprocess.run([os.path.join(build, "bench", "event_gap_probe"), str(min(runs, 5))],
                         capture_output=True, text=True, timeout=180, env=plain).stdout.split()
    return [float(out[0])], [float(out[1])], [float(out[2])]


def search(homes, probe_dir=None):
    """The search alone in each home: median milliseconds, and the
    megabytes of files it read (the process's read count, not the program's
    own word)."""
    results = {}
    for name, env in homes:
        out = subprocess.run([os.path.join(probe_dir or bench, "search_probe"), str(runs)], capture_output=True,
                             text=True, check=True, env=env).stdout.split()
        results[name] = (float(out[0]), int(out[1]) / 1e6)
    return results


bench = os.path.join(build, "bench")
# The game in the home's ~/.wine, or in a realistic player's home where the
# search reads every prefix before it finds the game; a heavy home of
# hundreds of other games' prefixes, with the game in a Lutris prefix named
# for it and with no game at all; the game in Steam's own prefix, with and
# without twenty 1 MiB Lutris files beside it.
plain = dict(os.environ, WINEPREFIX="", XDG_DATA_HOME="", XDG_CONFIG_HOME="")
homes = os.environ["VELINFO_BENCH_HOMES"]
realistic = dict(plain, HOME=os.path.join(homes, "realistic"))
heavy = dict(plain, HOME=os.path.join(homes, "heavy"))
heavy_none = dict(plain, HOME=os.path.join(homes, "heavy-no-game"))
large = dict(plain, HOME=os.path.join(homes, "large-files"))
small = dict(plain, HOME=os.path.join(homes, "no-large-files"))
hostile = dict(plain, HOME=os.path.join(homes, "hostile"))
# The game as a non-Steam game under Proton, listed after 2,600 emulated
# games' shortcuts, and alone; a home of launcher files that only the
# search's budget ends.
roms = dict(plain, HOME=os.path.join(homes, "roms"))
no_roms = dict(plain, HOME=os.path.join(homes, "no-roms"))
budget = dict(plain, HOME=os.path.join(homes, "budget"))
velinfo = os.path.join(build, "velinfo")
programs = [("bare", os.path.join(bench, "bare_frame"), plain),
            ("widgets", os.path.join(bench, "widgets_frame"), plain),
            ("velinfo", velinfo, plain),
            ("realistic", velinfo, realistic),
            ("heavy", velinfo, heavy),
            ("heavy-none", velinfo, heavy_none),
            ("large", velinfo, large),
            ("small", velinfo, small),
            ("hostile", velinfo, hostile),
            ("roms", velinfo, roms),
            ("no-roms", velinfo, no_roms),
            ("budget", velinfo, budget),
            ("portable", os.path.join(build, "portable", "velinfo"), plain),
            ("unhardened", os.path.join(build, "unhardened", "velinfo"), heavy_none)]
mapped, rss = startup(programs)
bare_map, widgets_map, vel_map, home_map = (mapped[p[0]] for p in programs[:4])
searched = search([("plain", plain), ("realistic", realistic), ("heavy", heavy), ("heavy-none", heavy_none),
                   ("large", large), ("small", small), ("hostile", hostile), ("roms", roms),
                   ("no-roms", no_roms), ("budget", budget)])
# The hardening flags' cost: the search alone, many times, where it reads
# the most.
hardening = [search([("heavy-none", heavy_none)])["heavy-none"][0] for _ in range(3)]
unhardening = [search([("heavy-none", heavy_none)], os.path.join(build, "unhardened", "bench"))["heavy-none"][0]
               for _ in range(3)]
cold = cold_startup([("velinfo", velinfo, plain), ("heavy", velinfo, heavy), ("heavy-none", velinfo, heavy_none)])
bare_rss, widgets_rss, vel_rss = rss["bare"], rss["widgets"], rss["velinfo"]
filled = fields_filled()
m = micro()
lookup, raw, key, search_times = m["AddressLookup"], m["RawSocketGet"], m["KeyRead"], m["GameSearch"]
check, raw_udp = m["ServerCheck"], m["RawUdpRoundTrip"]
gap_normal, gap_stalled, gap_check = event_gaps()

rows = []


def row(name, mine, mine_unit, base, base_name, target):
    med, lo, hi = stats(mine)
    if base is None:
        rows.append(f"| {name} | {med:.1f} ({lo:.1f}–{hi:.1f}) {mine_unit} | {base_name} | — | {target} |")
        return
    bmed, blo, bhi = stats(base) if isinstance(base, list) else (base, base, base)
    rows.append(f"| {name} | {med:.1f} ({lo:.1f}–{hi:.1f}) {mine_unit} | {bmed:.1f} ({blo:.1f}–{bhi:.1f}) {mine_unit}, {base_name} "
                f"| {med / bmed:.2f}× | {target} |")


row("start to window mapped, the shipped build (tarball and .deb)", mapped["portable"], "ms", bare_map,
    "bare wxFrame", "≤ 1.1×")
row("start to window mapped, the developers' build (Debian's shared libraries)", vel_map, "ms", bare_map,
    "bare wxFrame", "—")
row("start to window mapped, the developers' build", vel_map, "ms", widgets_map, "same widgets, no readers", "—")
row("start to window mapped, a realistic player's home", home_map, "ms", widgets_map, "same widgets, no readers",
    "≤ 1.05×")
row("start to window mapped, a realistic player's home", home_map, "ms", vel_map, "velinfo, the game in ~/.wine",
    "—")
row("start to window mapped, a heavy home: the game in a Lutris prefix named for it", mapped["heavy"], "ms", vel_map,
    "velinfo, the game in ~/.wine", "≤ 1.05×")
row("start to window mapped, the heavy home without the game", mapped["heavy-none"], "ms", vel_map,
    "velinfo, the game in ~/.wine", "≤ 1.2×")
row("start to window mapped, a home of hostile launcher files, the game in a prefix nothing names",
    mapped["hostile"], "ms", vel_map, "velinfo, the game in ~/.wine", "≤ 1.1×")
if cold is None:
    rows.append("| start to window mapped, cold page cache | skipped: emptying the page cache needs root | — | — | — |")
else:
    row("start to window mapped, cold page cache, the game in ~/.wine", cold["velinfo"], "ms", None, "—", "—")
    row("start to window mapped, cold page cache, the heavy home", cold["heavy"], "ms", cold["velinfo"],
        "velinfo, the game in ~/.wine, cold", "—")
    row("start to window mapped, cold page cache, the heavy home without the game", cold["heavy-none"], "ms",
        cold["velinfo"], "velinfo, the game in ~/.wine, cold", "—")
row("start to window mapped, 2,600 emulated games' shortcuts, the game a non-Steam game under Proton", mapped["roms"],
    "ms", mapped["no-roms"], "the same home with the game's shortcut alone", "≤ 1.1×")
row("start to window mapped, launcher files that only the search's budget ends", mapped["budget"], "ms", None, "—",
    "≤ 1500 ms")
row("start to window mapped, twenty 1 MiB Lutris files, the game in Steam's prefix", mapped["large"], "ms",
    mapped["small"], "the same home without those files", "≤ 1.1×")
row("peak RSS after the start-up refresh, the shipped build", rss["portable"], "MiB", bare_rss, "bare wxFrame",
    "≤ 1.1×")
row("peak RSS after the start-up refresh, the developers' build", vel_rss, "MiB", bare_rss, "bare wxFrame", "—")
row("peak RSS after the start-up refresh, the developers' build", vel_rss, "MiB", widgets_rss, "same widgets, no readers", "—")
row("start to window mapped, the shipped build", mapped["portable"], "ms", widgets_map, "same widgets, no readers",
    "≤ 1.05×")
row("peak RSS after the start-up refresh, the shipped build", rss["portable"], "MiB", widgets_rss,
    "same widgets, no readers", "≤ 1.1×")
row("start to window mapped, the heavy home without the game: hardened", mapped["heavy-none"], "ms",
    mapped["unhardened"], "built without the hardening flags", "—")
row("search alone, the heavy home without the game: hardened", hardening, "ms", unhardening,
    "built without the hardening flags", "—")
row("address lookup, loopback", lookup, "µs", raw, "raw-socket GET", "≤ 1.5×")
row("key read, nwncdkey.ini", key, "µs", None, "—", "≤ 50 µs")
row("search of a realistic player's home (micro-benchmark)", [t / 1000 for t in search_times], "ms", None, "—", "—")
for name, label in [("plain", "the game in ~/.wine"), ("realistic", "a realistic player's home"),
                    ("heavy", "the heavy home"), ("heavy-none", "the heavy home without the game"),
                    ("large", "twenty 1 MiB Lutris files"), ("small", "the same without them"),
                    ("hostile", "the home of hostile launcher files"),
                    ("roms", "2,600 emulated games' shortcuts"), ("no-roms", "the game's shortcut alone"),
                    ("budget", "launcher files that only the budget ends")]:
    ms, mb = searched[name]
    rows.append(f"| search alone, {label}: time; files read | {ms:.2f} ms; {mb:.1f} MB | — | — | — |")
row("longest pause of the window during a lookup, loopback", gap_normal, "ms", None, "—", "≤ 50 ms")
row("longest pause of the window during a lookup, service stalls 2 s", gap_stalled, "ms", None, "—", "≤ 50 ms")
row("server check, loopback (name and extended query)", check, "µs", raw_udp,
    "the same two queries by hand, raw UDP", "≤ 1.5×")
row("longest pause of the window during a server check that gets no answer", gap_check, "ms", None, "—",
    "≤ 50 ms")
floor = statistics.median(vel_map) + 100 + statistics.median(lookup) / 1000
row("start to both fields filled", filled, "ms", floor, "mapped + 100 ms timer + one lookup", "—")

mem_gib = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
print(f"{time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores, {mem_gib:.0f} GiB; "
      f"{runs} runs each; median (min–max).\n")
print("| figure | velinfo | baseline | ratio | target |")
print("|---|---|---|---|---|")
print("\n".join(rows))
