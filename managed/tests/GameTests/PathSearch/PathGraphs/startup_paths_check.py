"""Checks korva-player's log of the start-up path level: every path answered once, in request
order, each with its result text, and the frames holding as many paths as the 1 ms budget allows.
The processor counts a path as its search time plus 0.1 ms (0.05 ms when it fails before its
search; a search's first step counts twice) and yields once the count reaches the budget: a
frame other than the first and the last ends only when even the highest count reaches 1 ms, and
goes on past its next-to-last path only while the lowest count is below it. Times are logged to
0.01 ms."""
import re
import sys

log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
count = int(sys.argv[2])
budget = 1.0
requested = re.findall(r"^Start-up paths requested in frame (\d+)$", log, re.M)
answers = [(int(k), int(f)) for k, f in re.findall(r"^Start-up path (\d+) answered in frame (\d+)$", log, re.M)]
times = [float(t) for t in re.findall(r"^Path (?:completed|failed), time \(ms\) ([0-9.]+),", log, re.M)]
errors = []
if len(requested) != 1:
    errors.append("requested %d times" % len(requested))
if [k for k, _ in answers] != list(range(count)):
    errors.append("answers out of order or missing: %s" % [k for k, _ in answers])
if len(times) != count:
    errors.append("%d result texts for %d paths" % (len(times), count))
if not errors:
    frames = [f for _, f in answers]
    if frames != sorted(frames):
        errors.append("answer frames go back: %s" % frames)
    by_frame = {}
    for (k, f) in answers:
        by_frame.setdefault(f, []).append(k)
    order = sorted(by_frame)
    for f in order:
        paths = by_frame[f]
        slack = 0.005 * len(paths)
        low = sum(times[k] + 0.05 for k in paths[:-1])
        if low >= budget + slack:
            errors.append("frame %d went on past the budget: %s" % (f, paths))
        high = sum(2 * times[k] + 0.1 for k in paths)
        if f not in (order[0], order[-1]) and high + slack < budget:
            errors.append("frame %d ended before the budget: %s" % (f, paths))
if errors:
    print("\n".join(errors))
    sys.exit(1)
print("%d paths answered in frames %d to %d" % (count, answers[0][1], answers[-1][1]))
