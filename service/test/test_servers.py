#!/usr/bin/env python3
"""One table of requests and the answer each must get, from getip.php under
nginx with PHP-FPM and from the PHP-free nginx variant, directly and through
a proxy in front. Run: python3 service/test/test_servers.py"""
import os
import re
import socket
import subprocess
import sys

from servers import NO_CACHE, Servers, exchange, request, velinfo_request

XFF, CF = "X-Forwarded-For", "CF-Connecting-IP"
LONG_XFF = ", ".join(["203.0.113.1"] * 200) + ", 198.51.100.8"  # 2.6 KB: within nginx's limits
HUGE_XFF = ", ".join(["203.0.113.1"] * 2000)                     # 26 KB: beyond them

# name, entry point (its port's name, "{}" for the service's own: php or
# nginx_only), source address, headers, answer from PHP, answer from the
# PHP-free variant ("same": as PHP). An int answer is an HTTP status.
CASES = [
    ("direct request with forged headers", "{}", "127.0.0.9",
     [(XFF, "203.0.113.9"), (CF, "203.0.113.10"), ("X-Real-IP", "203.0.113.11")], "127.0.0.9", "same"),
    ("through the trusted proxy", "front_{}", "127.0.0.9", [], "127.0.0.9", "same"),
    ("through the trusted proxy, a forged address before the player's", "front_{}", "127.0.0.9",
     [(XFF, "203.0.113.9")], "127.0.0.9", "same"),
    ("through a chain of trusted proxies", "front_{}", "127.0.0.4", [(XFF, "198.51.100.7")],
     "198.51.100.7", "same"),
    ("through an untrusted proxy", "untrusted_front_{}", "127.0.0.9", [(XFF, "198.51.100.7")],
     "127.0.0.3", "same"),
    # One header is read, X-Forwarded-For unless the admin names another: a
    # client's own CF-Connecting-IP, passed on by a plain proxy, is no answer.
    ("CF-Connecting-IP through the trusted proxy", "front_{}", "127.0.0.9", [(CF, "198.51.100.20")],
     "127.0.0.9", "same"),
    ("CF-Connecting-IP from a trusted peer", "{}", "127.0.0.2", [(CF, "198.51.100.20")], "127.0.0.2", "same"),
    ("CF-Connecting-IP from an untrusted peer", "{}", "127.0.0.9", [(CF, "198.51.100.20")], "127.0.0.9", "same"),
    ("malformed X-Forwarded-For from a trusted peer", "{}", "127.0.0.2", [(XFF, "not-an-address")],
     "127.0.0.2", "same"),
    ("malformed CF-Connecting-IP from a trusted peer", "{}", "127.0.0.2",
     [(CF, "198.51.100.20<script>")], "127.0.0.2", "127.0.0.2"),
    ("a forwarded address with a line of text after it", "{}", "127.0.0.2",
     [(XFF, "198.51.100.7 extra words")], "127.0.0.2", "same"),
    ("oversized X-Forwarded-For from a trusted peer", "{}", "127.0.0.2", [(XFF, LONG_XFF)],
     "127.0.0.2", "198.51.100.8"),
    ("header beyond the web server's limit", "{}", "127.0.0.9", [(XFF, HUGE_XFF)], 400, "same"),
    ("IPv6 peer", "{}", "::1", [(XFF, "203.0.113.9")], "::1", "same"),
    ("nothing configured: every header ignored, the proxy answered", "front_php_unconfigured", "127.0.0.9",
     [(CF, "198.51.100.20")], "127.0.0.2", None),
    ("an IPv4-mapped peer counts as its IPv4 address", "mapped", "127.0.0.2", [(XFF, "198.51.100.7")],
     "198.51.100.7", None),
    ("an untrusted mapped peer is answered as the web server gives it", "mapped", "127.0.0.9",
     [(XFF, "198.51.100.7")], "::ffff:127.0.0.9", None),
]


# Services set up otherwise: port name, source address, headers, answer.
SETTINGS = [
    # VELINFO_TRUSTED_PROXIES="::ffff:127.0.0.2/8": shorter than /96, no IPv4 range.
    ("a mapped /8 trusts nobody", "php_mapped8", "127.0.0.9", [(XFF, "203.0.113.9")], "127.0.0.9"),
    # "::ffff:127.0.0.2/120" is 127.0.0.0/24.
    ("a mapped /120 trusts its IPv4 /24", "php_mapped120", "127.0.0.9", [(XFF, "198.51.100.7")], "198.51.100.7"),
    ("a mapped /120 trusts nothing outside its /24", "php_mapped120", "127.0.1.9", [(XFF, "198.51.100.7")],
     "127.0.1.9"),
    ("malformed entries trust nobody", "php_malformed", "127.0.0.2", [(XFF, "198.51.100.7")], "127.0.0.2"),
    # VELINFO_REAL_IP_HEADER="CF-Connecting-IP", as behind Cloudflare.
    ("CF-Connecting-IP named: read from a trusted peer", "php_cf", "127.0.0.2",
     [(CF, "198.51.100.20"), (XFF, "198.51.100.7")], "198.51.100.20"),
    ("CF-Connecting-IP named: X-Forwarded-For ignored", "php_cf", "127.0.0.2", [(XFF, "198.51.100.7")],
     "127.0.0.2"),
    ("CF-Connecting-IP named: not believed from an untrusted peer", "php_cf", "127.0.0.9",
     [(CF, "198.51.100.20")], "127.0.0.9"),
    ("CF-Connecting-IP named: a list is no address", "php_cf", "127.0.0.2",
     [(CF, "198.51.100.20, 198.51.100.21")], "127.0.0.2"),
    ("X-Real-IP named: only it is read", "php_real_ip", "127.0.0.2",
     [("X-Real-IP", "198.51.100.30"), (XFF, "198.51.100.7"), (CF, "198.51.100.20")], "198.51.100.30"),
    ("PHP-free, CF-Connecting-IP named: read from a trusted peer", "nginx_only_cf", "127.0.0.2",
     [(CF, "198.51.100.20"), (XFF, "198.51.100.7")], "198.51.100.20"),
    ("PHP-free, CF-Connecting-IP named: X-Forwarded-For ignored", "nginx_only_cf", "127.0.0.2",
     [(XFF, "198.51.100.7")], "127.0.0.2"),
    # A range whose mask ends inside a byte (/20: 127.0.16.0-127.0.31.255;
    # /22: 127.0.4.0-127.0.7.255): the first and last address in, the ones
    # next to it out.
    ("a /20 trusts its first address", "php_ranges", "127.0.16.0", [(XFF, "198.51.100.7")], "198.51.100.7"),
    ("a /20 trusts its last address", "php_ranges", "127.0.31.255", [(XFF, "198.51.100.7")], "198.51.100.7"),
    ("a /20 trusts nothing after it", "php_ranges", "127.0.32.1", [(XFF, "198.51.100.7")], "127.0.32.1"),
    ("a /20 trusts nothing before it", "php_ranges", "127.0.15.255", [(XFF, "198.51.100.7")], "127.0.15.255"),
    ("a /22 trusts its last address", "php_ranges", "127.0.7.255", [(XFF, "198.51.100.7")], "198.51.100.7"),
    ("a /22 trusts nothing after it", "php_ranges", "127.0.8.1", [(XFF, "198.51.100.7")], "127.0.8.1"),
    ("a /22 trusts nothing before it", "php_ranges", "127.0.3.255", [(XFF, "198.51.100.7")], "127.0.3.255"),
    ("an IPv6 /127 trusts ::1", "php_ranges", "::1", [(XFF, "198.51.100.7")], "198.51.100.7"),
    # A peer that is no address has nothing to answer, and no setting can
    # trust it: an error, not "unix:".
    ("a proxy over a Unix socket: 500, no body", "front_php_unix", "127.0.0.9", [(XFF, "198.51.100.7")], 500),
    # A player's X_Real_IP lands on PHP's key for X-Real-IP, after the
    # proxy's: never believed where it can be told apart. With nginx's
    # underscores_in_headers on, the guide's realip way, in both orders;
    # PHP's built-in server reads the request's own names.
    ("underscores on, realip: the proxy's X-Real-IP, not the player's X_Real_IP", "php_realip_underscores",
     "127.0.0.2", [("X-Real-IP", "198.51.100.30"), ("X_Real_IP", "203.0.113.9")], "198.51.100.30"),
    ("underscores on, realip: the player's X_Real_IP first", "php_realip_underscores",
     "127.0.0.2", [("X_Real_IP", "203.0.113.9"), ("X-Real-IP", "198.51.100.30")], "198.51.100.30"),
    ("underscores on, realip: X_Real_IP alone is no header", "php_realip_underscores",
     "127.0.0.2", [("X_Real_IP", "203.0.113.9")], "127.0.0.2"),
    ("PHP's own server: X-Real-IP, not X_Real_IP after it", "php_builtin", "127.0.0.2",
     [("X-Real-IP", "198.51.100.30"), ("X_Real_IP", "203.0.113.9")], "198.51.100.30"),
    ("PHP's own server: X-Real-IP, not X-Real_IP before it", "php_builtin", "127.0.0.2",
     [("X-Real_IP", "203.0.113.9"), ("X-Real-IP", "198.51.100.30")], "198.51.100.30"),
    ("PHP's own server: X_Real_IP alone is no header", "php_builtin", "127.0.0.2",
     [("X_Real_IP", "203.0.113.9")], "127.0.0.2"),
]

# What PHP's error log must say about the settings above.
LOGGED = ["'127.0.0.2/33' has no valid prefix length", "'not-a-proxy' is no address or range",
          "'::ffff:10.0.0.0/95' is shorter than /96", "'::ffff:127.0.0.2/8' is shorter than /96"]


def run(servers, service, name, entry, source, headers, expected):
    port = servers.ports[entry.format(service)]
    host = "::1" if ":" in source else "127.0.0.1"
    status, reply_headers, body = exchange(port, request(port, headers, host), source=source, host=host)
    if isinstance(expected, int):
        return status == expected, f"status {status}"
    got = body.decode("latin-1")
    ok = (status == 200 and got == expected and reply_headers.get("content-type", "").startswith("text/plain")
          and reply_headers.get("cache-control") == NO_CACHE)
    return ok, f"status {status}, body {got!r}, cache-control {reply_headers.get('cache-control')!r}"


GUIDE = os.path.join(os.path.dirname(__file__), "..", "README.md")
GUIDE_HOST, GUIDE_CLIENT = "velmoran2.example", "198.51.100.77"  # as the guide writes them


def guide_checks():
    """The commands of the guide's "Checking it" and what each must print:
    a console transcript, "$ " before a command, "\\" continuing it."""
    text = open(GUIDE).read()
    section = text[text.index("## Checking it"):]
    block = re.search(r"```console\n(.*?)```", section, re.S).group(1)
    checks = []
    for line in block.splitlines():
        if line.startswith("$ "):
            checks.append([line[2:], []])
        elif checks and checks[-1][0].endswith("\\") and not checks[-1][1]:
            checks[-1][0] = checks[-1][0][:-1] + " " + line.strip()
        elif checks:
            checks[-1][1].append(line)
    return [(command, "\n".join(output)) for command, output in checks]


def run_guide_check(port, command, expected):
    """Runs a guide command from the player's address against `port`."""
    command = command.replace(f"http://{GUIDE_HOST}", f"http://127.0.0.1:{port}")
    command = re.sub(r"\bcurl ", "curl --noproxy '*' --interface 127.0.0.9 ", command)
    result = subprocess.run(["bash", "-o", "pipefail", "-c", command], capture_output=True, text=True, timeout=20)
    want = expected.replace(GUIDE_CLIENT, "127.0.0.9")
    return result.returncode == 0 and result.stdout.rstrip("\n") == want, result.stdout + result.stderr


def main():
    failed = 0
    with Servers() as servers:
        for name, entry, source, headers, php, nginx_only in CASES:
            for service, expected in (("php", php), ("nginx_only", php if nginx_only == "same" else nginx_only)):
                if expected is None or (service == "nginx_only" and "{}" not in entry):
                    continue
                ok, what = run(servers, service, name, entry, source, headers, expected)
                print(f"{'ok  ' if ok else 'FAIL'} {service:10} {name}: {what}" + ("" if ok else f", want {expected!r}"))
                failed += not ok
        for name, entry, source, headers, expected in SETTINGS:
            ok, what = run(servers, None, name, entry, source, headers, expected)
            print(f"{'ok  ' if ok else 'FAIL'} {entry:13} {name}: {what}" + ("" if ok else f", want {expected!r}"))
            failed += not ok
        log = servers.error_log()
        for text in LOGGED + ["REMOTE_ADDR: 'unix:' is no address"]:
            ok = (f"velinfo: {text}" if text.startswith("REMOTE_ADDR") else f"velinfo: VELINFO_TRUSTED_PROXIES: {text}") in log
            print(f"{'ok  ' if ok else 'FAIL'} {'log':13} PHP's error log says {text}")
            failed += not ok
        # velinfo's own request, byte for byte, through the whole chain.
        for service in ("php", "nginx_only"):
            port = servers.ports[f"front_{service}"]
            status, _, body = exchange(port, velinfo_request(port), source="127.0.0.9")
            ok = status == 200 and body == b"127.0.0.9"
            print(f"{'ok  ' if ok else 'FAIL'} {service:10} velinfo's own request through the proxy: {body!r}")
            failed += not ok
        # The guide's own checks, as written, against the proxied service.
        checks = guide_checks()
        if len(checks) < 3:
            print(f"FAIL the guide's checks were not found ({len(checks)})")
            failed += 1
        for service in ("php", "nginx_only"):
            for command, expected in checks:
                ok, got = run_guide_check(servers.ports[f"front_{service}"], command, expected)
                print(f"{'ok  ' if ok else 'FAIL'} {service:10} the guide's check prints what it says: {command[:60]}"
                      + ("" if ok else f"\n     got {got!r}, want {expected!r}"))
                failed += not ok
    print(f"service: {'all passed' if not failed else f'{failed} failed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
