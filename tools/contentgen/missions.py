"""The missions' table: each level's objectives, end, delays and content, and the values a
mission's scene template is filled with."""
from .common import content_lines, fail
from .ground import briefing_map_line, ground_layout, ground_lines, ground_looks
from .placement import mission_content


OBJECTIVES = ("KillAllEnemies", "DestroyAllTargets", "ClearBothGroups", "KillAllSecondEnemies",
              "RescueHostages", "RescueHostagesB", "ClearThirdGroup", "SurviveWaves",
              "ReachExtraction", "DestroyMarkedTargets")


def read_missions(table):
    """{level: values}: level, objectives (comma-separated names or -), end mode (direct or
    extraction), finish delay in seconds, wave delays (comma-separated seconds or -), one spawner
    per delay."""
    missions = {}
    for number, line in content_lines(table, trailing_comments=True):
        where = "%s:%d" % (table, number)
        parts = line.split()
        if len(parts) not in (5, 6) or not parts[0].isdigit() or parts[2] not in ("direct", "extraction"):
            fail(where, "expected: level objectives direct|extraction finish-delay wave-delays [content]")
        level = int(parts[0])
        objectives = [] if parts[1] == "-" else parts[1].split(",")
        for objective in objectives:
            if objective not in OBJECTIVES:
                fail(where, "unknown objective " + objective)
        delays = [] if parts[4] == "-" else parts[4].split(",")
        try:
            float(parts[3])
            [float(d) for d in delays]
        except ValueError:
            fail(where, "delays are seconds")
        content, objects, counts = mission_content(where, level, objectives, delays,
                                                   parts[5] if len(parts) > 5 else "-")
        layout = ground_layout(level, objectives, counts)
        if level in missions:
            fail(where, "level %d listed twice" % level)
        missions[level] = {
            "OBJECTIVES": "[" + ";".join(objectives) + "]",
            "END_WITHOUT_EXTRACTION": "true" if parts[2] == "direct" else "false",
            "FINISH_DELAY": parts[3],
            "WAVE_DELAYS": "[" + ";".join(delays) + "]",
            "WAVE_SPAWNERS": "[" + ";".join("Wave%d" % (w + 1) for w in range(len(delays))) + "]",
            "WAVE_OBJECTS": "\n".join(objects),
            "MISSION_CONTENT": "\n".join(content),
            "GROUND_LOOKS": "\n".join(ground_looks(layout)),
            "MISSION_GROUND": "\n".join(ground_lines(level, layout)),
            "BRIEFING_MAP": briefing_map_line(level, layout),
        }
    return missions
