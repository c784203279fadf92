#!/usr/bin/env bash
# Homes that Wine itself set up: a prefix of its own made by wineboot, the
# original game's registry entry written by Wine's reg, and the shortcut
# the game's installer saves on the desktop, through Wine's shell32, whose
# menu builder writes its desktop entry (on a Czech desktop, ~/Plocha, as
# user-dirs.dirs says; Path= through the prefix's dosdevices/c:). Nothing
# but that entry names the prefix. The real window starts with the game's
# folder, as its trace says; and the Enhanced Edition's user folder in the
# Documents Wine links to the desktop's own (~/Dokumenty).
# Usage: wine_homes_test.sh VELINFO
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
errors=0

# shown HOME: what the folder field starts with, by the trace.
shown() {
    local trace=$work/trace.txt app line
    HOME=$1 WINEPREFIX='' XDG_DATA_HOME='' XDG_CONFIG_HOME='' VELINFO_TRACE=1 "$program" 2>"$trace" &
    app=$!
    for _ in $(seq 150); do
        line=$(grep -m1 -e '^velinfo: the folder field shows: ' -e '^velinfo: nothing found' "$trace")
        [ -n "$line" ] && break
        sleep 0.1
    done
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    printf '%s\n' "${line#velinfo: the folder field shows: }"
}

# a_czech_home HOME: the desktop's folders as a Czech desktop names them,
# and a prefix of its own made by wineboot.
a_czech_home() {
    mkdir -p "$1/.config" "$1/Plocha" "$1/Dokumenty"
    # shellcheck disable=SC2016 # the file holds "$HOME" as written, for its readers to expand
    printf 'XDG_DESKTOP_DIR="$HOME/Plocha"\nXDG_DOCUMENTS_DIR="$HOME/Dokumenty"\n' >"$1/.config/user-dirs.dirs"
    wine_in "$1" wineboot -i
}

wine_in() {  # HOME COMMAND...: a Wine command in HOME's prefix ~/.wine-hry, to its end
    local home=$1
    shift
    HOME=$home WINEPREFIX=$home/.wine-hry WINEDLLOVERRIDES='mscoree,mshtml=' WINEDEBUG=-all \
        timeout 120 "$@" >/dev/null 2>&1
    HOME=$home WINEPREFIX=$home/.wine-hry timeout 60 wineserver -w
}

check() {  # NAME EXPECTED SHOWN
    if [ "$2" != "$3" ]; then
        echo "FAIL $1: the folder field shows '$3', not '$2'"
        errors=$((errors + 1))
    fi
}

# The original game, installed into the prefix: its registry entry, its
# key file, and its desktop shortcut saved as an installer saves it.
home=$work/original
a_czech_home "$home"
wine_in "$home" wine reg add 'HKLM\Software\BioWare\NWN\Neverwinter' /v Location /t REG_SZ /d 'C:\NWN' /f /reg:32
game=$home/.wine-hry/drive_c/NWN
mkdir -p "$game"
printf 'MZ' >"$game/nwmain.exe"
printf '[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n' >"$game/nwncdkey.ini"
cat >"$home/.wine-hry/drive_c/shortcut.js" <<'JS'
var shell = new ActiveXObject("WScript.Shell");
var link = shell.CreateShortcut(shell.SpecialFolders("Desktop") + "\\Neverwinter Nights.lnk");
link.TargetPath = "C:\\NWN\\nwmain.exe";
link.WorkingDirectory = "C:\\NWN";
link.Save();
JS
wine_in "$home" wine wscript 'C:\shortcut.js'
if ! grep -q '^Path=.*/dosdevices/c:/NWN$' "$home/Plocha/Neverwinter Nights.desktop" 2>/dev/null; then
    echo "FAIL Wine wrote no desktop entry for the shortcut on ~/Plocha"
    errors=$((errors + 1))
fi
check "the original game in a prefix only its desktop shortcut names" "$(realpath "$game")" "$(shown "$home")"

# The Enhanced Edition run in that prefix: its user folder is in the
# prefix's Documents, which Wine linked to ~/Dokumenty.
home=$work/enhanced
a_czech_home "$home"
user=$(find "$home/.wine-hry/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
mkdir -p "$user/Documents/Neverwinter Nights"
printf '[NWN1]\r\nYourKey=HUHAQ-NMPXX-HTDFJ-WFELW-YL7NG-6W4UV-DTV7P\r\n' >"$user/Documents/Neverwinter Nights/cdkey.ini"
if [ "$(realpath "$user/Documents")" != "$(realpath "$home/Dokumenty")" ]; then
    echo "FAIL Wine did not link the prefix's Documents to ~/Dokumenty"
    errors=$((errors + 1))
fi
check "the Enhanced Edition in the Documents Wine links to the desktop's" \
    "$(realpath "$home/Dokumenty")/Neverwinter Nights" "$(shown "$home")"

echo "wine homes: $([ $errors -eq 0 ] && echo all right || echo "$errors failed")"
[ $errors -eq 0 ]
