"""The player-services launch inside the real headless player.

usage: player_services_launch.py PLAYER GOOD_BUNDLE WORK_DIR (launch|failures|lifecycle) THEME

launch:    the launch line, the engine start, the session start on the same turn (banner with the
           debug log switched off afterwards), the recorded call order, a second launch that
           keeps the data store's user id.
failures:  no application id, and an id without a theme: the error lines; nothing of session
           start after validation runs.
lifecycle: SIGUSR1/SIGUSR2 resign and become active: both lines, the preferences flushed on
           resign.
"""
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import time

PLAYER, GOOD, WORK, MODE, THEME = sys.argv[1:6]

EXPECTED_LAUNCH = [
    "launch 1 applicationDidFinishLaunching",
    "launch 2 startKorva",
    "launch 3 initWithAppID",
    "edition.init",
    "session.init",
    "session.init background tasks",
    "session.init service managers",
    "session.init observe fetch manager",
    "session.init reachability",
    "session.init orientation 0",
    "session.init url cache 0",
    "session.init lock list 3,4,1,2",
    "session.init pop-up queue",
    "session.init observe UIApplicationSignificantTimeChangeNotification",
    "session.init observe UIApplicationDidEnterBackgroundNotification",
    "session.init observe UIApplicationWillEnterForegroundNotification",
    "session.init observe UIApplicationDidBecomeActiveNotification",
    "session.init observe UIApplicationWillResignActiveNotification",
    "session.init observe UIApplicationWillTerminateNotification",
    "session.init queue postInitialisation",
    "session.initialiseUserIdUsingDataStore",
    "session.sessionActivated",
    "session.start store parameters",
    "session.start banner",
    "session.start clear fetch manager on startup",
    "ZQTheming.setCurrentTheme lantreltheme",
    "session.start validateSession",
    "ZQTheming.validateTheme",
    "session.start queue prepareAnalyticsDataForPosting",
    "session.start firstrun YES",
    "ZQAsyncPostManager.startPosting",
    "gamecenter.startGameCenterPostManager",
    "ZQGameCenterPostManager.startPosting",
    "session.start install date",
    "edition.setting 9 YES",
    "launch 4 lockToOrientationList 3,4",
    "launch 5 activateLantrelSetting 1 YES",
    "launch 6 observe UIDeviceOrientationDidChangeNotification",
    # The next turn of the main loop.
    "session.postInitialisation",
    "analytics.initialiseAnalyticsDataAndBeginNewSession YES",
    "session.postInitialisation lastviewedtime stored",
    "session.postInitialisation news delay -1.0",
    "analytics.prepareAnalyticsDataForPosting",
]

BANNER = "*** appId 1234567890 version 1.000000 theme lantreltheme lantrel-zorbane 0.3 build 77 ***"


def fail(message, output=""):
    print(output)
    print("FAIL: " + message)
    sys.exit(1)


def make_bundle(name, settings):
    bundle = os.path.join(WORK, name)
    os.makedirs(bundle, exist_ok=True)
    data = os.path.join(bundle, "Data")
    if not os.path.exists(data):
        os.symlink(os.path.join(os.path.abspath(GOOD), "Data"), data)
    # The session opens its theme from the bundle: the test theme the SDK tests zip.
    shutil.copyfile(THEME, os.path.join(bundle, "lantreltheme.lantreltheme"))
    with open(os.path.join(bundle, "PlayerServices.txt"), "w") as f:
        f.write("# player-services integration of the test bundle\n" + settings)
    return bundle


def run(bundle, home, trace, frames=30):
    env = dict(os.environ, KORVA_HOME=home, KORVA_PLAYER_SERVICES_TRACE=trace)
    done = subprocess.run([PLAYER, "--bundle", bundle, "--frames", str(frames), "--virtual-time"],
                          env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    return done.returncode, done.stdout.decode(errors="replace")


def read_trace(path):
    with open(path) as f:
        return [line.rstrip("\n") for line in f]


def data_store(home):
    path = os.path.join(home, "Documents", "DataStore")
    with open(path) as f:
        return json.load(f)["root"]  # a standard JSON reader takes the file


SETTINGS = "app_id 1234567890\ntheme lantreltheme\nsecret_key abcdefghijklmnopqrstuvwxyz0123\n"

shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)

if MODE == "launch":
    bundle = make_bundle("lantrel", SETTINGS)
    home = os.path.join(WORK, "home")
    os.makedirs(os.path.join(home, "Documents"))
    trace = os.path.join(WORK, "trace.txt")
    status, out = run(bundle, home, trace)
    if status != 0:
        fail("status %d" % status, out)
    lines = out.splitlines()
    def index(text):
        for i, line in enumerate(lines):
            if line.startswith(text):
                return i
        fail("missing line: " + text, out)
    launch = index("[LantrelZorbane] applicationDidFinishLaunching")
    engine = index("Initialize engine version")
    banner = index(BANNER)
    locked = index("--> lockToOrientationList: [(3, 4)]")
    setting = index("--> activateLantrelSetting: [set 1][val YES]")
    summary = index("PlayerLoop: 30 frames")
    if not launch < engine < banner < locked < setting < summary:
        fail("launch lines out of order", out)
    if any(line.startswith("-> applicationDidFinishLaunching") for line in lines):
        fail("the delegate's own launch handler ran", out)
    # The debug log is off after step 5: no trace line follows it.
    if any(line.startswith("-->") for line in lines[setting + 1:]):
        fail("trace lines after the debug log was switched off", out)
    if "abcdefghijklmnopqrstuvwxyz0123" in out:
        fail("the secret key was printed", out)
    calls = read_trace(trace)
    if calls[:len(EXPECTED_LAUNCH)] != EXPECTED_LAUNCH:
        fail("call order:\n" + "\n".join(calls))
    if "analytics.analyticsWillTerminate" not in calls:
        fail("the terminate notice did not reach the session:\n" + "\n".join(calls))
    store = data_store(home)
    uid = store["userid"]["ZQUniqueId_uid"]
    if store["firstrun"] != "YES" or store["appinstalldate"]["$class"] != "NSDate":
        fail("data store after the first launch: %r" % store)
    status, out = run(bundle, home, trace)
    if status != 0 or data_store(home)["userid"]["ZQUniqueId_uid"] != uid:
        fail("the second launch changed the user id", out)
    if "session.start firstrun kept" not in read_trace(trace):
        fail("the second launch recorded a first run again")
    print("player-services launch: 1 passed, 0 failed")

elif MODE == "failures":
    cases = [
        ("noid", "theme lantreltheme\n",
         "Lantrel Error:  Session activation failed - The application ID is unset"),
        ("notheme", "app_id 1234567890\n",
         "Lantrel Error:  Session activation failed - The theme is not setup"),
    ]
    for name, settings, line in cases:
        bundle = make_bundle(name, settings)
        home = os.path.join(WORK, name + "-home")
        os.makedirs(os.path.join(home, "Documents"))
        trace = os.path.join(WORK, name + "-trace.txt")
        status, out = run(bundle, home, trace, frames=3)
        if status != 0 or line not in out:
            fail(name + ": no error line", out)
        calls = read_trace(trace)
        after = calls[calls.index("session.start validateSession") + 1:]
        for forbidden in ("ZQAsyncPostManager.startPosting", "session.start install date",
                          "session.start firstrun YES"):
            if forbidden in after:
                fail(name + ": " + forbidden + " ran after a failed validation")
        if "launch 6 observe UIDeviceOrientationDidChangeNotification" not in calls:
            fail(name + ": the launch did not go on")
    print("player-services failures: 2 passed, 0 failed")

elif MODE == "lifecycle":
    bundle = make_bundle("lantrel", SETTINGS)
    home = os.path.join(WORK, "home")
    os.makedirs(os.path.join(home, "Documents"))
    env = dict(os.environ, KORVA_HOME=home)
    player = subprocess.Popen([PLAYER, "--bundle", bundle, "--frames", "100000"], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    seen = []
    buffer = b""

    def wait_for(text, seconds=60):
        global buffer
        deadline = time.time() + seconds
        while time.time() < deadline:
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                seen.append(line.decode(errors="replace"))
                if text in seen[-1]:
                    return
            ready, _, _ = select.select([player.stdout], [], [], 0.5)
            if ready:
                chunk = os.read(player.stdout.fileno(), 65536)
                if not chunk:
                    break
                buffer += chunk
        player.kill()
        fail("no line: " + text, "\n".join(seen))

    try:
        wait_for(BANNER)
        prefs = os.path.join(home, "Library", "preferences.txt")
        player.send_signal(signal.SIGUSR2)  # active without a resign: nothing to resume
        wait_for("[LantrelZorbane] applicationDidBecomeActive")
        player.send_signal(signal.SIGUSR1)
        wait_for("[LantrelZorbane] applicationWillResignActive")
        # The line comes first, then the pause writes the preferences.
        deadline = time.time() + 20
        while not os.path.exists(prefs) and time.time() < deadline:
            time.sleep(0.05)
        if not os.path.exists(prefs):
            fail("resigning did not flush the preferences", "\n".join(seen))
        player.send_signal(signal.SIGUSR2)
        wait_for("[LantrelZorbane] applicationDidBecomeActive")
        player.send_signal(signal.SIGTERM)
        player.wait(timeout=60)
    finally:
        if player.poll() is None:
            player.kill()
    if any("applicationDidResignActive()" in line for line in seen):
        fail("the delegate's own resign handler ran", "\n".join(seen))
    print("player-services lifecycle: 1 passed, 0 failed")
