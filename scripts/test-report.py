#!/usr/bin/env python3
"""Reads a test runner's machine-readable report and prints what it counted.

    test-report.py REPORT

REPORT is Vitest's JSON report (*.json) or a JUnit XML report (*.xml, as
`ctest --output-junit` writes). Output, for scripts/run-tests.sh:

    counts PASSED FAILED SKIPPED
    failed NAME
    skipped NAME: REASON

A test file that failed to load counts as one failed test, so a suite whose
files all broke is not read as a suite that ran nothing. Exits 1 when the
report is missing or unreadable.
"""

import json
import os
import re
import sys
import xml.etree.ElementTree as ElementTree


def vitest(path):
    with open(path, encoding="utf-8") as file:
        report = json.load(file)
    passed, failed, skipped = [], [], []
    for test_file in report.get("testResults", []):
        where = os.path.relpath(test_file.get("name", "?"))
        results = test_file.get("assertionResults", [])
        for result in results:
            name = f"{where} > {result.get('fullName') or result.get('title', '')}"
            status = result.get("status")
            if status == "passed":
                passed.append(name)
            elif status == "failed":
                failed.append(name)
            else:  # skipped, pending, todo
                skipped.append((name, status))
        if test_file.get("status") == "failed" and not any(
            result.get("status") == "failed" for result in results
        ):
            message = (test_file.get("message") or "").strip().splitlines()
            failed.append(f"{where}: {message[0] if message else 'failed'}")
    return passed, failed, skipped


# GoogleTest prints the reason of a GTEST_SKIP on the lines after "Skipped".
SKIP_REASON = re.compile(r": Skipped\n(.+?)\n\[  SKIPPED \]", re.S)


def junit(path):
    passed, failed, skipped = [], [], []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name", "")
        if (
            case.find("failure") is not None
            or case.find("error") is not None
            or case.get("status") == "fail"
        ):
            failed.append(name)
        elif case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
            output = case.findtext("system-out") or ""
            found = SKIP_REASON.search(output)
            skipped.append((name, found.group(1).strip() if found else "not run"))
        else:
            passed.append(name)
    return passed, failed, skipped


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    try:
        passed, failed, skipped = (vitest if path.endswith(".json") else junit)(path)
    except (OSError, ValueError, ElementTree.ParseError) as error:
        print(f"no readable report {path}: {error}", file=sys.stderr)
        return 1
    print(f"counts {len(passed)} {len(failed)} {len(skipped)}")
    for name in failed:
        print(f"failed {name}")
    for name, reason in skipped:
        print(f"skipped {name}: {' '.join(reason.split())}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
