"""Prints the texts of the three fields of the "Velmoran 2 info" window,
one per line, once the start-up refresh has filled the key and the address
(or after 30 s), as the accessibility layer (AT-SPI) reads them."""
import sys
import time

import pyatspi


def fields():
    for app in pyatspi.Registry.getDesktop(0):
        for window in app or []:
            if window and window.name == "Velmoran 2 info":
                found = pyatspi.findAllDescendants(window, lambda a: a.getRole() == pyatspi.ROLE_TEXT)
                return [f.queryText().getText(0, -1) for f in found]
    return []


deadline = time.monotonic() + 30
texts = []
while time.monotonic() < deadline:
    texts = fields()
    if len(texts) == 3 and texts[1] and texts[2]:
        break
    time.sleep(0.3)
print("\n".join(texts))
sys.exit(0 if len(texts) == 3 else 1)
