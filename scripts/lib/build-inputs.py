"""What a build of velinfo actually used, asked of the build itself, as the
Debian packages those files come from.

    build-inputs.py --root REPO --cache CACHE [--tool PROGRAM]... BUILD_DIR...

In each CMake BUILD_DIR it reads the compilers' dependency files (*.o.d,
every header each compile opened) and the linker's map (velinfo.map, every
object, archive and library the link loaded), plus the compilers and linker
that ran (from CMakeCache.txt). Each --tool PROGRAM (an archiver, the icon
tools) counts with the shared libraries it loads. Files of the clone and of
the build folders are velinfo's own; files in CACHE are the static
dependencies' (BUILDINFO names their sources). Every other file is looked
up in dpkg's own lists.

Prints one line per package, " NAME VERSION", sorted, then, if any file
belongs to no package, "Unpackaged: PATH" lines; exits 1 in that case.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys


def dpkg_owners():
    owners = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        package = os.path.basename(listing)[:-len(".list")]
        with open(listing, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                owners.setdefault(line.rstrip("\n"), package)
    return owners


def make_words(text):
    """The words of a make rule as GCC writes it: "\\ " is a space within
    a name (a folder with a space), "$$" a dollar."""
    word, escaped = "", False
    for ch in text:
        if escaped:
            word += ch if ch in " #\\" else "\\" + ch
            escaped = False
        elif ch == "\\":
            escaped = True
        elif ch.isspace():
            if word:
                yield word.replace("$$", "$")
            word = ""
        else:
            word += ch
    if word:
        yield word.replace("$$", "$")


def dependency_files(build):
    for path in glob.glob(os.path.join(build, "**", "*.o.d"), recursive=True):
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read().replace("\\\n", " ")
        for rule in text.splitlines():
            words = list(make_words(rule))
            # "target.o: prerequisite..." (and "header:" lines with -MP)
            if not words or not words[0].endswith(":"):
                continue
            for name in words[1:]:
                yield name if os.path.isabs(name) else os.path.join(build, name)


def link_map(build):
    path = os.path.join(build, "velinfo.map")
    if not os.path.exists(path):
        sys.exit(f"build-inputs: {path} is missing: the link wrote no map")
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            match = re.match(r"^LOAD (.+?)\s*$", line)
            if match:
                yield match.group(1)


def cmake_tools(build):
    cache = {}
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            match = re.match(r"^(CMAKE_(?:CXX|C|RC)_COMPILER|CMAKE_LINKER|CMAKE_AR|CMAKE_RANLIB|CMAKE_STRIP):[A-Z]+=(.+)$", line)
            if match:
                cache[match.group(1)] = match.group(2)
    compiler = cache.get("CMAKE_CXX_COMPILER")
    for name in cache.values():
        found = shutil.which(name)
        if found:
            yield found
    if compiler:
        # The programs the driver ran: the compiler proper, the assembler,
        # the linker and its wrapper.
        for prog in ("cc1plus", "as", "ld", "collect2", "lto-wrapper"):
            out = subprocess.run([compiler, f"-print-prog-name={prog}"], capture_output=True, text=True).stdout.strip()
            found = out if os.path.isabs(out) else shutil.which(out)
            if found and os.path.exists(found):
                yield found


def shared_libraries(program):
    out = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    for line in out.splitlines():
        match = re.search(r"(/\S+) \(0x", line)
        if match:
            yield match.group(1)


def candidates(path):
    """The names dpkg may list a file under: as given, with .. resolved,
    with links resolved, and the /usr-merged forms."""
    seen = []
    for p in (os.path.normpath(path), os.path.realpath(path)):
        seen.append(p)
        for merged in ("/usr/lib", "/usr/bin", "/usr/sbin"):
            if p.startswith(merged + "/"):
                seen.append(p[len("/usr"):])
            elif p.startswith(merged[len("/usr"):] + "/"):
                seen.append("/usr" + p)
    # A name a link leads through: each link on the way, resolved one step.
    p = os.path.normpath(path)
    for _ in range(8):
        if not os.path.islink(p):
            break
        p = os.path.normpath(os.path.join(os.path.dirname(p), os.readlink(p)))
        seen.append(p)
    return seen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cache", required=True)
    parser.add_argument("--tool", action="append", default=[])
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    own = [os.path.realpath(args.root)] + [os.path.realpath(b) for b in args.builds]
    cache = os.path.realpath(args.cache)

    files = set()
    for build in args.builds:
        files.update(dependency_files(build))
        files.update(link_map(build))
        files.update(cmake_tools(build))
    for tool in args.tool:
        found = shutil.which(tool)
        if not found:
            sys.exit(f"build-inputs: the tool {tool} is not installed")
        files.add(found)
        files.update(shared_libraries(found))

    owners = dpkg_owners()
    packages, unpackaged = set(), []
    for path in sorted(files):
        real = os.path.realpath(path)
        if any(real == d or real.startswith(d + os.sep) for d in own + [cache]):
            continue
        names = candidates(path)
        found = next((owners[n] for n in names if n in owners), None)
        if found is None:
            unpackaged.append(path)
            continue
        packages.add(found)
        # A file reached through a link belongs to the link's package too
        # (a -dev package's libfoo.so, the runtime's libfoo.so.1).
        for n in names:
            if n in owners:
                packages.add(owners[n])

    versions = subprocess.run(["dpkg-query", "-W", "-f=${Package}:${Architecture} ${Version}\n"] + sorted(packages),
                              capture_output=True, text=True).stdout
    lines = set()
    for line in versions.splitlines():
        name, version = line.split(" ", 1)
        package, arch = name.split(":", 1)
        lines.add(f" {package} {version}")
    for line in sorted(lines):
        print(line)
    for path in unpackaged:
        print(f"Unpackaged: {path}")
    return 1 if unpackaged else 0


if __name__ == "__main__":
    sys.exit(main())
