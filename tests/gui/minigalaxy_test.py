#!/usr/bin/python3
"""Homes that Minigalaxy itself set up (Debian's package, its own modules:
config.Config for the install folder, game.Game.set_install_dir for the
game's folder, installer.create_applications_file for the menu entry): the
real window starts with the game's folder, as its trace says.

Usage: minigalaxy_test.py VELINFO"""
import os
import subprocess
import sys
import tempfile
import time

VELINFO = sys.argv[1]
NAME = "Neverwinter Nights: Diamond Edition"

# Run with the home as Minigalaxy sees it (its paths are read at import).
MINIGALAXY = r"""
import os, sys
from minigalaxy.config import Config
from minigalaxy.game import Game
from minigalaxy.installer import create_applications_file
install_dir, menu_entry = sys.argv[1], sys.argv[2] == "yes"
config = Config()
if install_dir:
    config.install_dir = install_dir
game = Game(sys.argv[3], game_id=1207658890, platform="windows")
game.set_install_dir(config.install_dir)
os.makedirs(game.install_dir)
# What GOG's setup leaves there: the game, its uninstaller, its key file.
for name, text in [("nwmain.exe", "MZ"), ("unins000.exe", "MZ"),
                   ("nwncdkey.ini", "[CDKEY]\r\nKey1=ABCDE-FGHIJ-KLMNO-PQRST\r\n")]:
    with open(os.path.join(game.install_dir, name), "w", newline="") as f:
        f.write(text)
if menu_entry:
    os.makedirs(os.path.expanduser("~/.local/share/applications"), exist_ok=True)
    error = create_applications_file(game)
    assert not error, error
print(game.install_dir)
"""


def shown_folder(home):
    """What the real window's folder field starts with, by its trace."""
    env = dict(os.environ, HOME=home, WINEPREFIX="", XDG_DATA_HOME="", XDG_CONFIG_HOME="", VELINFO_TRACE="1")
    trace = os.path.join(home, "trace.txt")
    with open(trace, "w") as err:
        app = subprocess.Popen([VELINFO], env=env, stderr=err, stdout=subprocess.DEVNULL)
    try:
        for _ in range(150):
            text = open(trace, encoding="utf-8", errors="replace").read()
            for line in text.splitlines():
                if line.startswith("velinfo: the folder field shows: "):
                    return line[len("velinfo: the folder field shows: "):]
                if line.startswith("velinfo: nothing found"):
                    return "not found"
            time.sleep(0.1)
        return "(no answer in 15 s)"
    finally:
        app.kill()
        app.wait()


def main():
    failed = 0
    cases = [
        # The player's own install folder, set in Minigalaxy's preferences,
        # and no menu entry: Minigalaxy's settings alone say where.
        ("the install folder Minigalaxy's settings name, no menu entry", "{home}/Hry GOG", "no"),
        # Minigalaxy's default folder, with the menu entry it writes.
        ("Minigalaxy's default folder and its menu entry", "", "yes"),
        # Moved out of every Minigalaxy folder: only the menu entry names it.
        ("only Minigalaxy's menu entry", "{home}/Jinde", "yes"),
    ]
    for name, install, entry in cases:
        with tempfile.TemporaryDirectory() as home:
            home = os.path.realpath(home)
            env = dict(os.environ, HOME=home, XDG_CONFIG_HOME="", PYTHONPATH="")
            env.pop("XDG_CONFIG_HOME")
            made = subprocess.run(["/usr/bin/python3", "-c", MINIGALAXY, install.format(home=home), entry, NAME],
                                  env=env, capture_output=True, text=True)
            if made.returncode != 0:
                print(f"FAIL {name}: Minigalaxy's modules failed: {made.stderr.strip()[-500:]}")
                failed += 1
                continue
            folder = made.stdout.strip().splitlines()[-1]
            if name == "only Minigalaxy's menu entry":
                os.remove(os.path.join(home, ".config/minigalaxy/config.json"))
            shown = shown_folder(home)
            if shown != folder:
                print(f"FAIL {name}: the folder field shows {shown!r}, not {folder!r}")
                failed += 1
    print("minigalaxy homes:", "all right" if not failed else f"{failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
