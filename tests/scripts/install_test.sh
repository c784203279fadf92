#!/usr/bin/env bash
# The tarball's install.sh, in a home whose path needs quoting in a desktop
# entry (a space, $, ", \): the program, its menu entry and its icons go
# below ~/.local, the entry is valid and names the installed program, and
# --uninstall leaves no file behind.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
errors=0
fail() { echo "FAIL $1"; errors=$((errors + 1)); }

unpacked=$work/velinfo-linux
mkdir -p "$unpacked/icons"
printf '#!/bin/sh\necho velinfo ran\n' >"$unpacked/velinfo"
chmod 0755 "$unpacked/velinfo"
cp "$root/packaging/install.sh" "$root/packaging/velinfo.desktop" "$root/packaging/velinfo.svg" "$unpacked/"
for size in 48 64 128 256; do printf 'png' >"$unpacked/icons/velinfo-$size.png"; done

# (A "%" is written "%%" as the format asks, but GLib looks for the program
# before it reads "%%" back, so such a home is left out.)
home="$work/Jan \$Novák \"x\" back\\slash"
mkdir -p "$home"
HOME=$home XDG_DATA_HOME= sh "$unpacked/install.sh" --user >/dev/null || fail "install.sh --user runs"
for file in .local/bin/velinfo .local/share/applications/velinfo.desktop \
            .local/share/icons/hicolor/scalable/apps/velinfo.svg .local/share/icons/hicolor/256x256/apps/velinfo.png; do
    [ -f "$home/$file" ] || fail "installed: $file"
done
[ -x "$home/.local/bin/velinfo" ] || fail "the program can be run"
entry=$home/.local/share/applications/velinfo.desktop
out=$(desktop-file-validate "$entry" 2>&1) || fail "the menu entry is valid: $out"
# Launched as a desktop launches it (GLib's own reading of the entry): the
# installed program runs.
ran=$(cd / && HOME=$home timeout 10 gio launch "$entry" 2>&1)
[ "$ran" = "velinfo ran" ] || fail "the entry runs the installed program: got '$ran'"

HOME=$home XDG_DATA_HOME= sh "$unpacked/install.sh" --uninstall >/dev/null || fail "install.sh --uninstall runs"
left=$(find "$home" -type f)
[ -z "$left" ] || fail "nothing left after --uninstall: $left"
sh "$unpacked/install.sh" 2>/dev/null && fail "no option: refused"

[ $errors -eq 0 ] && echo "install.sh: all checks passed"
exit $((errors > 0))
