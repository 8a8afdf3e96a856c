# Kills host processes that save the progress and roster files in a loop, at random moments,
# and checks that each file holds one of the two states whole: read again and again while they
# save, and after every kill; and that the saving writers have removed the temporary files the
# killed ones left. With WRITERS above 1 that many processes save into the one folder
# at once (two players started on the same home).
# usage: kill_while_saving.py HOME TESTHOST MANAGED_DIR [KILLS [WRITERS [SECONDS]]]
import glob, os, random, shutil, signal, subprocess, sys, time

home, host, managed = sys.argv[1:4]
kills = int(sys.argv[4]) if len(sys.argv) > 4 else 200
writers = int(sys.argv[5]) if len(sys.argv) > 5 else 1
seconds = float(sys.argv[6]) if len(sys.argv) > 6 else 0.2  # the most a round saves before its kill
documents = os.path.join(home, 'Documents')
shutil.rmtree(home, ignore_errors=True)
random.seed(7)
env = dict(os.environ, KORVA_TESTHOST_HOME=home)
command = [host, '--no-bundle', managed, os.path.join(managed, 'GameTests.SaveFiles.dll'),
           '-run=SaveFileTests.KillWhileSaving']
FILES = (('progress', 'progress.sav'), ('roster', 'roster.sav'))
children = []


def stop_children():
    for child in children:
        if child.poll() is None:
            child.send_signal(signal.SIGKILL)
        child.wait()
    del children[:]


def fail(why):
    stop_children()  # none may go on saving into the next run's home
    sys.exit(why)


reads = 0
try:
    for kill in range(kills):
        for marker in glob.glob(os.path.join(documents, 'saving-*')):
            os.remove(marker)
        # One after the other: each host lays the home's bundle out as it starts, and two doing
        # it at once trip over each other's links; from the second on they save side by side.
        for writer in range(writers):
            log = home + '-writer%d.log' % writer
            children.append(subprocess.Popen(command, env=env, stdout=open(log, 'w'), stderr=subprocess.STDOUT))
            started = time.time()
            while len(glob.glob(os.path.join(documents, 'saving-*'))) <= writer:
                if children[-1].poll() is not None or time.time() - started > 60:
                    print(''.join(open(log, errors='replace').readlines()[-15:]))
                    fail('kill %d: saving process %d did not start' % (kill, writer))
                time.sleep(0.01)
        states = {kind: [open(os.path.join(documents, 'state%d.%s' % (i, kind)), 'rb').read() for i in (0, 1)]
                  for kind, _ in FILES}

        def check(when):
            for kind, name in FILES:
                data = open(os.path.join(documents, name), 'rb').read()
                if data not in states[kind]:
                    fail('kill %d: %s holds %d bytes of neither state %s' % (kill, name, len(data), when))
            if when == 'while saving':
                # Each writer has saved once: what killed writers left half-written is gone.
                living = {'%s.writing-%d' % (name, c.pid) for _, name in FILES for c in children}
                left = set(n for n in os.listdir(documents) if '.writing' in n) - living
                if left:
                    fail('kill %d: temporary files of killed writers are left: %s' % (kill, ', '.join(sorted(left))))

        end = time.time() + random.uniform(0, seconds)
        while time.time() < end:
            check('while saving')
            reads += 1
        stop_children()
        check('after the kill')
finally:
    stop_children()
print('%d passed, 0 failed (%d writers, %d reads while saving)' % (kills, writers, reads))
