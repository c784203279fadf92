#!/usr/bin/env bash
# Every shell script of scripts/ (the sourced ones in scripts/lib/ too)
# passes shellcheck, with the project's .shellcheckrc: where a warning is
# meant (a variable for the script that sources the file, a function an
# EXIT trap runs), the line says so with a directive.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root" || exit 1
command -v shellcheck >/dev/null || { echo "FAIL shellcheck is not installed"; exit 1; }
files=()
for f in scripts/* scripts/lib/*; do
    [ -f "$f" ] || continue
    case $f in *.py) continue ;; esac
    head -n 1 "$f" | grep -q python && continue
    files+=("$f")
done
if shellcheck "${files[@]}"; then
    echo "shellcheck: ${#files[@]} scripts clean"
else
    exit 1
fi
