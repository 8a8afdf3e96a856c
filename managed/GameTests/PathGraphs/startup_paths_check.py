"""Checks korva-player's log of the start-up path level: every path answered once, in request
order, each with its result text, within the frames the path finder's 1 ms budget allows (each
path counts at least 0.1 ms against it, so a frame answers at most 11 of them)."""
import re
import sys

log = open(sys.argv[1], encoding="utf-8", errors="replace").read()
count = int(sys.argv[2])
requested = [int(m) for m in re.findall(r"^Start-up paths requested in frame (\d+)$", log, re.M)]
answers = [(int(k), int(f)) for k, f in re.findall(r"^Start-up path (\d+) answered in frame (\d+)$", log, re.M)]
results = re.findall(r"^Path (?:completed|failed), time \(ms\) ", log, re.M)
errors = []
if len(requested) != 1:
    errors.append("requested %d times" % len(requested))
if [k for k, _ in answers] != list(range(count)):
    errors.append("answers out of order or missing: %s" % [k for k, _ in answers])
if len(results) != count:
    errors.append("%d result texts for %d paths" % (len(results), count))
if requested and answers:
    frames = [f for _, f in answers]
    if frames != sorted(frames):
        errors.append("answer frames go back: %s" % frames)
    last = requested[0] + (count - 1 + 10) // 11 + 1
    if frames[-1] > last:
        errors.append("last answer in frame %d, after frame %d" % (frames[-1], last))
    per_frame = max(frames.count(f) for f in set(frames))
    if per_frame > 11:
        errors.append("%d answers in one frame" % per_frame)
if errors:
    print("\n".join(errors))
    sys.exit(1)
print("%d paths answered in frames %d to %d" % (count, answers[0][1], answers[-1][1]))
