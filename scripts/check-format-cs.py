#!/usr/bin/env python3
"""Fails when a C# file is not laid out as the C# half of the tree is: spaces and no tabs, no
white space at a line's end, Unix line ends and a last line that ends, and under managed/ no line
over 120 columns. Prints each offending line.

Two kinds of long line are let through, because wrapping them would change what the program holds,
not how it is laid out: a line that is one string literal and the punctuation closing it (C# cannot
split a literal without a `+`, and the root .clang-format does not split them), and a line inside a
multi-line verbatim string (embedded scripts and data, whose lines are their content). Rewrap the
others with: clang-format -i --lines=N:N <file>

Arguments: the files to check (the tracked *.cs files, from scripts/check-format).
"""
import re
import sys

COLUMN_LIMIT = 120
# One string literal (plain, interpolated or verbatim, kept on its line), then closing punctuation.
LITERAL_LINE = re.compile(r'^\s*(\$@|@\$|@|\$)?"([^"\\]|\\.|"")*"\s*[-+,;:)\]}]*\s*(//.*)?$')


def verbatim_lines(text):
    """Numbers (1-based) of the lines that lie inside a multi-line verbatim string, past its
    first line."""
    inside = set()
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif text.startswith(('@"', '$@"', '@$"'), i):
            j = text.index('"', i) + 1
            while j < n:
                if text[j] == '"':
                    if j + 1 < n and text[j + 1] == '"':
                        j += 2
                        continue
                    break
                j += 1
            first = line
            line += text.count("\n", i, j)
            inside.update(range(first + 1, line + 1))
            i = j + 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        else:
            i += 1
    return inside


def problems_of(path):
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    long_lines_count = path.startswith("managed/")
    verbatim = verbatim_lines(data.decode("utf-8", errors="replace")) if long_lines_count else set()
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
        if (long_lines_count and len(line) > COLUMN_LIMIT and number not in verbatim and
                not LITERAL_LINE.match(line)):
            problems.append(f"{path}:{number}: {len(line)} columns, over {COLUMN_LIMIT}")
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
