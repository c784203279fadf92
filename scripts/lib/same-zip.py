#!/usr/bin/env python3
"""Whether a downloaded release zip holds what the rebuilt one holds.

Usage: same-zip.py DOWNLOADED REBUILT WORKDIR

Compares the archives member by member, from the archives themselves
(nothing is unpacked to a folder): the same names in the same order, each
of the same type and mode (a link where the rebuild has a file differs),
the same bytes. A member is read no further than the rebuild's own is
long, so a download cannot make the verifier unpack more than the release
holds. velinfo.exe may carry a signature the unsigned rebuild lacks: it is
compared with the signature removed (osslsigncode) and the four bytes of
the PE checksum that signing sets set aside.

Exit status 0 when the same (the first line says whether the exe's
signature was set aside), 1 when not, with the first difference said.
"""
import os
import stat
import subprocess
import sys
import zipfile
import zlib

CHUNK = 1 << 16
# A signature adds its certificates and a timestamp: tens of kilobytes.
SIGNATURE_ROOM = 1 << 20


class Differs(Exception):
    pass


def read_bounded(archive, info, limit):
    """The member's bytes, or Differs when it unpacks to more than limit."""
    out = bytearray()
    with archive.open(info) as member:
        while True:
            chunk = member.read(CHUNK)
            if not chunk:
                return bytes(out)
            out += chunk
            if len(out) > limit:
                raise Differs("%s unpacks to more than the rebuild's %d bytes" % (info.filename, limit))


def pe_checksum_at(data):
    if len(data) < 64 or data[:2] != b"MZ":
        return None
    pe = int.from_bytes(data[60:64], "little")
    return pe + 24 + 64


def same_exe(downloaded, rebuilt, work):
    """A signed exe against the unsigned one rebuilt."""
    signed = os.path.join(work, "downloaded.exe")
    unsigned = os.path.join(work, "unsigned.exe")
    with open(signed, "wb") as out:
        out.write(downloaded)
    try:
        done = subprocess.run(["osslsigncode", "remove-signature", "-in", signed, "-out", unsigned],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    except OSError:
        raise Differs("velinfo.exe differs, and osslsigncode is not there to set a signature aside")
    if done.returncode != 0:
        raise Differs("velinfo.exe differs and carries no signature to set aside")
    with open(unsigned, "rb") as file:
        stripped = file.read(len(rebuilt) + 1)
    at = pe_checksum_at(rebuilt)
    if at is None or len(stripped) != len(rebuilt):
        raise Differs("velinfo.exe differs beyond its signature")
    if stripped[:at] != rebuilt[:at] or stripped[at + 4:] != rebuilt[at + 4:]:
        raise Differs("velinfo.exe differs beyond its signature")


def compare(downloaded_path, rebuilt_path, work):
    signature_set_aside = False
    with zipfile.ZipFile(rebuilt_path) as rebuilt:
        try:
            downloaded = zipfile.ZipFile(downloaded_path)
        except (zipfile.BadZipFile, zipfile.LargeZipFile, OSError, ValueError, EOFError):
            raise Differs("not a zip that can be read")
        with downloaded:
            theirs = downloaded.infolist()
            ours = rebuilt.infolist()
            if [i.filename for i in theirs] != [i.filename for i in ours]:
                raise Differs("its members are not the rebuild's")
            for mine, info in zip(ours, theirs):
                if (info.external_attr >> 16) != (mine.external_attr >> 16) or info.is_dir() != mine.is_dir():
                    raise Differs("%s is not of the rebuild's type and mode" % info.filename)
                if stat.S_ISLNK(info.external_attr >> 16):
                    raise Differs("%s is a link" % info.filename)
                expected = rebuilt.read(mine)
                is_exe = os.path.basename(info.filename) == "velinfo.exe"
                data = read_bounded(downloaded, info, len(expected) + (SIGNATURE_ROOM if is_exe else 0))
                if data == expected:
                    continue
                if not is_exe:
                    raise Differs("%s differs" % info.filename)
                same_exe(data, expected, work)
                signature_set_aside = True
    return signature_set_aside


def main():
    if len(sys.argv) != 4:
        print("usage: same-zip.py DOWNLOADED REBUILT WORKDIR", file=sys.stderr)
        return 2
    try:
        aside = compare(*sys.argv[1:])
    except Differs as difference:
        print(difference)
        return 1
    except (zipfile.BadZipFile, zipfile.LargeZipFile, OSError, ValueError, EOFError, RuntimeError, zlib.error,
            NotImplementedError) as error:
        print("a member cannot be read (%s)" % type(error).__name__)
        return 1
    print("the exe's signature set aside" if aside else "the same members")
    return 0


sys.exit(main())
