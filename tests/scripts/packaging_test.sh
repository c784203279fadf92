#!/usr/bin/env bash
# What the packages carry for players: the Czech guide in the form Notepad
# shows right (UTF-8 with a byte-order mark, CRLF line ends), and a menu
# entry desktops accept.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
errors=0
fail() { echo "FAIL $1"; errors=$((errors + 1)); }

guide=$root/packaging/NAVOD.txt
[ "$(head -c 3 "$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "NAVOD.txt begins with a UTF-8 byte-order mark"
iconv -f UTF-8 -t UTF-8 "$guide" >/dev/null 2>&1 || fail "NAVOD.txt is valid UTF-8"
lf=$(tr -cd '\n' <"$guide" | wc -c)
crlf=$(grep -c $'\r$' "$guide")
[ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] || fail "every line of NAVOD.txt ends in CRLF ($crlf of $lf)"
[ "$(tail -c 2 "$guide" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "NAVOD.txt ends with a line end"

desktop=$root/packaging/velinfo.desktop
if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "velinfo.desktop is valid: $out"
else
    fail "desktop-file-validate is installed"
fi
for key in 'Comment\[cs\]' Keywords; do
    grep -q "^$key=" "$desktop" || fail "velinfo.desktop has $key"
done

[ $errors -eq 0 ] && echo "packaging: all checks passed"
exit $((errors > 0))
