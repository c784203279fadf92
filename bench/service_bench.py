#!/usr/bin/env python3
"""Requests per second and the 99th-percentile latency of getip.php under
nginx with PHP-FPM, at 1, 50 and 200 concurrent connections, beside the
PHP-free nginx variant measured in the same run as the floor, the two
alternating run by run. Each request is a new connection, as each velinfo
start makes one. wrk does the load; every run is bounded in time. Prints
one Markdown table: medians of the runs, the smallest and largest beside.
Usage: service_bench.py SECONDS_PER_RUN RUNS"""
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "service", "test"))
from servers import Servers, exchange, velinfo_request  # noqa: E402

seconds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
UNITS = {"us": 1e-3, "ms": 1.0, "s": 1000.0}


def load(port, connections):
    threads = min(2, connections)
    out = subprocess.run(["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s", "--latency", "--timeout", "5s",
                          "-H", "Connection: close", "-H", "User-Agent: wxWidgets 2.x",
                          f"http://127.0.0.1:{port}/getip.php"],
                         capture_output=True, text=True, check=True, timeout=seconds + 30).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    value, unit = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)\s*$", out, re.M).groups()
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)|Socket errors: (.*)", out)
    return rps, float(value) * UNITS[unit], errors.group(0) if errors else ""


def main():
    cores = len(os.sched_getaffinity(0))  # the cores this run may use (taskset)
    # nginx and PHP-FPM sized for this machine, as a small host would be.
    with Servers(workers=cores, children=4 * cores) as servers:
        for service in ("php", "nginx_only"):  # both answer before anything is timed
            port = servers.ports[service]
            if exchange(port, velinfo_request(port))[2] != b"127.0.0.9":
                sys.exit(f"bench-service: {service} does not answer")
        rows = []
        for connections in (1, 50, 200):
            php, floor, notes = [], [], set()
            for _ in range(runs):
                for results, service in ((php, "php"), (floor, "nginx_only")):
                    rps, p99, error = load(servers.ports[service], connections)
                    results.append((rps, p99))
                    if error:
                        notes.add(error)

            def fig(results, column, form):
                values = [r[column] for r in results]
                return (form.format(statistics.median(values)) +
                        f" ({form.format(min(values))}–{form.format(max(values))})")

            rps = statistics.median(r[0] for r in php) / statistics.median(r[0] for r in floor)
            p99 = statistics.median(r[1] for r in php) / statistics.median(r[1] for r in floor)
            note = "; ".join(sorted(notes))
            rows.append(f"| {connections} | {fig(php, 0, '{:.0f}')} | {fig(floor, 0, '{:.0f}')} | {rps:.2f}× "
                        f"| {fig(php, 1, '{:.2f}')} ms | {fig(floor, 1, '{:.2f}')} ms | {p99:.2f}× |"
                        f"{' ' + note if note else ''}")
    print(f"{time.strftime('%Y-%m-%d')}, {cores} cores; wrk, {seconds} s a run, a new connection per request; "
          f"median (min–max) of {runs} runs each, getip.php and nginx alone alternating.\n")
    print("| connections | getip.php, requests/s | nginx alone, requests/s | ratio "
          "| getip.php, p99 | nginx alone, p99 | ratio |")
    print("|---|---|---|---|---|---|---|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
