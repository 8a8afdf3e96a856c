#!/usr/bin/env python3
"""Fails when a C# file is not laid out as the C# half of the tree is: spaces and no tabs, no
white space at a line's end, Unix line ends and a last line that ends. Prints each offending
line.

Arguments: the files to check (the tracked *.cs files, from scripts/check-format).
"""
import sys


def problems_of(path):
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if data and not data.endswith(b"\n"):
        problems.append(f"{path}: the last line has no line end")
    for number, raw in enumerate(data.split(b"\n"), 1):
        line = raw.decode("utf-8", errors="replace")
        if line.endswith("\r"):
            problems.append(f"{path}:{number}: carriage return at the line's end")
            line = line[:-1]
        if "\t" in line:
            problems.append(f"{path}:{number}: tab")
        if line != line.rstrip():
            problems.append(f"{path}:{number}: white space at the line's end")
    return problems


def main(paths):
    problems = []
    for path in paths:
        problems.extend(problems_of(path))
    for p in problems:
        print(p)
    print(f"check-format: {len(paths)} C# files checked, {len(problems)} layout problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
