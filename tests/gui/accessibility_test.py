#!/usr/bin/python3
"""What a screen reader hears: the real window's accessibility tree (AT-SPI,
as Orca reads it) names each field by its label.

Usage: accessibility_test.py WINDOW_TESTS SLOW_STORAGE
Runs WINDOW_TESTS' idle scenario on the display and D-Bus session it is
given: once as usual, once with a Steam library on a share that never
answers (SLOW_STORAGE preloaded), where the program ends past the waiting
search and must still take the bridge's socket away. Needs the system's
python3 with python3-pyatspi.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

LABELS = ["Cesta k NWN", "Veřejný CD klíč", "IP adresa"]


def find_app(pid, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    for frame in app:
                        if frame is not None and frame.name == "Velmoran 2 info":
                            return frame
            except Exception:  # an application that went away meanwhile
                continue
        time.sleep(0.2)
    return None


def fields_of(frame):
    found = []

    def walk(node, depth=0):
        if node is None or depth > 20:
            return
        if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY):
            found.append(node)
        for child in node:
            walk(child, depth + 1)

    walk(frame)
    top = lambda node: node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y
    return sorted(found, key=top)


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def label_for(frame, field):
    """Names of the labels whose LABEL_FOR relation points at the field."""
    names = []

    def walk(node, depth=0):
        if node is None or depth > 20:
            return
        if node.getRole() == pyatspi.ROLE_LABEL:
            for relation in node.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABEL_FOR and any(
                        relation.getTarget(i) == field for i in range(relation.getNTargets())):
                    names.append(node.name)
        for child in node:
            walk(child, depth + 1)

    walk(frame)
    return names


def check_fields(frame, failures):
    fields = fields_of(frame)
    if len(fields) != 3:
        print(f"FAIL three text fields in the tree, found {len(fields)}")
        failures.append("fields")
        return
    for field, label in zip(fields, LABELS):
        states = field.getState()
        checks = [
            (field.name == label, f"name {field.name!r}"),
            (labelled_by(field) == [label], f"labelled by {labelled_by(field)!r}"),
            (label_for(frame, field) == [label], f"labels for it {label_for(frame, field)!r}"),
            (states.contains(pyatspi.STATE_FOCUSABLE), "focusable"),
        ]
        for ok, what in checks:
            print(f"{'PASS' if ok else 'FAIL'} field '{label}': {what}")
            if not ok:
                failures.append(label)


def dead_share(home, env):
    """A Steam library on a share that never answers: the search waits."""
    apps = os.path.join(home, ".steam", "steam", "steamapps")
    os.makedirs(apps)
    os.makedirs(os.path.join(home, "slow-share", "Library", "steamapps"))
    with open(os.path.join(apps, "libraryfolders.vdf"), "w") as vdf:
        vdf.write('"libraryfolders"\n{\n\t"1"\n\t{\n\t\t"path"\t\t"%s/slow-share/Library"\n\t}\n}\n' % home)
    env.update(LD_PRELOAD=sys.argv[2], VELINFO_SLOW_PATH="slow-share", VELINFO_SLOW_MS="-1",
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0",
               VELINFO_TEST_IDLE_MS="6000")


def run(failures, held):
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as runtime:
        env = dict(os.environ, VELINFO_TEST_SCENARIO="idle", HOME=home, WINEPREFIX="", XDG_DATA_HOME="",
                   XDG_CONFIG_HOME="", XDG_RUNTIME_DIR=runtime)
        env.pop("NO_AT_BRIDGE", None)
        if held:
            dead_share(home, env)
        app = subprocess.Popen([sys.argv[1]], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            frame = find_app(app.pid)
            if frame is None:
                print("FAIL the window does not show in the accessibility tree")
                failures.append("tree")
                return
            check_fields(frame, failures)
            if held:
                # The program ends by itself, past the search that still waits.
                app.wait(timeout=30)
                left = [name for _, _, names in os.walk(runtime) for name in names]
                print(f"{'FAIL' if left else 'PASS'} an exit during a held search leaves nothing in "
                      f"XDG_RUNTIME_DIR: {left}")
                if left:
                    failures.append("runtime")
        finally:
            if app.poll() is None:
                app.send_signal(signal.SIGTERM)
                app.wait(timeout=10)


def main():
    failures = []
    run(failures, held=False)
    run(failures, held=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
