#!/usr/bin/env python3
"""Reads ctest's JUnit report and prints the part's report for
scripts/lib/tally: a line per test that did not pass ("SKIP name: why",
"FAIL name: why") and "NAME: P passed, F failed, S skipped". Skipped and
disabled tests are skipped, never passed; a test ctest could not run
(no such program) failed.
Usage: ctest-tally.py NAME JUNIT.xml"""
import sys
import xml.etree.ElementTree as ET

name, report = sys.argv[1], sys.argv[2]
try:
    cases = ET.parse(report).getroot().iter("testcase")
except (OSError, ET.ParseError) as error:
    sys.exit(f"{name}: no report from ctest ({error})")
passed = failed = skipped = 0
for case in cases:
    status, test = case.get("status"), case.get("name")
    skip = case.find("skipped")
    why = skip.get("message", "") if skip is not None else ""
    if status == "run":
        passed += 1
    elif status == "disabled" or (status == "notrun" and why.startswith("SKIP_")):
        skipped += 1
        print(f"SKIP {test}: {why or status}")
    else:
        failed += 1
        print(f"FAIL {test}: {why or status}")
print(f"{name}: {passed} passed, {failed} failed, {skipped} skipped")
