#!/usr/bin/env python3
"""Lists the tests a CTest run skipped, each with the reason it printed.

    skipped.py JUNIT_XML

JUNIT_XML is what `ctest --output-junit` wrote. Each skipped test says why on
a line "SKIPPED: <reason>" (tests/CMakeLists.txt); one line is printed for
each. A skipped test without such a line is reported too, and the exit status
is then 1: a skip must never pass unexplained.
"""
import sys
import xml.etree.ElementTree as ElementTree

MARKER = "SKIPPED: "


def reason(output):
    """The reason a test's output gives for its skip, or None."""
    for line in (output or "").splitlines():
        if line.startswith(MARKER) and line[len(MARKER):].strip():
            return line[len(MARKER):].strip()
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    lines = []
    unexplained = 0
    for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
        if case.find("skipped") is None:
            continue
        why = reason(case.findtext("system-out"))
        if why is None:
            unexplained += 1
            why = f"skipped without saying why (no line \"{MARKER}<reason>\")"
        lines.append(f"  {case.get('name')}: {why}")
    if lines:
        print(f"{len(lines)} test(s) skipped:")
        print("\n".join(lines))
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
