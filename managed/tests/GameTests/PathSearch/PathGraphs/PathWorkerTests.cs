// Searching on the worker thread under load: every request of many requesters is answered
// once, on the main thread, after the worker finished it; graph work waits for the lock; the
// worker's log lines reach the engine log; a teardown in the middle leaves no thread running.
using System.Collections.Generic;
using System.Threading;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;

namespace PathGraphTests
{
    [TestFixture]
    public class PathWorkerTests
    {
        PathFinder finder;
        List<GameObject> units = new List<GameObject>();

        [SetUp]
        public void SetUp()
        {
            finder = PathGraphScene.StartFinder(f => {
                f.searchOnWorker = true;
                f.logDetail = PathLogDetail.ErrorsOnly;
            });
            TestGraph grid = PathGraphScene.LineGraph(40, 0);
            finder.graphs = new NavGraph[] { grid };
            finder.NumberAreas();
        }

        [TearDown]
        public void TearDown()
        {
            foreach (GameObject unit in units)
                if (unit != null)
                    Object.Destroy(unit);
            units.Clear();
            PathGraphScene.StopFinder(finder);
            PathGraphScene.Fresh();
        }

        [Test]
        public void ManyRequestsAreEachAnsweredOnceOnTheMainThreadAfterTheWorkerFinishedThem()
        {
            int mainThread = Thread.CurrentThread.ManagedThreadId;
            const int kRequesters = 50, kRounds = 40;
            List<PathRequester> requesters = new List<PathRequester>();
            for (int i = 0; i < kRequesters; i++)
            {
                GameObject unit = new GameObject("Unit " + i);
                units.Add(unit);
                requesters.Add(unit.AddComponent<PathRequester>());
            }
            int workerLogs = 0;
            PathFinder.SearchStarting = p => {
                if (Thread.CurrentThread.ManagedThreadId != mainThread && Interlocked.Increment(ref workerLogs) == 1)
                    Debug.Log("searching on the worker thread");
            };
            Dictionary<Path, int> answers = new Dictionary<Path, int>();
            List<Path> paths = new List<Path>();
            int offThread = 0, beforeFinished = 0, lockedWork = 0, graphWork = 0;
            EngineHost.ClearLog();
            for (int round = 0; round < kRounds; round++)
            {
                for (int i = 0; i < kRequesters; i++)
                {
                    Path path = requesters[i].RequestPath(new Vector3(i % 40, 0f, 0f),
                                                          new Vector3((i * 7 + round) % 40, 0f, 0f),
                                                          p =>
                                                          {
                                                              if (Thread.CurrentThread.ManagedThreadId != mainThread)
                                                                  offThread++;
                                                              if (!p.delivered)
                                                                  beforeFinished++;
                                                              int count;
                                                              answers.TryGetValue(p, out count);
                                                              answers[p] = count + 1;
                                                          },
                                                          -1);
                    paths.Add(path);
                }
                PathFinder.RunWhenIdleLocked(() => {
                    graphWork++;
                    if (!PathFinder.processorRunning || Monitor.IsEntered(PathFinder.pathLock))
                        lockedWork++;
                });
                EngineHost.StepFrames(1);
            }
            for (int frame = 0; frame < 2000 && answers.Count < kRequesters; frame++)
                EngineHost.StepFrames(1);
            for (int frame = 0; frame < 2000; frame++)
            {
                bool all = true;
                for (int i = paths.Count - kRequesters; i < paths.Count; i++)
                    all &= answers.ContainsKey(paths[i]);
                if (all)
                    break;
                EngineHost.StepFrames(1);
            }
            Assert.AreEqual(0, offThread, "callbacks run on the main thread");
            Assert.AreEqual(0, beforeFinished, "only after the worker finished the path");
            foreach (KeyValuePair<Path, int> answer in answers)
                Assert.AreEqual(1, answer.Value, "at most once per request");
            for (int i = paths.Count - kRequesters; i < paths.Count; i++)
            {
                Assert.IsTrue(answers.ContainsKey(paths[i]), "every latest request is answered");
                Assert.IsFalse(paths[i].failed, paths[i].errorText);
            }
            Assert.AreEqual(kRounds, graphWork);
            Assert.AreEqual(kRounds, lockedWork, "graph work runs under the path lock or with no processor");
            Assert.Greater(workerLogs, 0);
            StringAssert.Contains("searching on the worker thread", EngineHost.ReadLog(),
                                  "the worker's log reaches the engine log");
        }

        [Test]
        public void ATeardownInTheMiddleLeavesNoThreadRunning()
        {
            GameObject unit = new GameObject("Unit");
            units.Add(unit);
            PathRequester requester = unit.AddComponent<PathRequester>();
            for (int i = 0; i < 200; i++)
                PathFinder.QueuePath(new Path(Vector3.zero, new Vector3(39f, 0f, 0f), null));
            requester.RequestPath(Vector3.zero, new Vector3(20f, 0f, 0f), null, -1);
            Thread worker = PathFinder.workerThread;
            Assert.IsNotNull(worker);
            finder.Teardown();
            Assert.IsNull(PathFinder.workerThread);
            Assert.IsTrue(worker.Join(1000), "the worker has ended");
            Assert.IsFalse(PathFinder.processorRunning);
            EngineHost.StepFrames(2);
        }

        [Test]
        public void ATeardownStopsAWorkerThatDoesNotEndWithinItsWait()
        {
            int mainThread = Thread.CurrentThread.ManagedThreadId;
            ManualResetEvent stuck = new ManualResetEvent(false);
            PathFinder.SearchHook = p => {
                if (Thread.CurrentThread.ManagedThreadId == mainThread)
                    return;
                stuck.Set();
                Thread.Sleep(60000); // a search that would not end for a minute
            };
            PathFinder.QueuePath(new Path(Vector3.zero, new Vector3(39f, 0f, 0f), null));
            Thread worker = PathFinder.workerThread;
            Assert.IsTrue(stuck.WaitOne(5000), "the worker is inside its search");
            EngineHost.ClearLog();
            finder.Teardown();
            StringAssert.Contains(GameLiterals.TeardownWorkerStuck, EngineHost.ReadLog());
            Assert.IsTrue(worker.Join(5000), "the stopped worker has ended");
            Assert.IsNull(PathFinder.workerThread);
            PathFinder.SearchHook = null;
            EngineHost.StepFrames(2);
        }
    }
}
