#!/usr/bin/env python3
"""Golden byte images of the settings managers' stored forms, built with struct alone.

Each line of the output is "<case> <hex bytes>": the object data of one manager as the binary
write pass lays it out (little-endian, strings as length + bytes + padding to 4). The C++ tests
read these images into the managers and write them back. Usage:
    make_settings_golden.py OUT        write the golden file
    make_settings_golden.py --check F  fail when F differs from what this script writes now
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from korva_struct import Stream, generator_main  # noqa: E402


def build_settings(levels=("Assets/Scenes/Menu.unity", "Assets/Scenes/Battle.unity"),
                   reserved=(1, 2, 3, 4, 5, 6), has_shadows=0, reserved_7=9, dynamic_batching=False,
                   debug_build=True, version="3.5.1f2", auth_token="token",
                   class_hashes=((5, 0xAABBCCDD), (141, 7))):
    s = Stream()
    s.strings(list(levels))         # levels
    s.put("6B", *reserved)          # reserved bytes
    s.put("B", has_shadows)         # hasShadows
    s.put("B", reserved_7)          # reserved byte
    s.put("?", dynamic_batching)    # enableDynamicBatching
    s.put("?", debug_build)         # isDebugBuild
    s.align()
    s.string(version)               # m_Version
    s.string(auth_token)            # m_AuthToken
    s.put("i", len(class_hashes))   # runtimeClassHashes
    for class_id, hash_value in class_hashes:
        s.put("iI", class_id, hash_value)
    return s.data


def player_settings(v):
    s = Stream()
    s.put("?", v["AndroidProfiler"]); s.align()
    s.put("5i", v["defaultScreenOrientation"], v["targetDevice"], v["targetPlatform"],
          v["targetResolution"], v["accelerometerFrequency"])
    s.align()
    s.string(v["companyName"]); s.string(v["productName"]); s.string(v["unusedText"])
    s.put("4i", v["defaultScreenWidth"], v["defaultScreenHeight"], v["defaultScreenWidthWeb"],
          v["defaultScreenHeightWeb"])
    s.put("2i", v["m_RenderingPath"], v["m_ActiveColorSpace"])
    s.put("?", v["m_MTRendering"]); s.align()
    s.put("3i", v["iosShowActivityIndicatorOnLoading"], v["androidShowActivityIndicatorOnLoading"],
          v["displayResolutionDialog"])
    s.put("7?", *v["autorotateAndBuffers"]); s.align()
    s.put("11?", *v["screenAndXbox"]); s.align()
    s.put("2i", v["wiiHio2Usage"], v["wiiLoadingScreenRectPlacement"])
    s.put("4f", *v["wiiLoadingScreenBackground"])
    s.put("i", v["wiiLoadingScreenPeriod"])
    s.string(v["wiiLoadingScreenFileName"])
    s.put("4f", *v["wiiLoadingScreenRect"])
    s.put("5?", *v["aspectRatios"]); s.align()          # 4:3 5:4 16:10 16:9 Others
    return s.data


PLAYER_DEFAULTS = {
    "AndroidProfiler": False, "defaultScreenOrientation": 0, "targetDevice": 2,
    "targetPlatform": 1, "targetResolution": 0, "accelerometerFrequency": 60,
    "companyName": "", "productName": "", "unusedText": "",
    "defaultScreenWidth": 1024, "defaultScreenHeight": 768, "defaultScreenWidthWeb": 960,
    "defaultScreenHeightWeb": 600, "m_RenderingPath": 1, "m_ActiveColorSpace": 0,
    "m_MTRendering": True, "iosShowActivityIndicatorOnLoading": -1,
    "androidShowActivityIndicatorOnLoading": -1, "displayResolutionDialog": 1,
    # portrait, upside down, landscape right, landscape left, OS autorotation, 32-bit, 24-bit
    "autorotateAndBuffers": [True, True, True, True, True, False, False],
    # full screen, run in background, capture single screen, Override IPod Music, player log,
    # the unused flag, then the five xbox flags
    "screenAndXbox": [False, False, False, False, True, False, True, False, False, False, False],
    "wiiHio2Usage": -1, "wiiLoadingScreenRectPlacement": 0,
    "wiiLoadingScreenBackground": [1.0, 1.0, 1.0, 1.0], "wiiLoadingScreenPeriod": 1000,
    "wiiLoadingScreenFileName": "", "wiiLoadingScreenRect": [0.0, 0.0, 0.0, 0.0],
    "aspectRatios": [True, True, True, True, True],
}

PLAYER_CUSTOM = dict(PLAYER_DEFAULTS)
PLAYER_CUSTOM.update({
    "AndroidProfiler": True, "defaultScreenOrientation": 4, "targetResolution": 3,
    "accelerometerFrequency": 30, "companyName": "Korva Games", "productName": "Squad",
    "unusedText": "kept", "defaultScreenWidth": 480, "defaultScreenHeight": 320,
    "defaultScreenWidthWeb": 800, "defaultScreenHeightWeb": 450, "m_RenderingPath": 2,
    "m_ActiveColorSpace": 1, "iosShowActivityIndicatorOnLoading": 2,
    "autorotateAndBuffers": [False, False, True, True, False, True, False],
    "screenAndXbox": [True, True, False, True, False, True, False, True, False, False, True],
    "wiiLoadingScreenBackground": [0.5, 0.25, 0.125, 1.0], "wiiLoadingScreenPeriod": 250,
    "wiiLoadingScreenFileName": "load.png", "wiiLoadingScreenRect": [1.0, 2.0, 3.0, 4.0],
    "aspectRatios": [True, False, True, False, False],
})


def quality_level(s, name, pixel, shadows, res, proj, cascades, dist, blend, tex, aniso, aa,
                  vsync, soft_particles, soft_vegetation, lod_bias, max_lod):
    s.string(name)
    s.put("5i", pixel, shadows, res, proj, cascades)
    s.put("f", dist)
    s.put("4i", blend, tex, aniso, aa)
    s.put("2?", soft_particles, soft_vegetation); s.align()
    s.put("i", vsync)
    s.put("f", lod_bias)
    s.put("i", max_lod); s.align()


QUALITY_DEFAULTS = [
    ("Fastest", 0, 0, 0, 1, 1, 15, 1, 1, 0, 0, 0, False, False, 0.3, 0),
    ("Fast", 0, 0, 0, 1, 1, 20, 2, 0, 0, 0, 0, False, False, 0.4, 0),
    ("Simple", 1, 1, 0, 1, 1, 20, 2, 0, 1, 0, 0, False, False, 0.7, 0),
    ("Good", 2, 2, 1, 1, 2, 40, 2, 0, 1, 0, 1, False, True, 1.0, 0),
    ("Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, 1, True, True, 1.5, 0),
    ("Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, 1, True, True, 2.0, 0),
]


def quality_settings(current, levels, stripped):
    s = Stream()
    s.put("i", current)                 # m_CurrentQuality
    s.put("i", len(levels))             # m_QualitySettings
    for level in levels:
        quality_level(s, *level)
    s.put("i", stripped)                # m_StrippedMaximumLODLevel
    return s.data


def tag_manager(tags, layers):
    s = Stream()
    s.strings(tags)
    for name in layers:
        s.string(name)
    return s.data


# The eight built-in layers' names; user layers 8 to 31 follow.
BUILTIN_LAYERS = ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "", "", ""]


def cases():
    out = {}
    out["buildsettings"] = build_settings()
    out["playersettings_default"] = player_settings(PLAYER_DEFAULTS)
    out["playersettings_custom"] = player_settings(PLAYER_CUSTOM)
    out["qualitysettings_default"] = quality_settings(3, QUALITY_DEFAULTS, 0)
    out["qualitysettings_two"] = quality_settings(
        1, [("Low", 1, 0, 0, 0, 1, 10, 1, 2, 0, 0, 0, False, True, 0.5, 1),
            ("High", 3, 2, 3, 1, 4, 90, 4, 0, 2, 8, 2, True, False, 1.25, 2)], 2)

    builtin = BUILTIN_LAYERS
    stored = list(builtin)
    stored[4] = "NotWater"                      # ignored on read: layer 4 stays "Water"
    user = [""] * 24
    user[0] = "Ground"                          # layer 8
    user[1] = "Default"                         # layer 9: a built-in name again
    out["tagmanager_stored"] = tag_manager(["Enemy", ""], stored + user)
    out["tagmanager_written"] = tag_manager(["Enemy", ""], builtin + user)
    out["tagmanager_defaults"] = tag_manager([""], builtin + [""] * 24)
    return out


if __name__ == "__main__":
    sys.exit(generator_main(sys.argv, __doc__, cases, ordered=True,
                            stale="%(file)s is stale: run %(script)s %(file)s\n"))
