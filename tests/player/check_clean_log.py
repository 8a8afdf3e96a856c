#!/usr/bin/python3
"""Fails on any error, assert, exception or warning line of a player run's --log-file log that is
not one of the lines a player of that run should see.

  check_clean_log.py RUN LOG
      RUN is game (the whole game), survival (the survival level) or sample (the sample bundle);
      LOG is the file korva-player --log-file wrote.
"""
import re
import sys

# The lines each run may log at error or warning level (start-up lines a player of that run is
# meant to see), as regular expressions on the whole message. Today every run logs none: a new
# error or warning fails the run's test until its cause is mended or it is listed here.
EXPECTED = {
    "game": [],
    "survival": [],
    "sample": [],
}

SERIOUS = ("error", "assert", "warning", "exception")


def main(argv):
    if len(argv) != 3 or argv[1] not in EXPECTED:
        sys.stderr.write(__doc__)
        return 2
    allowed = [re.compile(pattern) for pattern in EXPECTED[argv[1]]]
    unexpected = []
    count = 0
    with open(argv[2], encoding="utf-8", errors="replace") as log:
        for line in log:
            kind, _, message = line.rstrip("\n").partition("\t")
            count += 1
            if kind in SERIOUS and not any(p.fullmatch(message) for p in allowed):
                unexpected.append("%s: %s" % (kind, message))
    if count == 0:
        print("%s: the log is empty" % argv[2])
        return 1
    if unexpected:
        print("%d unexpected error or warning lines in %s:" % (len(unexpected), argv[2]))
        for line in unexpected:
            print("  " + line)
        return 1
    print("clean log: %d lines, no unexpected error or warning" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
