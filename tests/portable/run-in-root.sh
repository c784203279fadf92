#!/usr/bin/env bash
# Runs inside the minimal Debian root (scripts/test-portable): the portable
# velinfo ($VELINFO_PROGRAM, else /opt/velinfo/velinfo) on a virtual display with a window manager, HOME pointing at a
# player's home with the game in Wine's default prefix. Prints the three
# fields as the accessibility layer reads them, presses Esc, and ends with
# velinfo's own exit status.
set -euo pipefail
export DISPLAY=:77 HOME=/home/player VELINFO_PROGRAM=${VELINFO_PROGRAM:-/opt/velinfo/velinfo}
Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X77 ] && break; sleep 0.1; done

# Not exec: the trap above must still stop Xvfb. The window manager goes
# with the session's own shell.
status=0
dbus-run-session -- bash -c '
    openbox >/dev/null 2>&1 &
    trap "kill $! 2>/dev/null || true" EXIT
    sleep 0.5
    "$VELINFO_PROGRAM" 2>/dev/null &
    app=$!
    python3 /opt/check/fields.py || { kill $app; exit 3; }
    wid=$(xdotool search --name "^Velmoran 2 info\$" | head -n 1)
    xdotool windowactivate --sync "$wid" key Escape
    status=0
    timeout 10 tail --pid=$app -f /dev/null || { kill $app; status=124; }
    wait $app || status=$?
    echo "exit status $status"' || status=$?
exit $status
