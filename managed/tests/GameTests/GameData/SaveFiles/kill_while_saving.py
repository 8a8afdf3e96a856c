# Kills a host process that saves the progress and roster files in a loop, at random moments,
# and checks after every kill that each file holds one of the two states whole.
# usage: kill_while_saving.py HOME TESTHOST MANAGED_DIR [KILLS]
import os, random, shutil, signal, subprocess, sys, time

home, host, managed = sys.argv[1:4]
kills = int(sys.argv[4]) if len(sys.argv) > 4 else 200
documents = os.path.join(home, 'Documents')
shutil.rmtree(home, ignore_errors=True)
random.seed(7)
env = dict(os.environ, KORVA_TESTHOST_HOME=home)
command = [host, '--no-bundle', managed, os.path.join(managed, 'GameTests.SaveFiles.dll'),
           '-run=SaveFileTests.KillWhileSaving']
for kill in range(kills):
    marker = os.path.join(documents, 'saving')
    if os.path.exists(marker):
        os.remove(marker)
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started = time.time()
    while not os.path.exists(marker):
        if child.poll() is not None or time.time() - started > 60:
            sys.exit('kill %d: the saving process did not start' % kill)
        time.sleep(0.01)
    time.sleep(random.uniform(0, 0.2))
    child.send_signal(signal.SIGKILL)
    child.wait()
    for kind, name in (('progress', 'progress.sav'), ('roster', 'roster.sav')):
        states = [open(os.path.join(documents, 'state%d.%s' % (i, kind)), 'rb').read() for i in (0, 1)]
        data = open(os.path.join(documents, name), 'rb').read()
        if data not in states:
            sys.exit('kill %d: %s holds %d bytes of neither state' % (kill, name, len(data)))
print('%d passed, 0 failed' % kills)
