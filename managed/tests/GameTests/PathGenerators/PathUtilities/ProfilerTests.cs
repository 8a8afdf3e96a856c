// The timers on a test clock (pairs, repeated begins and ends, report order and wording, slots,
// restart) and the byte counters over a memory stream (warnings, errors, a stream moved back,
// the graph store clearing them at every save).
using System.Collections.Generic;
using System.IO;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace PathUtilityTests
{
    [TestFixture]
    public class ProfilerTests
    {
        long ticks;

        [SetUp]
        public void TestClock()
        {
            ticks = 1000000;
            PathProfiler.clock = () => ticks;
            PathProfiler.Restart();
        }

        [TearDown]
        public void RealClock()
        {
            PathProfiler.clock = null;
            PathProfiler.slots = null;
            PathProfiler.slotNames = null;
        }

        void Ms(double ms)
        {
            ticks += (long)(ms * 10000);
        }

        static string Line(string name, string took, string total, int count, string average, string label)
        {
            return GameLiterals.ProfileLineLead + name + took + total + GameLiterals.ProfileCountLabel + count +
                   GameLiterals.ProfileCallsLabel + (count != 1 ? GameLiterals.ProfilePluralSuffix : "") + label +
                   average + GameLiterals.ProfilePerCallSuffix;
        }

        [Test]
        public void NamedTimersCountPairsAndReportInOneMessage()
        {
            PathProfiler.Begin("scan");
            Ms(4);
            PathProfiler.End("scan");
            Ms(2);
            PathProfiler.End("scan"); // twice after one begin: 4 + 6 ms, two calls
            PathProfiler.Begin("search");
            Ms(3);
            PathProfiler.Begin("search"); // only the time since the second begin counts
            Ms(1.5);
            PathProfiler.End("search");
            PathProfiler.Begin("never ended");
            Ms(1000);
            using (LogCapture log = new LogCapture())
            {
                PathProfiler.End("unknown");
                Assert.AreEqual(1, log.CountOf(LogType.Error));
                Assert.AreEqual(GameLiterals.ProfileNoTimer + "unknown" + GameLiterals.PathMessageEnd, log.messages[0]);
                PathProfiler.LogResults();
                Assert.AreEqual(2, log.messages.Count);
                string want =
                    GameLiterals.ProfileHeader +
                    Line("scan", GameLiterals.ProfileTookLabel, "10.0", 2, "5", GameLiterals.ProfileAverageLabel) +
                    Line("search", GameLiterals.ProfileTookLabel, "1.5", 1, "1.5", GameLiterals.ProfileAverageLabel) +
                    GameLiterals.ProfileFooterLabel + "1.0" + GameLiterals.ProfileSecondsSuffix;
                Assert.AreEqual(want, log.messages[1]);
                StringAssert.Contains(" ms, 1 call, ", want);
                StringAssert.Contains(" ms, 2 calls, ", want);
            }
        }

        [Test]
        public void SlotsReportInOrderAndRestartZeroesThem()
        {
            string[] names = { "rasterise", "regions", "contours" };
            PathProfiler.DefineSlots(names);
            PathProfiler.BeginSlot(2);
            Ms(2.5);
            PathProfiler.EndSlot(2);
            PathProfiler.BeginSlot(0);
            Ms(1);
            PathProfiler.EndSlot(0);
            PathProfiler.BeginSlot(0);
            Ms(2);
            PathProfiler.EndSlot(0);
            using (LogCapture log = new LogCapture())
            {
                PathProfiler.LogSlotResults();
                string want = GameLiterals.ProfileHeader +
                              Line("rasterise", GameLiterals.ProfileSlotTookLabel, "3", 2, "1.500",
                                   GameLiterals.ProfileSlotAverageLabel) +
                              Line("contours", GameLiterals.ProfileSlotTookLabel, "2.5", 1, "2.500",
                                   GameLiterals.ProfileSlotAverageLabel) +
                              GameLiterals.ProfileFooterLabel + "0.0" + GameLiterals.ProfileSecondsSuffix;
                Assert.AreEqual(want, log.messages[0]);
                PathProfiler.Begin("named");
                Ms(500);
                PathProfiler.Restart();
                Ms(2500);
                PathProfiler.LogSlotResults();
                Assert.AreEqual(GameLiterals.ProfileHeader + GameLiterals.ProfileFooterLabel + "2.5" +
                                    GameLiterals.ProfileSecondsSuffix,
                                log.messages[1]);
            }
            Assert.AreSame(names, PathProfiler.slotNames);
            Assert.AreEqual(3, PathProfiler.slots.Length);
            Assert.AreEqual(0, PathProfiler.timingPoints.Count);
        }

        // Totals come from the monotonic clock: a clock running backwards in the seam is the only
        // way to get a negative interval, and the real clock never does.
        [Test]
        public void TheRealClockMeasuresForward()
        {
            PathProfiler.clock = null;
            PathProfiler.Restart();
            PathProfiler.Begin("real");
            System.Threading.Thread.Sleep(5);
            PathProfiler.End("real");
            Assert.GreaterOrEqual(PathProfiler.timingPoints["real"].totalTime.TotalMilliseconds, 4.0);
            Assert.Less(PathProfiler.timingPoints["real"].totalTime.TotalMilliseconds, 10000.0);
        }

        [Test]
        public void ByteCountersWarnErrAndCountSigned()
        {
            SizeProfiler.Clear();
            MemoryStream stream = new MemoryStream();
            using (LogCapture log = new LogCapture())
            {
                SizeProfiler.Begin("nodes", stream, true);
                stream.Write(new byte[100], 0, 100);
                SizeProfiler.Begin("nodes", stream, false); // again: counts from here
                Assert.AreEqual(GameLiterals.SizeAlreadyOpen + "nodes" + GameLiterals.PathMessageEnd, log.messages[0]);
                Assert.AreEqual(LogType.Warning, log.types[0]);
                stream.Write(new byte[1500], 0, 1500);
                SizeProfiler.End("nodes", stream);
                Assert.AreEqual(1500, SizeProfiler.sizePoints["nodes"].totalBytes);
                Assert.IsTrue(SizeProfiler.lastClosed);
                Assert.AreEqual("nodes", SizeProfiler.lastName);

                SizeProfiler.End("nodes", stream);
                Assert.AreEqual(GameLiterals.SizeNotOpen + "nodes" + GameLiterals.PathMessageEnd, log.messages[1]);
                Assert.AreEqual(LogType.Warning, log.types[1]);
                SizeProfiler.End("links", stream);
                Assert.AreEqual(GameLiterals.SizeUnknownCounter + "links" + GameLiterals.PathMessageEnd,
                                log.messages[2]);
                Assert.AreEqual(LogType.Error, log.types[2]);
                Assert.AreEqual(1500, SizeProfiler.sizePoints["nodes"].totalBytes);

                SizeProfiler.Begin("back", stream, false);
                stream.Position = 0;
                SizeProfiler.End("back", stream);
                Assert.AreEqual(-1600, SizeProfiler.sizePoints["back"].totalBytes);
                SizeProfiler.Begin("open", stream, false);
                SizeProfiler.Log();
                Assert.AreEqual(GameLiterals.SizeHeader + "nodes: 1.5 kB\nback: -1.6 kB\nopen: 0 bytes\n",
                                log.messages[3]);
            }
        }

        [Test]
        public void EverySaveOfTheGraphStoreClearsTheCounters()
        {
            SizeProfiler.Begin("stale", new MemoryStream(), false);
            PathGraphStore store = new PathGraphStore();
            store.graphs = new NavGraph[0];
            store.SaveGraphsToBytes(new PathGraphSerializer(null));
            Assert.AreEqual(0, SizeProfiler.sizePoints.Count);
        }
    }
}
