// The GUI's cache of laid-out texts over real player frames: a text drawn in one frame keeps its
// entry while it is younger than six frames and the player loop's collection drops it in the
// sixth frame after; a text drawn every frame keeps the same entry. Native records of GUI styles
// that the finaliser thread lets go are freed on the main thread, with the next frame. A level
// load empties the cache.
using System.Runtime.CompilerServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUITextCacheTests
    {
        GameObject m_Object;
        GUIProbe m_Probe;

        [TestFixtureSetUp]
        public void MakeProbe()
        {
            m_Object = new GameObject("GUI text cache probe");
            m_Probe = m_Object.AddComponent<GUIProbe>();
            m_Probe.skin = new GUISkin();
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void DropProbe()
        {
            if (m_Object != null)
                Object.DestroyImmediate(m_Object);
        }

        // Frames without any text until every older entry has been collected.
        static int SettledCount()
        {
            EngineHost.StepFrames(7);
            return EngineHost.GUITextEntryCount();
        }

        [Test]
        public void ATextUnusedForSixFramesIsCollected()
        {
            m_Probe.draw = null;
            int settled = SettledCount();
            bool drawing = true;
            m_Probe.draw = () =>
            {
                if (drawing)
                    GUI.Label(new Rect(10, 10, 300, 20), "drawn in one frame only");
            };
            EngineHost.StepFrames(1);
            drawing = false;
            Assert.AreEqual(settled + 1, EngineHost.GUITextEntryCount(), "one entry for the label, measured and drawn");
            for (int later = 1; later <= 5; ++later)
            {
                EngineHost.StepFrames(1);
                Assert.AreEqual(settled + 1, EngineHost.GUITextEntryCount(), "still kept " + later + " frames later");
            }
            EngineHost.StepFrames(1);
            Assert.AreEqual(settled, EngineHost.GUITextEntryCount(), "collected in the sixth frame after");
            m_Probe.draw = null;
        }

        [Test]
        public void ATextDrawnEveryFrameKeepsItsEntry()
        {
            m_Probe.draw = null;
            int settled = SettledCount();
            m_Probe.draw = () => GUI.Label(new Rect(10, 10, 300, 20), "drawn every frame");
            EngineHost.StepFrames(12);
            Assert.AreEqual(settled + 1, EngineHost.GUITextEntryCount());
            m_Probe.draw = null;
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static void DropStyles(int count)
        {
            for (int i = 0; i < count; ++i)
                new GUIStyle { name = "dropped " + i, fixedWidth = i };
        }

        [Test]
        public void FinalisedStylesAreFreedOnTheMainThreadAtTheNextFrame()
        {
            EngineHost.StepFrames(1);
            int before = EngineHost.GUIStyleRecordCount();
            DropStyles(300);
            Assert.AreEqual(before + 300, EngineHost.GUIStyleRecordCount());
            System.GC.Collect();
            System.GC.WaitForPendingFinalizers();
            Assert.AreEqual(before + 300, EngineHost.GUIStyleRecordCount(), "the finaliser thread frees no record");
            EngineHost.StepFrames(1);
            Assert.Less(EngineHost.GUIStyleRecordCount(), before + 150,
                        "the frame frees what the finalisers handed over");
        }

        // Last of the fixture (it loads a level): a level load empties the cache.
        [Test]
        public void ZALevelLoadEmptiesTheCache()
        {
            m_Probe.draw = () => GUI.Label(new Rect(10, 10, 300, 20), "drawn before the load");
            EngineHost.StepFrames(1);
            Assert.Greater(EngineHost.GUITextEntryCount(), 0);
            m_Probe.draw = null;
            Assert.IsTrue(EngineHost.LoadLevel("Level1"));
            Assert.AreEqual(0, EngineHost.GUITextEntryCount());
        }
    }
}
