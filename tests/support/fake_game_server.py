#!/usr/bin/env python3
"""A fake Neverwinter Nights game server on 127.0.0.1 for the server check's
tests, answering the game's server query (BNES -> BNER, BNXI -> BNXR) as
the mode says. Prints "ready" once it listens; runs until killed.

Usage: fake_game_server.py PORT MODE
"""
import socket
import struct
import sys
import time


def bner(name):
    # "BNER", the protocol ('U'), the server's port, one more byte, the name.
    return b"BNER" + b"U" + struct.pack("<H", 5121) + b"\x00" + bytes([len(name)]) + name


def bnxr(players, max_players, module, version=None):
    body = struct.pack("<H", 5121) + bytes([0xFC, 0, 1, 40, players, max_players, 0, 1, 0, 0, 1, 1, 100])
    body += bytes([len(module)]) + module
    if version is not None:
        body += bytes([len(version)]) + version
    return b"BNXR" + body


GOOD_NAME = b"Velmoran 2"
GOOD_INFO = bnxr(7, 64, b"Velmoran", b"8193.37")

# What each mode answers to BNES and to BNXI (a list of datagrams each).
MODES = {
    "at-once": ([bner(GOOD_NAME)], [GOOD_INFO]),
    "name-only": ([bner(GOOD_NAME)], []),
    # Cut inside the name and inside the module: no field fits.
    "truncated": ([bner(GOOD_NAME)[:-3]], [GOOD_INFO[:-10]]),
    "wrong-magic": ([b"BNEX" + bner(GOOD_NAME)[4:]], [b"BNXX" + GOOD_INFO[4:]]),
    "name-past-datagram": ([bner(GOOD_NAME)[:-len(GOOD_NAME)] + GOOD_NAME[:4]], []),
    "long-control-name": ([bner((b"Velmoran\x01\x07 2\t" + b"x" * 300)[:255])], [GOOD_INFO]),
    "name-after-300-bytes": ([b"BNERU\x01\x14\x00\xff" + b"y" * 300], []),
    "cp1250-name": ([bner("Příšerně žluťoučký kůň".encode("cp1250"))], [bnxr(1, 10, "Čarovný les".encode("cp1250"))]),
    "utf8-name": ([bner("Příšerně žluťoučký kůň".encode("utf-8"))], [bnxr(1, 10, "Čarovný les".encode("utf-8"))]),
    # A hundred datagrams: as many as a socket's default receive buffer
    # holds with room to spare, so the kernel drops none of them.
    # A later build's additions after every field.
    "trailing-bytes": ([bner(GOOD_NAME) + b"\x00\x01extra"], [GOOD_INFO + b"\x04\x00\x00\x00"]),
    "info-only": ([], [GOOD_INFO]),
    # A server of the original game: its last build, 8109 (1.69).
    "build-8109": ([bner(GOOD_NAME)], [bnxr(7, 64, b"Velmoran", b"8109")]),
    "junk-first": ([b"\x00" * 40, b"BNER", b"BNERU", b"hello", bytes(range(200))] * 20 + [bner(GOOD_NAME)],
                   [GOOD_INFO]),
}


def main():
    port, mode = int(sys.argv[1]), sys.argv[2]
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if mode == "refuses-then-answers":
        # Nothing listens for the first try (the system refuses it), then
        # the server is there for the second, as after a restart.
        sys.stdout.write("ready\n")
        sys.stdout.flush()
        time.sleep(0.6)
    server.bind(("127.0.0.1", port))
    other = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)  # a reply from another port
    other.bind(("127.0.0.1", 0))
    if mode != "refuses-then-answers":
        sys.stdout.write("ready\n")
        sys.stdout.flush()
    first = None
    while True:
        data, peer = server.recvfrom(4096)
        now = time.monotonic()
        first = first or now
        kind = data[:4]
        if mode == "silent":
            continue
        if mode == "other-port":
            if kind == b"BNES":
                other.sendto(bner(GOOD_NAME), peer)
            continue
        if mode == "late-first":
            # The first try's queries are answered 1.2 s later, after the
            # second try has been sent; the later tries are not answered.
            if now - first < 0.5:
                time.sleep(1.2 if kind == b"BNES" else 0)
                for datagram in MODES["at-once"][0] if kind == b"BNES" else MODES["at-once"][1]:
                    server.sendto(datagram, peer)
            continue
        if mode == "refuses-then-answers":
            answers = MODES["at-once"]
            for datagram in answers[0] if kind == b"BNES" else answers[1] if kind == b"BNXI" else []:
                server.sendto(datagram, peer)
            continue
        if mode == "late":
            # The first try goes unanswered; the second try's queries, a
            # second later, are answered half a second after they came.
            if now - first < 0.9:
                continue
            time.sleep(0.5 if kind == b"BNES" else 0)
            answers = MODES["at-once"]
        else:
            answers = MODES[mode]
        for datagram in answers[0] if kind == b"BNES" else answers[1] if kind == b"BNXI" else []:
            server.sendto(datagram, peer)


if __name__ == "__main__":
    main()
