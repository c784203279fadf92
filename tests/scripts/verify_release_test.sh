#!/usr/bin/env bash
# scripts/verify-release on downloads someone changed to attack the one who
# verifies them: nothing of the download runs, nothing it names outside the
# folder is read, and "the same" is said only of bytes that were compared.
# A small project of its own (the real verify-release and its helpers, a
# stand-in release script that copies a fixed release and leaves a mark)
# keeps it quick; the real rebuild is scripts/test-reproducible's.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
errors=0
fail() { echo "FAIL $1"; [ -z "${2:-}" ] || printf '%s\n' "$2" | head -n 30 | cat -v; errors=$((errors + 1)); }

project=$work/project
mkdir -p "$project/scripts/lib" "$project/cmake"
cp "$root/scripts/verify-release" "$root/scripts/install-deps" "$project/scripts/"
cp "$root/scripts/lib/printable" "$root/scripts/lib/same-zip.py" "$root/scripts/lib/build-settings" \
    "$root/scripts/lib/version" "$root/scripts/lib/deb-src" "$project/scripts/lib/"
cp "$root/cmake/BuildSettings.cmake" "$root/cmake/check-setting.cmake" "$project/cmake/"
echo 'project(velinfo VERSION 1.0.0)' >"$project/CMakeLists.txt"
# The project's release script: the fixed release, and a mark that it ran.
cat >"$project/scripts/release" <<'SH'
#!/usr/bin/env bash
set -e
echo "$VELINFO_HOMEPAGE" >>"$MARKS/released"
mkdir -p dist && cp -a "$RELEASE/." dist/
SH
chmod +x "$project/scripts/release"
git() { command git -C "$project" -c user.name=t -c user.email=t@t -c init.defaultBranch=main "$@"; }
git init -q && git add -A && git commit -q -m project
genuine=$(git rev-parse HEAD)
# A commit no branch holds (a fetched pull request), whose release script
# is the attacker's, and a branch named like a pull request's ref.
git checkout -q -b pr/42
printf '#!/usr/bin/env bash\necho ran >>"$MARKS/attacker"\nexit 1\n' >"$project/scripts/release"
git commit -q -a -m attack
foreign=$(git rev-parse HEAD)
git checkout -q main

# The release as the project makes it: a zip of the Windows program and its
# guide, two other archives, their checksums and BUILDINFO.
release=$work/release
mkdir "$release"
python3 - "$release" <<'PY'
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out + "/velinfo-1.0.0-windows-x64.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in (("velinfo-1.0.0-windows-x64/NAVOD.txt", b"navod\n" * 100),
                       ("velinfo-1.0.0-windows-x64/velinfo.exe", b"MZ" + bytes(4000))):
        info = zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0))
        info.external_attr = 0o100644 << 16
        z.writestr(info, data)
PY
printf 'tarball\n' >"$release/velinfo-1.0.0-linux-x86_64.tar.gz"
printf 'deb\n' >"$release/velinfo_1.0.0_amd64.deb"
(cd "$release" && sha256sum -- *.zip *.tar.gz *.deb >SHA256SUMS)
cat >"$release/BUILDINFO" <<INFO
Source: velinfo
Version: 1.0.0
Commit: $genuine
Tree: clean
Source-Date-Epoch: 1767225600
Build-Date: 2026-12-01
Settings:
 VELINFO_SERVICE_URL=http://velmoran2.example/getip.php
 VELINFO_CONTACT=velinfo@velmoran2.example
 VELINFO_GAME_SERVER=velmoran2.example
 VELINFO_MAINTAINER=velinfo developers <velinfo@velmoran2.example>
 VELINFO_HOMEPAGE=https://velmoran2.example/velinfo/
 Signed-Windows-Exe=no
Built-With:
 bash 5.2.15-2+b2
INFO
export RELEASE=$release MARKS=$work/marks
mkdir "$MARKS"

download() {  # a fresh copy of the genuine download, in $work/dl
    rm -rf "$work/dl" && cp -a "$release" "$work/dl"
    rm -f "$MARKS"/*
}
verify() {  # [options]: runs verify-release on $work/dl; sets out and status
    out=$(timeout 60 "$project/scripts/verify-release" "$@" "$work/dl" 2>&1); status=$?
}
verify_rebuilt() { verify --rebuilt "$release"; }
resum() { (cd "$work/dl" && sha256sum -- *.zip *.tar.gz *.deb >SHA256SUMS); }
setting_line() {  # NAME VALUE: BUILDINFO's line for NAME says VALUE
    python3 - "$work/dl/BUILDINFO" "$1" "$2" <<'PY'
import sys
path, name, value = sys.argv[1:]
lines = open(path, encoding="utf-8").read().split("\n")
lines = [(" %s=%s" % (name, value)) if l.startswith(" %s=" % name) else l for l in lines]
open(path, "w", encoding="utf-8").write("\n".join(lines))
PY
}
refused_before_running() {  # name
    if [ $status -eq 0 ] || ls "$MARKS" | grep -q . || ! grep -q "refused before anything ran" <<<"$out"; then
        fail "$1: refused before anything ran (status $status, marks: $(ls "$MARKS"))" "$out"
    fi
}
no_escape_reaches_terminal() {  # name
    if LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' <<<"$out"; then fail "$1: no control byte printed" "$out"; fi
}

# The genuine download: the same, by the rebuild and by an earlier one.
download; verify
if [ $status -ne 0 ] || ! grep -q "every file downloaded is the same" <<<"$out" || [ ! -s "$MARKS/released" ]; then
    fail "the genuine download, rebuilt from main, is the same" "$out"
fi
download; verify_rebuilt
[ $status -eq 0 ] && [ "$(grep -c '^same: ' <<<"$out")" -eq 4 ] || fail "the genuine download is the same as an earlier rebuild" "$out"

# Settings that would run code or add fields in the rebuild.
for attack in 'VELINFO_HOMEPAGE|https://velmoran2.example/velinfo/|;e id >>MARKS/released #' \
              'VELINFO_HOMEPAGE|https://velmoran2.example/$(id)' \
              'VELINFO_MAINTAINER|x <a@b>|;e id' \
              'VELINFO_SERVICE_URL|http://a/getip.php"; id; "'; do
    download; setting_line "${attack%%|*}" "${attack#*|}"; verify
    refused_before_running "a setting that is not one line of its pattern: ${attack%%|*}"
done
download
sed -i 's/^ VELINFO_MAINTAINER=.*/&\n VELINFO_MAINTAINER=Pre-Depends: velinfo-helper-of-the-attackers/' "$work/dl/BUILDINFO"
verify; refused_before_running "a second maintainer line"
# The game server's edition: optional (releases before it have none), one
# line of its pattern where it is.
download; sed -i 's/^Settings:$/&\n VELINFO_GAME_EDITION=ee"; id; "/' "$work/dl/BUILDINFO"; verify
refused_before_running "an edition that is none of ee, 1.69 or empty"
download; sed -i 's/^Settings:$/&\n VELINFO_GAME_EDITION=ee\n VELINFO_GAME_EDITION=1.69/' "$work/dl/BUILDINFO"; verify
refused_before_running "two edition lines"
download; sed -i 's/^Settings:$/&\n VELINFO_EXTRA=1/' "$work/dl/BUILDINFO"; verify
refused_before_running "a setting the verifier does not know"
download; sed -i 's/^Built-With:$/&\n --admindir=\/tmp x/' "$work/dl/BUILDINFO"; verify
refused_before_running "a Built-With line that is an option"

# Commits the project never released.
for commit in "$foreign" pr/42 "${genuine:0:12}" "HEAD"; do
    download; sed -i "s|^Commit: .*|Commit: $commit|" "$work/dl/BUILDINFO"; verify
    if [ $status -eq 0 ] || [ -e "$MARKS/attacker" ] || [ -e "$MARKS/released" ]; then
        fail "the commit $commit (off main, no tag, or no hash) is not rebuilt" "$out"
    fi
done
command git -C "$project" tag v1.0.0 "$foreign"
download; sed -i "s|^Commit: .*|Commit: $foreign|" "$work/dl/BUILDINFO"; verify
[ -e "$MARKS/attacker" ] || fail "a commit under a release tag is rebuilt" "$out"
command git -C "$project" tag -d v1.0.0 >/dev/null

# What the download prints cannot draw on the terminal.
download; sed -i 's/^Version: .*/Version: 1.0.0\x1b[2J\x1b[H same: everything/' "$work/dl/BUILDINFO"; verify
refused_before_running "a version with escape sequences"; no_escape_reaches_terminal "a version with escape sequences"
download; printf 'x' >"$work/dl/$(printf 'velinfo\033[2Jsame')"; verify_rebuilt
[ $status -ne 0 ] || fail "a file named with escape sequences differs" "$out"
no_escape_reaches_terminal "a file named with escape sequences"
download
printf 'Comment: \033]0;owned\007\n' >>"$work/dl/BUILDINFO"; verify_rebuilt
[ $status -ne 0 ] || fail "a BUILDINFO with a line more differs" "$out"
no_escape_reaches_terminal "the BUILDINFO difference"

# Every entry of the folder is compared or named as differing.
for name in 'velinfo_1.0.0_amd64.deb ' $'velinfo_1.0.0_amd64.deb\n' '.velinfo_1.0.0_amd64.deb' 'other file.zip'; do
    download; cp "$release/velinfo_1.0.0_amd64.deb" "$work/dl/$name"; printf 'changed' >>"$work/dl/$name"; verify_rebuilt
    if [ $status -eq 0 ] || grep -q "every file downloaded is the same" <<<"$out"; then
        fail "a file named $(printf '%q' "$name") is named as differing" "$out"
    fi
done
download; rm "$work/dl/velinfo_1.0.0_amd64.deb"; ln -s /dev/zero "$work/dl/velinfo_1.0.0_amd64.deb"; verify_rebuilt
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "a download that is a link to a device differs, and the run ends" "$out"
download; rm "$work/dl/velinfo_1.0.0_amd64.deb"; ln -s "$release/velinfo_1.0.0_amd64.deb" "$work/dl/"; verify_rebuilt
[ $status -ne 0 ] || fail "a download that is a link to the rebuild's own file differs" "$out"

# A zip is compared from its members: links, or more than the release holds.
download
python3 - "$work/dl/velinfo-1.0.0-windows-x64.zip" "$release" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name in ("velinfo-1.0.0-windows-x64/NAVOD.txt", "velinfo-1.0.0-windows-x64/velinfo.exe"):
        info = zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0))
        info.external_attr = 0o120777 << 16
        z.writestr(info, "../../zip-rebuilt/" + name)
PY
resum; verify_rebuilt
[ $status -ne 0 ] && grep -q "DIFFERS: velinfo-1.0.0-windows-x64.zip" <<<"$out" || fail "a zip of links differs" "$out"
download
python3 - "$work/dl/velinfo-1.0.0-windows-x64.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, size in (("velinfo-1.0.0-windows-x64/NAVOD.txt", 64 << 20), ("velinfo-1.0.0-windows-x64/velinfo.exe", 10)):
        info = zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0))
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with z.open(info, "w") as member:
            for _ in range(size >> 16 or 1):
                member.write(bytes(min(size, 1 << 16)))
PY
resum
# 4 MiB a file at most: a verifier that unpacked the member would be stopped.
out=$(ulimit -f 4096; timeout 60 "$project/scripts/verify-release" --rebuilt "$release" "$work/dl" 2>&1); status=$?
[ $status -eq 1 ] && grep -q "unpacks to more than the rebuild's" <<<"$out" ||
    fail "a zip member larger than the release's is read no further than the release's" "$out"

# SHA256SUMS names nothing outside the folder, and nothing that never ends.
download
mkdir "$work/outside" && echo secret >"$work/outside/secret.txt"
{
    sha256sum "$work/outside/secret.txt"
    (cd "$work/dl" && sha256sum ../outside/secret.txt)
    echo "0000000000000000000000000000000000000000000000000000000000000000  /etc/hostname"
    echo "0000000000000000000000000000000000000000000000000000000000000000  /dev/zero"
} >>"$work/dl/SHA256SUMS"
verify_rebuilt
if [ $status -eq 124 ] || [ $status -eq 0 ] || grep -qE "secret.txt: (OK|FAILED)|hostname: (OK|FAILED)" <<<"$out"; then
    fail "SHA256SUMS lines naming files outside the folder are read by no one" "$out"
fi
download; printf 'changed' >>"$work/dl/velinfo_1.0.0_amd64.deb"; verify_rebuilt
[ $status -ne 0 ] && grep -q "velinfo_1.0.0_amd64.deb: FAILED" <<<"$out" || fail "a file that does not match its checksum is named" "$out"

[ $errors -eq 0 ] && echo "verify-release: all checks passed"
exit $((errors > 0))
