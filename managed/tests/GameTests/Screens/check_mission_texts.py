#!/usr/bin/env python3
"""The barracks' objective for a level is the mission's own: in every language of texts.tsv the
level's goal text is the texts of the mission's objectives (missions.txt, in briefing order), each
ending in a full stop, so that the barracks and the briefing never disagree.

usage: check_mission_texts.py MISSIONS_TXT TEXTS_TSV"""
import sys


def read_texts(path):
    texts, languages = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if languages is None:
                languages = cells[1:]
                continue
            texts[cells[0]] = cells[1:]
    return languages, texts


def read_objectives(path):
    objectives = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            objectives[int(words[0])] = [] if words[1] == "-" else words[1].split(",")
    return objectives


def goal(texts, objectives, column):
    return " ".join(texts["objective_" + o][column].rstrip(".") + "." for o in objectives)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    languages, texts = read_texts(argv[2])
    faults = []
    for level, objectives in sorted(read_objectives(argv[1]).items()):
        key = "level_%d_goal" % level
        for column, language in enumerate(languages):
            want = goal(texts, objectives, column)
            have = texts.get(key, [""] * len(languages))[column]
            if have != want:
                faults.append('%s (%s): "%s", the mission\'s objectives read "%s"' % (key, language, have, want))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
