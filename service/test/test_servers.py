#!/usr/bin/env python3
"""One table of requests and the answer each must get, from getip.php under
nginx with PHP-FPM and from the PHP-free nginx variant, directly and through
a proxy in front. Run: python3 service/test/test_servers.py"""
import socket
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
    # The PHP-free variant reads one header; behind Cloudflare it is set to
    # CF-Connecting-IP instead (the deployment guide says how).
    ("CF-Connecting-IP through the trusted proxy", "front_{}", "127.0.0.9", [(CF, "198.51.100.20")],
     "198.51.100.20", "127.0.0.9"),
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


def run(servers, service, name, entry, source, headers, expected):
    port_name = entry.format(service)
    port = servers.ports[port_name]
    host = "::1" if ":" in source else "127.0.0.1"
    status, reply_headers, body = exchange(port, request(port, headers, host), source=source, host=host)
    if isinstance(expected, int):
        return status == expected, f"status {status}"
    got = body.decode("latin-1")
    ok = (status == 200 and got == expected and reply_headers.get("content-type", "").startswith("text/plain")
          and reply_headers.get("cache-control") == NO_CACHE)
    return ok, f"status {status}, body {got!r}, cache-control {reply_headers.get('cache-control')!r}"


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
        # velinfo's own request, byte for byte, through the whole chain.
        for service in ("php", "nginx_only"):
            port = servers.ports[f"front_{service}"]
            status, _, body = exchange(port, velinfo_request(port), source="127.0.0.9")
            ok = status == 200 and body == b"127.0.0.9"
            print(f"{'ok  ' if ok else 'FAIL'} {service:10} velinfo's own request through the proxy: {body!r}")
            failed += not ok
    print(f"service: {'all passed' if not failed else f'{failed} failed'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
