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

# put SOURCE TARGET MODE: TARGET made anew under a name of its own in its
# folder, then renamed into place: a link someone left at TARGET is
# replaced, never written through.
put() {
    new=$(mktemp "$(dirname "$2")/.velinfo.XXXXXX")
    cat "$1" >"$new" && chmod "$3" "$new" && mv -f -T "$new" "$2" || { rm -f "$new"; return 1; }
}

# Desktops watch these folders: a new mtime is all they need. No cache is
# written (one left behind could hide other programs' icons).
refresh() { touch "$data/applications" "$data/icons/hicolor" 2>/dev/null || true; }

case ${1:-} in
--user)
    # A menu entry's Exec cannot name a program whose path holds a line end,
    # and GLib refuses one with "%" (it looks for the program before it
    # reads "%%" back): say so before anything is written.
    case $bin in
    *%* | *"
"* | *"$(printf '\r')"*)
        echo "install.sh: položka nabídky nemůže spustit program ve složce $bin (její cesta obsahuje % nebo" \
             "konec řádku); spouštějte místo toho ./velinfo z této složky." >&2
        exit 1
        ;;
    esac
    mkdir -p "$bin" "$data/applications" "$data/icons/hicolor/scalable/apps"
    put "$here/velinfo" "$bin/velinfo" 0755
    # The menu entry names the program by its full path (~/.local/bin is not
    # on every desktop's PATH), quoted as the desktop entry format asks.
    exec_path=$(printf '%s' "$bin/velinfo" | sed -e 's/[\\]/\\\\\\\\/g' -e 's/["`$]/\\\\&/g')
    entry=$(mktemp "$data/applications/.velinfo.XXXXXX")
    while IFS= read -r line || [ -n "$line" ]; do
        case $line in
        Exec=*) printf 'Exec="%s"\n' "$exec_path" ;;
        *) printf '%s\n' "$line" ;;
        esac
    done <"$here/velinfo.desktop" >"$entry" &&
        chmod 0644 "$entry" && mv -f -T "$entry" "$data/applications/velinfo.desktop" || { rm -f "$entry"; exit 1; }
    put "$here/velinfo.svg" "$data/icons/hicolor/scalable/apps/velinfo.svg" 0644
    for size in $sizes; do
        mkdir -p "$data/icons/hicolor/${size}x$size/apps"
        put "$here/icons/velinfo-$size.png" "$data/icons/hicolor/${size}x$size/apps/velinfo.png" 0644
    done
    refresh
    echo "Program je nainstalovaný: $bin/velinfo. V nabídce aplikací ho najdete mezi hrami jako „Velmoran 2 info“."
    ;;
--uninstall)
    rm -f "$bin/velinfo" "$data/applications/velinfo.desktop" "$data/icons/hicolor/scalable/apps/velinfo.svg"
    for size in $sizes; do rm -f "$data/icons/hicolor/${size}x$size/apps/velinfo.png"; done
    refresh
    echo "Program velinfo je odebraný."
    ;;
*)
    echo "použití: ./install.sh --user | --uninstall" >&2
    exit 2
    ;;
esac
