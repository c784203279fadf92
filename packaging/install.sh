#!/bin/sh
# Installs velinfo from this folder for you alone, below ~/.local (no root,
# no package manager): the program in ~/.local/bin, its menu entry and its
# icons where desktops look for them. --uninstall removes them again.
# Usage: ./install.sh --user | --uninstall
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$HOME/.local/bin
data=${XDG_DATA_HOME:-$HOME/.local/share}
case $data in /*) ;; *) data=$HOME/.local/share ;; esac
sizes="48 64 128 256"

# Desktops watch these folders: a new mtime is all they need. No cache is
# written (one left behind could hide other programs' icons).
refresh() { touch "$data/applications" "$data/icons/hicolor" 2>/dev/null || true; }

case ${1:-} in
--user)
    mkdir -p "$bin" "$data/applications" "$data/icons/hicolor/scalable/apps"
    cp "$here/velinfo" "$bin/velinfo.new" && chmod 0755 "$bin/velinfo.new" && mv -f "$bin/velinfo.new" "$bin/velinfo"
    # The menu entry names the program by its full path (~/.local/bin is not
    # on every desktop's PATH), quoted as the desktop entry format asks.
    exec_path=$(printf '%s' "$bin/velinfo" | sed -e 's/[\\]/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
    sed "s|^Exec=.*|Exec=\"$(printf '%s' "$exec_path" | sed 's/[|&\\]/\\&/g')\"|" "$here/velinfo.desktop" \
        >"$data/applications/velinfo.desktop"
    cp "$here/velinfo.svg" "$data/icons/hicolor/scalable/apps/velinfo.svg"
    for size in $sizes; do
        mkdir -p "$data/icons/hicolor/${size}x$size/apps"
        cp "$here/icons/velinfo-$size.png" "$data/icons/hicolor/${size}x$size/apps/velinfo.png"
    done
    refresh
    echo "velinfo installed: $bin/velinfo, in the menu as \"Velmoran 2 info\"."
    ;;
--uninstall)
    rm -f "$bin/velinfo" "$data/applications/velinfo.desktop" "$data/icons/hicolor/scalable/apps/velinfo.svg"
    for size in $sizes; do rm -f "$data/icons/hicolor/${size}x$size/apps/velinfo.png"; done
    refresh
    echo "velinfo removed."
    ;;
*)
    echo "usage: ./install.sh --user | --uninstall" >&2
    exit 2
    ;;
esac
