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
said=$(HOME=$home XDG_DATA_HOME= sh "$unpacked/install.sh" --user) || fail "install.sh --user runs"
# In Czech, as NAVOD.txt's reader runs it.
[ "$said" = "Program je nainstalovaný: $home/.local/bin/velinfo. V nabídce aplikací ho najdete mezi hrami jako „Velmoran 2 info“." ] ||
    fail "install.sh says in Czech what it did: $said"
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

# Links someone left at the paths it writes: replaced, never written through.
home=$work/linked
mkdir -p "$home/.local/bin" "$home/.local/share/applications" "$home/.local/share/icons/hicolor/48x48/apps" "$work/mine"
for name in velinfo.new velinfo entry icon; do echo "the player's own $name" >"$work/mine/$name"; done
ln -s "$work/mine/velinfo.new" "$home/.local/bin/velinfo.new"
ln -s "$work/mine/velinfo" "$home/.local/bin/velinfo"
ln -s "$work/mine/entry" "$home/.local/share/applications/velinfo.desktop"
ln -s "$work/mine/icon" "$home/.local/share/icons/hicolor/48x48/apps/velinfo.png"
HOME=$home XDG_DATA_HOME= sh "$unpacked/install.sh" --user >/dev/null || fail "install.sh --user over links runs"
for name in velinfo.new velinfo entry icon; do
    [ "$(cat "$work/mine/$name")" = "the player's own $name" ] && [ "$(stat -c %a "$work/mine/$name")" = 644 ] ||
        fail "a link at the path of the $name is not written through"
done
for file in .local/bin/velinfo .local/share/applications/velinfo.desktop .local/share/icons/hicolor/48x48/apps/velinfo.png; do
    [ -f "$home/$file" ] && [ ! -L "$home/$file" ] || fail "installed over a link: $file"
done
[ "$(stat -c %a "$home/.local/bin/velinfo")" = 755 ] && [ "$(stat -c %a "$home/.local/share/applications/velinfo.desktop")" = 644 ] ||
    fail "the program 0755 and the menu entry 0644"
[ -z "$(find "$home" -name '.velinfo.*')" ] || fail "no temporary file left behind"

# Homes whose path no menu entry can start a program from: refused before
# anything is written, with the reason.
for home in "$work/100%done%f%%" "$work/two
lines"; do
    mkdir -p "$home"
    out=$(HOME=$home XDG_DATA_HOME= sh "$unpacked/install.sh" --user 2>&1) && fail "a home with % or a line end is refused"
    grep -q "nemůže spustit program" <<<"$out" || fail "the refusal says why: $out"
    [ -z "$(find "$home" -mindepth 1)" ] || fail "nothing written in a refused home: $(find "$home" -mindepth 1)"
done

[ $errors -eq 0 ] && echo "install.sh: all checks passed"
exit $((errors > 0))
