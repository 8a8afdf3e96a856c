#!/usr/bin/python3
# Compares korva-player's logs of the survival level with its grid scanned at the start and
# loaded from the start-up cache: the cached run loads and does not scan, the scanned run scans,
# both have the whole grid, and the probe's paths (node count, cost, cells) are the same.
# usage: check_survival_grid.py SCANNED_LOG CACHED_LOG
import re, sys

PROBE = 'Survival probe: '


def read(path):
    text = open(path, encoding='utf-8', errors='replace').read()
    probe = [l[l.index(PROBE):] for l in text.splitlines() if PROBE in l]
    return text, probe


def main():
    scanned, scanned_probe = read(sys.argv[1])
    cached, cached_probe = read(sys.argv[2])
    problems = []
    if 'Scanned the graphs in ' not in scanned:
        problems.append('the settings-only run did not scan')
    if 'Loaded the graphs in ' not in cached:
        problems.append('the cached run did not load its graphs')
    if 'Scanned the graphs in ' in cached:
        problems.append('the cached run scanned')
    for name, probe in (('scanned', scanned_probe), ('cached', cached_probe)):
        if PROBE + '1 graph(s), 10000 nodes' not in probe:
            problems.append(name + ': the probe did not find the 100 x 100 grid')
        paths = [l for l in probe if re.match(PROBE + r'path \d+ of \d+ nodes, cost \d+, cells', l)]
        if len(paths) != 8:
            problems.append('%s: %d of the 8 paths answered with a path' % (name, len(paths)))
    if sorted(scanned_probe) != sorted(cached_probe):
        problems.append('the probe lines differ:\n  ' + '\n  '.join(
            sorted(set(scanned_probe) ^ set(cached_probe))))
    for line in cached_probe:
        print(line[:120])
    if problems:
        print('\n'.join(problems))
        sys.exit(1)
    print('the cached level answers the scanned level\'s %d paths without scanning' % (len(cached_probe) - 1))


main()
