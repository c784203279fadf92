#!/usr/bin/env bash
# NAVOD's command for a player whose game is not found, as written there:
# `VELINFO_TRACE=1 ./velinfo 2> hledani.txt` in the program's folder, on a
# display, then the program closed; the file tells where it looked.
# Usage: trace_command_test.sh VELINFO
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/velinfo"
mkdir -p "$work/home"
cd "$work" || exit 1
HOME=$work/home WINEPREFIX='' XDG_DATA_HOME='' XDG_CONFIG_HOME='' VELINFO_TRACE=1 ./velinfo 2> hledani.txt &
app=$!
for _ in $(seq 100); do
    grep -q 'the folder field shows\|nothing found' hledani.txt 2>/dev/null && break
    sleep 0.1
done
kill "$app" 2>/dev/null
wait "$app" 2>/dev/null
errors=0
for line in 'velinfo: the search begins' "velinfo: looked at $work/home/.local/share/Neverwinter Nights: passed over: not a folder" \
            'velinfo: nothing found: the folder field shows "not found"'; do
    grep -qF -- "$line" hledani.txt || { echo "FAIL hledani.txt has no line '$line'"; errors=$((errors + 1)); }
done
[ $errors -eq 0 ] || { echo "--- hledani.txt:"; cat hledani.txt; }
echo "trace command: $([ $errors -eq 0 ] && echo all right || echo "$errors failed")"
[ $errors -eq 0 ]
