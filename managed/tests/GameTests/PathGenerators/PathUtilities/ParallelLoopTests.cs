// The parallel loop on real threads: every index by step exactly once for a table of ranges and
// steps at 1, 2 and 8 workers; the inline single-worker order; empty ranges; two callers at once;
// a failing body rethrown on the caller without blocking the next loop; no thread left behind.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Threading;
using NUnit.Framework;

namespace PathUtilityTests
{
    [TestFixture]
    public class ParallelLoopTests
    {
        [TearDown]
        public void ProcessorWorkers()
        {
            ParallelLoopRunner.workerCountOverride = 0;
        }

        static readonly int[] kCounts = { 0, 1, 9, 10, 11, 10007 };
        static readonly int[] kSteps = { 1, 3, 0, -2 };

        [TestCase(1)]
        [TestCase(2)]
        [TestCase(8)]
        public void EveryIndexRunsExactlyOnce(int workers)
        {
            ParallelLoopRunner.workerCountOverride = workers;
            const int from = 5;
            foreach (int count in kCounts)
                foreach (int step in kSteps)
                {
                    int[] calls = new int[count + 20];
                    ParallelLoopRunner.RunRange(from, from + count, step, i => Interlocked.Increment(ref calls[i]));
                    int s = step < 1 ? 1 : step;
                    for (int i = 0; i < calls.Length; i++)
                    {
                        bool want = i >= from && i < from + count && (i - from) % s == 0;
                        Assert.AreEqual(want ? 1 : 0, calls[i], "count " + count + ", step " + step + ", index " + i);
                    }
                    Assert.AreEqual(workers, ParallelLoopRunner.workerCount);
                }
        }

        [Test]
        public void OneWorkerRunsInlineInAscendingOrder()
        {
            ParallelLoopRunner.workerCountOverride = 1;
            List<int> order = new List<int>();
            int caller = Thread.CurrentThread.ManagedThreadId;
            bool elsewhere = false;
            ParallelLoopRunner.RunRange(3, 40, 4, i => {
                order.Add(i);
                elsewhere |= Thread.CurrentThread.ManagedThreadId != caller;
            });
            Assert.AreEqual(new[] { 3, 7, 11, 15, 19, 23, 27, 31, 35, 39 }, order.ToArray());
            Assert.IsFalse(elsewhere);
        }

        [Test]
        public void EmptyRangesCallNothing()
        {
            foreach (int workers in new[] { 1, 8 })
            {
                ParallelLoopRunner.workerCountOverride = workers;
                int calls = 0;
                ParallelLoopRunner.RunRange(5, 5, i => Interlocked.Increment(ref calls));
                ParallelLoopRunner.RunRange(7, 3, i => Interlocked.Increment(ref calls));
                Assert.AreEqual(0, calls);
            }
        }

        [Test]
        public void MultiWorkerLoopsRunOnWorkersNotTheCaller()
        {
            ParallelLoopRunner.workerCountOverride = 8;
            int caller = Thread.CurrentThread.ManagedThreadId;
            int onCaller = 0;
            Dictionary<int, bool> threads = new Dictionary<int, bool>();
            // The first worker waits (bounded) for a second, so a busy machine that wakes one
            // worker late cannot let the first take every index.
            var second = new ManualResetEvent(false);
            ParallelLoopRunner.RunRange(0, 5000, i => {
                int id = Thread.CurrentThread.ManagedThreadId;
                if (id == caller)
                    Interlocked.Increment(ref onCaller);
                lock (threads)
                {
                    threads[id] = true;
                    if (threads.Count > 1)
                        second.Set();
                }
                if (!second.WaitOne(5000))
                    second.Set();
                Thread.SpinWait(200);
            });
            Assert.AreEqual(0, onCaller);
            Assert.Greater(threads.Count, 1);
        }

        [Test]
        public void LoopsFromTwoThreadsRunOneAfterTheOther()
        {
            ParallelLoopRunner.workerCountOverride = 4;
            int inside = 0, overlap = 0;
            Action<int> body = i => {
                // Two loops at once would put both callers' bodies in flight together.
                if (Interlocked.Increment(ref inside) > 4)
                    Interlocked.Increment(ref overlap);
                Thread.SpinWait(50);
                Interlocked.Decrement(ref inside);
            };
            Thread other = new Thread(() => ParallelLoopRunner.RunRange(0, 20000, body));
            other.Start();
            ParallelLoopRunner.RunRange(0, 20000, body);
            other.Join();
            Assert.AreEqual(0, overlap);
        }

        [Test]
        public void AFailingBodyIsRethrownAndTheNextLoopRuns()
        {
            ParallelLoopRunner.workerCountOverride = 8;
            int ran = 0;
            InvalidOperationException thrown = Assert.Throws<InvalidOperationException>(() =>
                ParallelLoopRunner.RunRange(0, 1000, i => {
                    if (i == 437)
                        throw new InvalidOperationException("bad index " + i);
                    Interlocked.Increment(ref ran);
                }));
            Assert.AreEqual("bad index 437", thrown.Message);
            int calls = 0;
            ParallelLoopRunner.RunRange(0, 1000, i => Interlocked.Increment(ref calls));
            Assert.AreEqual(1000, calls);
        }

        // A loop run with closeAfter false leaves no worker behind either: nothing could wake it
        // again, and a foreground thread waiting forever keeps the process from exiting.
        [TestCase(true)]
        [TestCase(false)]
        public void NoWorkerThreadOutlivesItsLoop(bool closeAfter)
        {
            ParallelLoopRunner.workerCountOverride = 8;
            List<Thread> seen = new List<Thread>();
            int background = 0;
            ParallelLoopRunner.RunOnce(0, 2000, 1, i => {
                if (Thread.CurrentThread.IsBackground)
                    Interlocked.Increment(ref background);
                lock (seen)
                    if (!seen.Contains(Thread.CurrentThread))
                        seen.Add(Thread.CurrentThread);
                Thread.SpinWait(100);
            }, closeAfter);
            Assert.Greater(seen.Count, 0);
            Assert.AreEqual(0, background, "workers are foreground threads");
            foreach (Thread t in seen)
                Assert.IsFalse(t.IsAlive);
        }
    }
}
