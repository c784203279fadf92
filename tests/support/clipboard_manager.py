#!/usr/bin/python3
"""A desktop's clipboard keeper, as freedesktop.org's ClipboardManager
protocol has it (and GNOME's, Xfce's and KDE's keepers follow it): it owns
the CLIPBOARD_MANAGER selection; a program that asks it to save its
clipboard (SAVE_TARGETS, what GTK's gtk_clipboard_store sends) has the
CLIPBOARD's text converted to this keeper, which then answers the program.
Xvfb has no keeper: without one, a program's clipboard goes with it.

Prints "ready" once it owns the selection, then, for the first save, the
line "saved <text as JSON>", and ends; or ends after `seconds` with none.
Usage: clipboard_manager.py SECONDS   (DISPLAY names the display)
"""
import json
import sys
import time

from Xlib import X, display
from Xlib.protocol import event


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 30
    d = display.Display()
    window = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    atom = d.intern_atom
    manager, save, clipboard = atom("CLIPBOARD_MANAGER"), atom("SAVE_TARGETS"), atom("CLIPBOARD")
    utf8, stash = atom("UTF8_STRING"), atom("VELINFO_KEPT")
    window.set_selection_owner(manager, X.CurrentTime)
    d.flush()
    if d.get_selection_owner(manager) != window:
        print("not the owner", flush=True)
        return 1
    print("ready", flush=True)
    pending = None
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not d.pending_events():
            time.sleep(0.01)
            continue
        ev = d.next_event()
        if ev.type == X.SelectionRequest and ev.selection == manager:
            answer = ev.property if ev.target == save else X.NONE
            if ev.target == save:
                # The program's text, asked of it while it waits for us.
                window.convert_selection(clipboard, utf8, stash, ev.time)
                pending = ev
            else:
                ev.requestor.send_event(event.SelectionNotify(
                    time=ev.time, requestor=ev.requestor, selection=ev.selection, target=ev.target,
                    property=answer))
            d.flush()
        elif ev.type == X.SelectionNotify and ev.selection == clipboard and pending is not None:
            text = ""
            if ev.property != X.NONE:
                prop = window.get_full_property(stash, X.AnyPropertyType)
                text = prop.value.decode("utf-8", "replace") if prop else ""
            print("saved " + json.dumps(text, ensure_ascii=False), flush=True)
            pending.requestor.send_event(event.SelectionNotify(
                time=pending.time, requestor=pending.requestor, selection=manager, target=save,
                property=pending.property))
            d.flush()
            return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
