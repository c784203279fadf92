#!/usr/bin/env bash
# The deb-src entry made from each form of apt folder a Debian system has.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/deb-src"
sudo=()
errors=0
fail() { echo "FAIL $1"; errors=$((errors + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() {  # a new fake apt folder
    rm -rf "$work/apt"; mkdir -p "$work/apt/sources.list.d"; APT_DIR=$work/apt
}

# deb822, as a Debian 12 cloud image or container has it.
fresh
cat >"$APT_DIR/sources.list.d/debian.sources" <<'X'
Types: deb
URIs: http://deb.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
X
(add_deb_src >/dev/null) || fail "deb822: nothing added"
grep -q '^Types: deb-src$' "$APT_DIR/sources.list.d/velinfo-src.sources" || fail "deb822: no deb-src stanza"
grep -q '^Suites: bookworm bookworm-updates$' "$APT_DIR/sources.list.d/velinfo-src.sources" || fail "deb822: suites lost"
(add_deb_src >/dev/null) && fail "deb822: added twice"

# One-line entries, as the installer writes them.
fresh
printf '# comment\ndeb http://deb.example/debian bookworm main\n  deb http://sec.example/ bookworm-security main\n' \
    >"$APT_DIR/sources.list"
(add_deb_src >/dev/null) || fail "sources.list: nothing added"
[ "$(cat "$APT_DIR/sources.list.d/velinfo-src.list")" = "$(printf 'deb-src http://deb.example/debian bookworm main\ndeb-src http://sec.example/ bookworm-security main')" ] ||
    fail "sources.list: wrong entries: $(cat "$APT_DIR/sources.list.d/velinfo-src.list")"
[ ! -e "$APT_DIR/sources.list.d/velinfo-src.sources" ] || fail "sources.list: a .sources file was made"

# A deb-src entry already there, in either form: nothing to do.
fresh
printf 'deb http://x/ y main\ndeb-src http://x/ y main\n' >"$APT_DIR/sources.list"
(add_deb_src >/dev/null) && fail "present deb-src: added another"

# The empty file an older run left behind is replaced, not counted as done.
fresh
printf 'deb http://x/ y main\n' >"$APT_DIR/sources.list"
: >"$APT_DIR/sources.list.d/velinfo-src.sources"
(add_deb_src >/dev/null) || fail "empty leftover: nothing added"
[ ! -e "$APT_DIR/sources.list.d/velinfo-src.sources" ] || fail "empty leftover: still there"

# No entry at all: a clear error and no file.
fresh
out=$( (add_deb_src) 2>&1) && fail "no entries: no error"
grep -q 'found no Debian package entry' <<<"$out" || fail "no entries: unclear message: $out"
[ -z "$(ls "$APT_DIR/sources.list.d")" ] || fail "no entries: left a file"

[ $errors -eq 0 ] && echo "deb-src: every layout right"
exit $errors
