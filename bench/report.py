#!/usr/bin/env python3
"""Runs the measurements for scripts/bench and prints one Markdown table.

Every row of a home is checked in the same run: beside each timed start of
velinfo in a home, the folder probe (the same program) reports what the
window's folder field showed once the search had ended, and the search
probe what the search found. A home that holds the game must show a folder
whose key a refresh reads, every time; one without the game must not. A
row whose check failed prints no figure, and the bench ends with status 1:
a search that gave up early cannot make its rows look faster.

Figures are medians of the runs given in the row's own column, with the
smallest and largest beside them; a figure that is one measured value or a
sum of other rows' medians says so."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

build, runs = sys.argv[1], int(sys.argv[2])
bench = os.path.join(build, "bench")
probe = os.path.join(bench, "startup_probe")
folder_probe = os.path.join(bench, "folder_probe")

# What each home's window must show: "key" (the game found, its key read),
# "nokey" (no game there), None (not a home of velinfo's: nothing to check).
failures = {}


def fail(name, why):
    failures.setdefault(name, []).append(why)


def stats(values):
    return statistics.median(values), min(values), max(values)


def shown(name, env, expect):
    """Start to the search's answer in the folder field, and its check."""
    env = dict(env, VELINFO_BENCH_T0_NS=str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)))
    try:
        out = subprocess.run([folder_probe], capture_output=True, text=True, env=env, timeout=120).stdout
    except subprocess.TimeoutExpired:
        fail(name, "the folder never came")
        return None
    parts = out.split(" ", 2)
    if len(parts) < 3:
        fail(name, "the folder probe said nothing")
        return None
    ms, key, folder = float(parts[0]), parts[1], parts[2].strip()
    if key != expect:
        fail(name, f"the window showed '{folder}' ({key}), want {expect}")
    return ms


def startup(programs, count):
    """Interleaves the programs run by run, so that a noisy moment of the
    machine falls on all of them alike. Each program is (name, path, env,
    expect); beside each start of a home, the folder probe's check."""
    mapped = {p[0]: [] for p in programs}
    rss = {p[0]: [] for p in programs}
    folder = {p[0]: [] for p in programs}
    for _ in range(count):
        for name, program, env, expect in programs:
            out = subprocess.run([probe, "1", "700", program], capture_output=True, text=True, check=True,
                                 env=env).stdout
            ms, kb = out.split()
            if float(ms) < 0:
                sys.exit(f"bench: {name} did not map its window")
            mapped[name].append(float(ms))
            rss[name].append(int(kb) / 1024)
            if expect:
                ms = shown(name, env, expect)
                if ms is not None:
                    folder[name].append(ms)
    return mapped, rss, folder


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
    program = os.path.join(bench, "fields_probe")
    times = []
    for _ in range(runs):
        env = dict(plain, VELINFO_BENCH_T0_NS=str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)))
        out = subprocess.run([program], capture_output=True, text=True, env=env, timeout=30).stdout
        times.append(float(out.split()[0]))
    return times


def micro():
    out = subprocess.run([os.path.join(bench, "micro_bench"), "--benchmark_format=json",
                          f"--benchmark_repetitions={max(runs, 3)}", "--benchmark_enable_random_interleaving=true",
                          "--benchmark_min_time=0.05" if runs < 20 else "--benchmark_min_time=0.2"],
                         capture_output=True, text=True, check=True, env=realistic).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            results.setdefault(b["run_name"].split("/")[0], []).append(b["real_time"])
    return results


def event_gaps():
    """The window's longest pause between two handled events, one figure
    per lookup (a normal reply; one whose service stalls for 2 s), per
    server check that gets no answer, and for the key's read from a share
    whose first look-up is answered after 12 s (one run)."""
    with tempfile.TemporaryDirectory() as temp:
        folder = os.path.join(temp, "slow-key-share", "NWN")
        os.makedirs(folder)
        with open(os.path.join(folder, "nwncdkey.ini"), "w") as key:
            key.write("Key1=ABCDE-FGHIJ-KLMNO-PQRST\n")
        env = dict(plain, LD_PRELOAD=slow, VELINFO_SLOW_PATH="slow-key-share", VELINFO_SLOW_MS="12000",
                   VELINFO_SLOW_ONCE="1", VELINFO_BENCH_SLOW_KEY=folder)
        out = subprocess.run([os.path.join(bench, "event_gap_probe"), str(min(runs, 5))],
                             capture_output=True, text=True, timeout=240, env=env).stdout
    gaps = {line.split()[0]: [float(v) for v in line.split()[1:]] for line in out.splitlines() if line.split()}
    return gaps["normal"], gaps["stalled"], gaps["check"], gaps["slowkey"]


def main_thread_wakeups(pid):
    """How often the process's main thread (the window's) has been woken."""
    with open(f"/proc/{pid}/task/{pid}/status") as status:
        fields = dict(line.split(":", 1) for line in status if ":" in line)
    return int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])


def idle_wakeups(programs, seconds=30):
    """The window thread's wake-ups in `seconds`, each program left alone
    after its start (all of them at once, so that the same moments count)."""
    started = [subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
               for _, program, env in programs]
    try:
        time.sleep(3)  # mapped, the start-up refresh done
        before = [main_thread_wakeups(p.pid) for p in started]
        time.sleep(seconds)
        after = [main_thread_wakeups(p.pid) for p in started]
    finally:
        for p in started:
            p.kill()
            p.wait()
    return {name: [b - a] for (name, _, _), a, b in zip(programs, before, after)}


def search_once(name, env, expect, probe_dir=bench):
    """One search in a process of its own: milliseconds and megabytes read,
    or None (and the row refused) when it did not find what the home holds."""
    done = subprocess.run([os.path.join(probe_dir, "search_probe"), "1"], capture_output=True, text=True,
                          env=dict(env, VELINFO_BENCH_EXPECT_GAME="1" if expect == "key" else "0"))
    if done.returncode == 3:
        fail(name, "the search alone did not find what the home holds")
        return None
    out = done.stdout.split()
    return float(out[0]), int(out[1]) / 1e6


def search(homes):
    """The search alone in each home: the medians of `runs` searches (each
    its own process, the homes interleaved), and the megabytes of files the
    first read (the process's read count, not the program's own word)."""
    times = {name: [] for name, _, _ in homes}
    read = {}
    for _ in range(runs):
        for name, env, expect in homes:
            result = search_once(name, env, expect)
            if result:
                times[name].append(result[0])
                read.setdefault(name, result[1])
    return times, read


plain = dict(os.environ, WINEPREFIX="", XDG_DATA_HOME="", XDG_CONFIG_HOME="")
homes = os.environ["VELINFO_BENCH_HOMES"]


def home(name, **extra):
    return dict(plain, HOME=os.path.join(homes, name), **extra)


# The game in the home's ~/.wine, or in a realistic player's home where the
# search reads every prefix before it finds the game; a heavy home of
# hundreds of other games' prefixes, with the game in a Lutris prefix named
# for it and with no game at all; the game in Steam's own prefix, with and
# without twenty 1 MiB Lutris files beside it; the game as a non-Steam game
# under Proton, listed after 2,600 emulated games' shortcuts, and alone; a
# home of launcher files that only the search's budget ends.
realistic, heavy, heavy_none = home("realistic"), home("heavy"), home("heavy-no-game")
large, small, hostile = home("large-files"), home("no-large-files"), home("hostile")
roms, no_roms, budget = home("roms"), home("no-roms"), home("budget")
# Homes whose game only the desktop's general records name: a menu entry
# among 150 others, and the Czech desktop's Documents folder.
menu, documents = home("menu-entry"), home("documents")
# Slow storage, made by the slow_storage library: a Steam library on a
# share that answers its first look-up after 3 s; the 120 prefixes of an
# ordinary Lutris library on a cold spinning disk (7 ms a look-up, a
# seek's time at about 150 reads a second).
slow = os.path.join(bench, "libslow_storage.so")
slow_share = home("network-library", LD_PRELOAD=slow, VELINFO_SLOW_PATH="slow-share", VELINFO_SLOW_MS="3000",
                  VELINFO_SLOW_ONCE="1")
lutris_cold = home("lutris-library", LD_PRELOAD=slow, VELINFO_SLOW_PATH="/Games/", VELINFO_SLOW_MS="7")
velinfo = os.path.join(build, "velinfo")
programs = [("bare", os.path.join(bench, "bare_frame"), plain, None),
            ("widgets", os.path.join(bench, "widgets_frame"), plain, None),
            ("velinfo", velinfo, plain, "key"),
            ("realistic", velinfo, realistic, "key"),
            ("heavy", velinfo, heavy, "key"),
            ("heavy-none", velinfo, heavy_none, "nokey"),
            ("large", velinfo, large, "key"),
            ("small", velinfo, small, "key"),
            ("hostile", velinfo, hostile, "key"),
            ("roms", velinfo, roms, "key"),
            ("no-roms", velinfo, no_roms, "key"),
            ("budget", velinfo, budget, "key"),
            ("menu", velinfo, menu, "key"),
            ("documents", velinfo, documents, "key"),
            ("portable", os.path.join(build, "portable", "velinfo"), plain, None),
            ("portable-unhardened", os.path.join(build, "portable-unhardened", "velinfo"), plain, None),
            ("unhardened", os.path.join(build, "unhardened", "velinfo"), heavy_none, None)]
mapped, rss, folder = startup(programs, runs)
# The slow homes take seconds a start: fewer runs, interleaved with the
# plain start they are weighed against.
slow_runs = min(runs, 5)
slow_mapped, _, slow_folder = startup([("velinfo", velinfo, plain, "key"), ("slow-share", velinfo, slow_share, "key"),
                                       ("lutris-cold", velinfo, lutris_cold, "key")], slow_runs)
bare_map, widgets_map, vel_map, home_map = (mapped[p[0]] for p in programs[:4])
search_homes = [("plain", plain, "key"), ("realistic", realistic, "key"), ("heavy", heavy, "key"),
                ("heavy-none", heavy_none, "nokey"), ("large", large, "key"), ("small", small, "key"),
                ("hostile", hostile, "key"), ("roms", roms, "key"), ("no-roms", no_roms, "key"),
                ("budget", budget, "key"), ("menu", menu, "key"), ("documents", documents, "key")]
searched, read = search(search_homes)
# The hardening flags' cost: the search alone where it reads the most, the
# hardened and the unhardened program alternately, one search a process.
hardening, unhardening = [], []
for _ in range(runs):
    for times, probe_dir in ((hardening, bench), (unhardening, os.path.join(build, "unhardened", "bench"))):
        result = search_once("heavy-none", heavy_none, "nokey", probe_dir)
        if result:
            times.append(result[0])
cold = cold_startup([("velinfo", velinfo, plain), ("heavy", velinfo, heavy), ("heavy-none", velinfo, heavy_none)])
bare_rss, widgets_rss, vel_rss = rss["bare"], rss["widgets"], rss["velinfo"]
filled = fields_filled()
m = micro()
lookup, raw, key, search_times = m["AddressLookup"], m["RawSocketGet"], m["KeyRead"], m["GameSearch"]
check, raw_udp = m["ServerCheck"], m["RawUdpRoundTrip"]
gap_normal, gap_stalled, gap_check, gap_slow_key = event_gaps()
# A Steam library on a share that never answers: the search waits for ever.
dead_share = home("network-library", LD_PRELOAD=slow, VELINFO_SLOW_PATH="slow-share", VELINFO_SLOW_MS="-1")
wakeups = idle_wakeups([("bare", os.path.join(bench, "bare_frame"), plain), ("held", velinfo, dead_share),
                        ("ended", velinfo, plain)])

rows = []


def figure(values, unit):
    if len(values) == 1:
        return f"{values[0]:.1f} {unit} (one value)"
    med, lo, hi = stats(values)
    return f"{med:.1f} ({lo:.1f}–{hi:.1f}) {unit}"


def row(name, mine, unit, base, base_name, target, checked=()):
    """A row; refused when a home it stands on failed its check."""
    refused = [f"{home}: {why}" for home in checked for why in failures.get(home, [])]
    if refused:
        rows.append(f"| {name} | refused: {'; '.join(sorted(set(refused)))} | — | — | — | {target} |")
        return
    if not mine:
        rows.append(f"| {name} | no measurement | — | — | — | {target} |")
        return
    if base is None:
        rows.append(f"| {name} | {figure(mine, unit)} | {len(mine)} | {base_name} | — | {target} |")
        return
    if isinstance(base, list):
        base_text, base_med = f"{figure(base, unit)}, {base_name}", statistics.median(base)
    else:
        base_text, base_med = f"{base:.1f} {unit}, {base_name}", base
    rows.append(f"| {name} | {figure(mine, unit)} | {len(mine)} | {base_text} | "
                f"{statistics.median(mine) / base_med:.2f}× | {target} |")


row("start to window mapped, the shipped build (tarball and .deb)", mapped["portable"], "ms", bare_map,
    "bare wxFrame", "≤ 1.1×")
row("start to window mapped, the developers' build (Debian's shared libraries)", vel_map, "ms", bare_map,
    "bare wxFrame", "—", ["velinfo"])
row("start to window mapped, the developers' build", vel_map, "ms", widgets_map, "same widgets, no readers", "—",
    ["velinfo"])
row("start to window mapped, a realistic player's home", home_map, "ms", widgets_map, "same widgets, no readers",
    "≤ 1.05×", ["realistic"])
row("start to window mapped, a realistic player's home", home_map, "ms", vel_map, "velinfo, the game in ~/.wine",
    "—", ["realistic", "velinfo"])
row("start to window mapped, a heavy home: the game in a Lutris prefix named for it", mapped["heavy"], "ms", vel_map,
    "velinfo, the game in ~/.wine", "≤ 1.05×", ["heavy", "velinfo"])
row("start to window mapped, the heavy home without the game", mapped["heavy-none"], "ms", vel_map,
    "velinfo, the game in ~/.wine", "≤ 1.2×", ["heavy-none", "velinfo"])
row("start to window mapped, a home of hostile launcher files, the game in a prefix nothing names",
    mapped["hostile"], "ms", vel_map, "velinfo, the game in ~/.wine", "≤ 1.1×", ["hostile", "velinfo"])
row("start to window mapped, launcher files that only the search's budget ends", mapped["budget"], "ms", vel_map,
    "velinfo, the game in ~/.wine", "≤ 1.1×", ["budget", "velinfo"])
row("start to window mapped, a Steam library on a share that answers after 3 s", slow_mapped["slow-share"], "ms",
    slow_mapped["velinfo"], "velinfo, the game in ~/.wine", "≤ 1.1×", ["slow-share", "velinfo"])
if cold is None:
    rows.append("| start to window mapped, cold page cache | skipped: emptying the page cache needs root | — | — | — | — |")
else:
    row("start to window mapped, cold page cache, the game in ~/.wine", cold["velinfo"], "ms", None, "—", "—",
        ["velinfo"])
    row("start to window mapped, cold page cache, the heavy home", cold["heavy"], "ms", cold["velinfo"],
        "velinfo, the game in ~/.wine, cold", "—", ["heavy", "velinfo"])
    row("start to window mapped, cold page cache, the heavy home without the game", cold["heavy-none"], "ms",
        cold["velinfo"], "velinfo, the game in ~/.wine, cold", "—", ["heavy-none", "velinfo"])
row("start to window mapped, 2,600 emulated games' shortcuts, the game a non-Steam game under Proton", mapped["roms"],
    "ms", mapped["no-roms"], "the same home with the game's shortcut alone", "≤ 1.1×", ["roms", "no-roms"])
row("start to window mapped, twenty 1 MiB Lutris files, the game in Steam's prefix", mapped["large"], "ms",
    mapped["small"], "the same home without those files", "≤ 1.1×", ["large", "small"])
row("start to folder shown, the game in ~/.wine", folder["velinfo"], "ms", None, "—", "—", ["velinfo"])
for name, label, target in [("realistic", "a realistic player's home", "—"), ("heavy", "the heavy home", "—"),
                            ("heavy-none", "the heavy home without the game (not found)", "—"),
                            ("hostile", "the home of hostile launcher files", "—"),
                            ("budget", "launcher files that only the search's budget ends", "—"),
                            ("menu", "the game named only by a menu entry among 150 others", "—"),
                            ("documents", "the Enhanced Edition only in the desktop's Documents", "—")]:
    row(f"start to folder shown, {label}", folder[name], "ms", folder["velinfo"], "the game in ~/.wine", target,
        [name, "velinfo"])
row("start to folder shown, a Steam library on a share that answers after 3 s", slow_folder["slow-share"], "ms",
    None, "—", "≤ 3500 ms", ["slow-share"])
row("start to folder shown, 120 Lutris games on a cold spinning disk (7 ms a look-up)", slow_folder["lutris-cold"],
    "ms", None, "—", "the right folder every run", ["lutris-cold"])
row("peak RSS after the start-up refresh, the shipped build", rss["portable"], "MiB", bare_rss, "bare wxFrame",
    "≤ 1.1×")
row("peak RSS after the start-up refresh, the developers' build", vel_rss, "MiB", bare_rss, "bare wxFrame", "—")
row("peak RSS after the start-up refresh, the developers' build", vel_rss, "MiB", widgets_rss, "same widgets, no readers", "—")
row("start to window mapped, the shipped build", mapped["portable"], "ms", widgets_map, "same widgets, no readers",
    "≤ 1.05×")
row("peak RSS after the start-up refresh, the shipped build", rss["portable"], "MiB", widgets_rss,
    "same widgets, no readers", "≤ 1.1×")
row("start to window mapped, the heavy home without the game: hardened", mapped["heavy-none"], "ms",
    mapped["unhardened"], "built without the hardening flags", "—", ["heavy-none"])
row("search alone, the heavy home without the game: hardened", hardening, "ms", unhardening,
    "built without the hardening flags (runs alternating)", "—", ["heavy-none"])
# The shipped build against itself without any hardening flag (its static
# wxWidgets and libcurl too), started alternately like every row above.
row("start to window mapped, the shipped build: hardened, its static libraries too", mapped["portable"], "ms",
    mapped["portable-unhardened"], "the same without the hardening flags", "—")
row("peak RSS after the start-up refresh, the shipped build: hardened", rss["portable"], "MiB",
    rss["portable-unhardened"], "the same without the hardening flags", "—")
row("address lookup, loopback", lookup, "µs", raw, "raw-socket GET", "≤ 1.5×")
row("key read, nwncdkey.ini", key, "µs", None, "—", "≤ 50 µs")
row("search of a realistic player's home (micro-benchmark)", [t / 1000 for t in search_times], "ms", None, "—", "—")
for name, label in [("plain", "the game in ~/.wine"), ("realistic", "a realistic player's home"),
                    ("heavy", "the heavy home"), ("heavy-none", "the heavy home without the game"),
                    ("large", "twenty 1 MiB Lutris files"), ("small", "the same without them"),
                    ("hostile", "the home of hostile launcher files"),
                    ("roms", "2,600 emulated games' shortcuts"), ("no-roms", "the game's shortcut alone"),
                    ("budget", "launcher files that only the budget ends"),
                    ("menu", "the game named only by a menu entry among 150 others"),
                    ("documents", "the Enhanced Edition only in the desktop's Documents")]:
    row(f"search alone, {label}", searched[name], "ms", None, f"files read: {read.get(name, 0):.1f} MB", "—", [name])
row("longest pause of the window during a lookup, loopback", gap_normal, "ms", None, "—", "≤ 50 ms")
row("longest pause of the window during a lookup, service stalls 2 s", gap_stalled, "ms", None, "—", "≤ 50 ms")
row("server check, loopback (name and extended query)", check, "µs", raw_udp,
    "the same two queries by hand, raw UDP", "≤ 1.5×")
row("longest pause of the window during a server check that gets no answer", gap_check, "ms", None, "—",
    "≤ 50 ms")
row("longest pause of the window during a refresh whose key file is on a share that answers after 12 s",
    gap_slow_key, "ms", None, "—", "≤ 50 ms")
for name, label in [("held", "the search held on a share that never answers"),
                    ("ended", "after the search has ended")]:
    row(f"wake-ups of the window's thread in 30 s, {label}", wakeups[name], "wake-ups", None,
        f"bare wxFrame, the same 30 s: {wakeups['bare'][0]}", "0, as the bare frame")
floor = statistics.median(vel_map) + 100 + statistics.median(lookup) / 1000
row("start to both fields filled", filled, "ms", floor,
    "computed: the median mapped above + the 100 ms timer + the lookup's median", "—", ["velinfo"])

mem_gib = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
print(f"{time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores, {mem_gib:.0f} GiB; "
      "median (min–max) of the runs in the runs column.\n")
print("| figure | velinfo | runs | baseline | ratio | target |")
print("|---|---|---|---|---|---|")
print("\n".join(rows))
if failures:
    for name, whys in sorted(failures.items()):
        print(f"bench: {name}: {'; '.join(sorted(set(whys)))}", file=sys.stderr)
    sys.exit(1)
