"""What the guides quote of the program, and the keys they name, held to the
program: every text NAVOD.txt quotes („…“), every Czech text README.md,
the guides in docs/, service/README.md and the manual page quote ("…"), must be one of the window's, menu's or boxes'
texts (src/frame/texts.h, the About box of texts.cpp), read as the window
shows them (no mnemonic "&", no accelerator after the tab), with "…" in
the quote standing for what the program fills in (its %s) or leaves out.
Every key they name must be pressed, and its effect checked, by a window
test ("guide keys:" beside the scenario in tests/gui/window_test.cpp), unless
it is a key of another program, listed below with the program.
"""
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Texts the guides quote that another program shows, and where.
NOT_OURS = {
    "Extrahovat vše…": "Windows Explorer's menu for a ZIP file",
    "Extrahovat": "Windows Explorer's extraction dialog",
    "Systém Windows ochránil váš počítač": "Windows SmartScreen",
    "Další informace": "Windows SmartScreen",
    "Přesto spustit": "Windows SmartScreen",
    "Kopírovat jako cestu": "Windows Explorer's context menu",
    "Dokumenty": "Windows Explorer's name of the Documents folder",
    "Rozbalit": "a Linux file manager's menu for an archive",
    "Rozbalit sem": "a Linux file manager's menu for an archive",
    "Velmoran 2 info": None,  # the window's title and menu entry: ours, checked below like the rest
}
# Keys of other programs that the guides name.
OTHER_PROGRAMS_KEYS = {
    "Ctrl+C": "Windows Explorer's address bar, and Windows' own message box",
    "Ctrl+L": "the file manager's location bar",
    "Ctrl+H": "the file manager's hidden files",
    "Shift": "held in Windows 10 Explorer for \"Kopírovat jako cestu\"",
    "Win+Shift+S": "Windows' screenshot tool",
    "PrtSc": "the desktop's screenshot tool",
}


# The commands the player's guide gives, and the test that runs each as
# written (the text it must hold).
COMMANDS = {
    "./velinfo": ("tests/portable/run-in-root.sh", "VELINFO_PROGRAM"),
    "./install.sh --user": ("tests/scripts/install_test.sh", 'install.sh" --user'),
    "./install.sh --uninstall": ("tests/scripts/install_test.sh", 'install.sh" --uninstall'),
    "sudo apt install ./velinfo_…_amd64.deb": ("scripts/test-portable", "apt install -y -q --no-install-recommends ./"),
    # The same command, its file name left to the shell's Tab to complete.
    "sudo apt install ./velinfo_": ("scripts/test-portable", "apt install -y -q --no-install-recommends ./"),
}


def c_literals(text):
    """Each constant's text: adjacent L"..." literals joined, escapes read."""
    texts = {}
    for match in re.finditer(r"inline constexpr const wchar_t\* (\w+) =\s*((?:L\"(?:[^\"\\]|\\.)*\"\s*)+);", text):
        parts = re.findall(r"L\"((?:[^\"\\]|\\.)*)\"", match.group(2))
        joined = "".join(parts)
        joined = re.sub(r"\\u([0-9a-fA-F]{4})|\\(.)",
                        lambda m: chr(int(m.group(1), 16)) if m.group(1) else {"n": "\n", "t": "\t"}.get(m.group(2), m.group(2)),
                        joined)
        texts[match.group(1)] = joined
    return texts


def program_texts():
    texts = c_literals(open(os.path.join(ROOT, "src/frame/texts.h"), encoding="utf-8").read())
    about = open(os.path.join(ROOT, "src/frame/texts.cpp"), encoding="utf-8").read()
    # The About box: "…by Velmoran <CONTACT>\n\nVerze VERSION".
    about = re.search(r'wxString\(L"([^"]*)"\) \+ VELINFO_CONTACT \+ "([^"]*)" VELINFO_VERSION', about)
    if not about:
        sys.exit("guide test: the About text is not where this test reads it (src/frame/texts.cpp)")
    texts["About"] = about.group(1) + "%s" + about.group(2).replace("\\n", "\n") + "%s"
    shown = {}
    for name, text in texts.items():
        text = text.split("\t")[0].replace("&", "")  # as the menu shows an item
        shown[name] = " ".join(text.split())
    return shown


def found(quote, texts):
    """Whether the quote's pieces ("…" between them) stand, in order, in one
    text, where a placeholder of the text may stand for a "…"."""
    pieces = [p.strip() for p in " ".join(quote.split()).split("…") if p.strip()]
    if not pieces:
        return True
    for text in texts.values():
        pattern = ".*?".join(re.escape(p) for p in pieces)
        if re.search(pattern, text, re.S):
            return True
    return False


def czech(text):
    return any(ord(ch) > 127 and ch.isalpha() for ch in text)


def groff_text(text):
    return text.replace("\\['a]", "á").replace("\\[u2026]", "…").replace("\\-", "-")


def guide_keys(text):
    # "Alt+V, then O" (README), "Alt+V a potom O" (NAVOD): one key after the other.
    keys = re.findall(r"\b(Ctrl\+Shift\+[A-Z]|Ctrl\+[A-Z]|Alt\+[A-Z](?:,? (?:then|a potom|potom) [A-Z]\b)?|F[0-9]+|Esc|Tab|Enter"
                      r"|Shift)\b(?!\+)", text)
    return {re.sub(r",? (?:then|a potom|potom) ", " then ", k) for k in keys}


def tested_keys():
    scenarios = open(os.path.join(ROOT, "tests/gui/window_test.cpp"), encoding="utf-8").read()
    keys = set()
    for match in re.finditer(r"guide keys: ([^)]*)\)", scenarios):
        keys.update(k.strip() for k in match.group(1).split(","))
    return keys


# Linux launchers players keep games in, as a guide may name them.
KNOWN_LAUNCHERS = ["Steam", "Lutris", "Bottles", "PlayOnLinux", "Heroic", "CrossOver", "Minigalaxy", "Faugus",
                   "umu", "PortProton", "Phoenicis", "Winetricks", "GameHub", "Legendary", "itch", "q4wine",
                   "Lutris", "Rare", "Cartridges", "Athenaeum"]


def main():
    failed = 0

    def check(ok, what):
        nonlocal failed
        if not ok:
            print(f"FAIL {what}")
            failed += 1

    texts = program_texts()
    check(len(texts) > 20, f"the program's texts were read ({len(texts)})")
    navod = open(os.path.join(ROOT, "packaging/NAVOD.txt"), encoding="utf-8-sig").read()
    manual = groff_text(open(os.path.join(ROOT, "packaging/velinfo.6"), encoding="utf-8").read())
    # Every Markdown guide: the README and each reader's own.
    markdown = {name: open(os.path.join(ROOT, name), encoding="utf-8").read()
                for name in ["README.md", "service/README.md"] + sorted(
                    os.path.join("docs", f) for f in os.listdir(os.path.join(ROOT, "docs")) if f.endswith(".md"))}
    check(len(markdown) >= 4, f"the guides were found ({sorted(markdown)})")

    quotes = [("NAVOD.txt", q) for q in re.findall(r"„([^“]*)“", navod)]
    for name, text in markdown.items():
        quotes += [(name, q) for q in re.findall(r'"([^"\n]*)"', text) if czech(q)]
        quotes += [(name, q) for q in re.findall(r"`([^`\n]*)`", text) if czech(q)]
    quotes += [("velinfo.6", q) for q in re.findall(r'"([^"\n]*)"', manual) if czech(q)]
    checked = 0
    for where, quote in quotes:
        quote = " ".join(quote.split())
        if quote in NOT_OURS and NOT_OURS[quote]:
            continue
        checked += 1
        check(found(quote, texts), f"{where} quotes „{quote}“, which the program never shows")
    check(checked >= 15, f"the guides' quotes were read ({checked})")

    tested = tested_keys()
    check({"F5", "Esc", "Ctrl+Shift+C", "F6"} <= tested, f"the window tests name the keys they press ({sorted(tested)})")
    for where, text in [("NAVOD.txt", navod), ("velinfo.6", manual)] + sorted(markdown.items()):
        for key in sorted(guide_keys(text)):
            if key in OTHER_PROGRAMS_KEYS:
                continue
            parts = [k.strip() for k in key.split(" then ")]
            check(all(p in tested for p in parts), f"{where} names {key}, which no window test presses and checks")
    # Every menu item is in the player's guide, by its name or its key, and
    # every key the menu has is in the manual page: a player finds each
    # thing the window can do (the About box with the admins' contact and
    # the version has no key).
    raw = c_literals(open(os.path.join(ROOT, "src/frame/texts.h"), encoding="utf-8").read())
    items = {name: text for name, text in raw.items() if name.endswith("Item")}
    check(len(items) >= 5, f"the menu's items were read ({len(items)})")
    for name, text in sorted(items.items()):
        label, _, key = text.partition("\t")
        label = label.replace("&", "")
        key = {"ESC": "Esc"}.get(key, key)
        check(label in " ".join(navod.split()) or (key and key in navod),
              f"NAVOD.txt names neither the menu item {label!r} nor its key {key!r}")
        if key:
            check(re.search(rf"^\.B {re.escape(key)}$", manual, re.M) is not None,
                  f"the manual page's KEYS name {key} ({label})")
    # Czech typesetting: a message box breaks lines where the toolkit likes,
    # and no one-letter word (k, s, v, z, o, u, a, i) may end a line: a
    # non-breaking space follows each. (Quotes are compared with it read as
    # a space.)
    for name, text in sorted(raw.items()):
        if not name.startswith(("kServer", "kCopyNot")):  # the message boxes' texts
            continue
        for lone in re.finditer(r"(?:^|(?<=[\s(]))[ksvzouaiKSVZOUAI] ", text):
            check(False, f"the box text {name} has {text[max(0, lone.start() - 12):lone.end() + 12]!r}: "
                         "a one-letter word before a plain space")
    commands = {c.rstrip(".") for c in re.findall(r"(?:sudo apt install )?\./[\w.…-]+(?: --[a-z]+)?", " ".join(navod.split()))}
    check(len(commands) >= 3, f"the guide's commands were read ({sorted(commands)})")
    for command in sorted(commands):
        if command not in COMMANDS:
            check(False, f"NAVOD.txt gives the command {command}, which no test runs")
            continue
        test, text = COMMANDS[command]
        check(text in open(os.path.join(ROOT, test), encoding="utf-8").read(),
              f"{test} runs NAVOD.txt's command {command} ({text!r})")
    # Every launcher a guide names where it says where velinfo looks is one
    # the search reads: a row of the sources' table in "Where velinfo
    # looks", and for a launcher with files of its own, its function in the
    # sources' table of the code.
    developing = markdown["docs/DEVELOPING.md"]
    section = developing.split("## Where velinfo looks", 1)[1].split("\n## ", 1)[0]
    table = [line for line in section.splitlines() if line.startswith("| ") and not line.startswith("| source")
             and not line.startswith("| #")]
    check(len(table) >= 10, f"the sources' table was read ({len(table)} rows)")
    sources = open(os.path.join(ROOT, "src/game/unix/places.cpp"), encoding="utf-8").read()
    sources = sources.split("kLaunchers[] = {", 1)[1].split("};", 1)[0]
    first_column = " ".join(line.split("|")[1] for line in table)
    prose = [("README.md", markdown["README.md"]), ("NAVOD.txt", navod), ("velinfo.6", manual),
             ("docs/DEVELOPING.md", developing)]
    prose += [(name, open(os.path.join(ROOT, name), encoding="utf-8").read())
              for name in ["packaging/velinfo.metainfo.xml", "scripts/lib/deb"]]
    for where, text in prose:
        for launcher in KNOWN_LAUNCHERS:
            if not re.search(rf"\b{re.escape(launcher)}\b", text):
                continue
            check(launcher in "\n".join(table), f"{where} names {launcher}, which the sources' table does not")
            if launcher in first_column:
                check(f"{launcher.split()[0]}Places" in sources,
                      f"the sources' table has a row for {launcher}, which kLaunchers does not ask")
    # The commands NAVOD gives on lines of their own for the search's trace,
    # each run as written by a test.
    trace_lines = re.findall(r"^  ((?:VELINFO_TRACE=|set VELINFO_TRACE|velinfo\.exe ).*)$", navod, re.M)
    check(len(trace_lines) == 3, f"NAVOD's trace commands were read ({trace_lines})")
    runners = open(os.path.join(ROOT, "tests/scripts/trace_command_test.sh"), encoding="utf-8").read() + \
        open(os.path.join(ROOT, "scripts/lib/windows-suite"), encoding="utf-8").read()
    for line in trace_lines:
        check(line.strip() in runners, f"NAVOD.txt gives the command {line.strip()!r}, which no test runs as written")
    print(f"guides: {len(quotes)} quotes, {checked} of them the program's; keys tested: {', '.join(sorted(tested))}")
    print("guides: all right" if not failed else f"guides: {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
