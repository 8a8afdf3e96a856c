// The five small scene behaviours on the manual clock: the repeating HUD marker's times and
// counts, the countdown gauge halfway, the text mesh clock's whole seconds, the delayed spawner and
// the backdrop that follows its label's line count (the clock's text and the parts' texture offsets
// are write-only to scripts: the clock is read by its ShownSeconds) (the scripted first level's HUD).
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class SceneBehaviourTests
    {
        const float Frame = 1f / 30f;

        readonly List<GameObject> made = new List<GameObject>();

        [TestFixtureSetUp]
        public void OpenLevel()
        {
            if (!EngineHost.hasBundle) return;
            MissionScenes.SettlePendingLoads();
            MissionScenes.Open(GameLiterals.ScriptedFirstSceneName);
        }

        [SetUp]
        public void NeedsTheLevel()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the controller and HUD are the bundle's");
        }

        [TearDown]
        public void Remove()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            EngineHost.StepFrames(1);
        }

        GameObject Make(string name, Vector3 at)
        {
            GameObject o = new GameObject(name);
            o.transform.position = at;
            made.Add(o);
            return o;
        }

        [Test]
        public void TheHudMarkerShowsEveryTwoAndAHalfSecondsCountingDown()
        {
            HudTexturePanel panel =
                GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag).GetComponent<HudTexturePanel>();
            var table = new[] {
                new { count = 5, times = new[] { 1f, 3.5f, 6f, 8.5f, 11f }, counts = new[] { 5, 4, 3, 2, 1 } },
                new { count = 1, times = new[] { 1f }, counts = new[] { 1 } },
                new { count = 0, times = new[] { 1f }, counts = new[] { 0 } },
            };
            foreach (var row in table)
            {
                panel.markers.Clear();
                RepeatingHudMarker marker =
                    Make("Marker Spot", new Vector3(3, 0, 4)).AddComponent<RepeatingHudMarker>();
                marker.Count = row.count;
                float start = Time.time;
                EngineHost.StepFrames((int)(12.5f / Frame));
                Assert.AreEqual(row.times.Length, panel.markers.Count, "markers for a count of " + row.count);
                for (int i = 0; i < row.times.Length; i++)
                {
                    HudTexturePanel.ShownMarker shown = panel.markers[i];
                    Assert.AreEqual(row.times[i], shown.time - start, (i + 2.5f) * Frame, "marker " + i);
                    Assert.AreEqual(row.counts[i], shown.count);
                    Assert.AreEqual(RepeatingHudMarker.MarkerKind, shown.kind);
                    Assert.AreEqual(0.6f, shown.duration);
                    Assert.AreEqual(new Vector3(3, 0, 4), shown.position);
                }
                Remove();
            }
        }

        GameObject Part(GameObject gauge, string name)
        {
            GameObject part = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            part.name = name;
            part.transform.parent = gauge.transform;
            part.renderer.material.mainTexture = (Texture)Resources.Load("korva-testhost/White");
            return part;
        }

        [Test]
        public void TheGaugeHalfwayAndTheClockInWholeSeconds()
        {
            GameObject gauge = Make("Gauge", Vector3.zero);
            gauge.transform.rotation = Quaternion.Euler(0, 45, 0);
            GameObject full = Part(gauge, GameLiterals.GaugeFullPartName);
            GameObject empty = Part(gauge, GameLiterals.GaugeEmptyPartName);
            gauge.AddComponent<CountdownGauge>();
            GameObject clock = Make("Clock", Vector3.zero);
            clock.AddComponent<TextMesh>();
            TextMeshClock seconds = clock.AddComponent<TextMeshClock>();
            EngineHost.StepFrames(1);
            Assert.AreEqual(15, seconds.ShownSeconds, "15 whole seconds are the number shown");
            EngineHost.StepFrames(1);
            Assert.AreEqual(14, seconds.ShownSeconds);
            Assert.AreEqual(Vector3.one * 0.35f, gauge.transform.localScale);

            float half = seconds.EndTime - 7.5f;
            while (Time.time < half - Frame / 2) EngineHost.StepFrames(1);
            Assert.AreEqual(0.5f, full.transform.localScale.z, 0.01f);
            Assert.AreEqual(0.5f, empty.transform.localScale.z, 0.01f);
            Assert.AreEqual(-2.5f, full.transform.localPosition.y, 0.05f);
            Assert.AreEqual(2.5f, empty.transform.localPosition.y, 0.05f);
            Assert.AreEqual(Quaternion.identity, gauge.transform.rotation, "upright");
            Assert.AreEqual(7, seconds.ShownSeconds);
            // The level's battle camera eases after the clock's update: the clock faces the way it looked.
            Assert.Less(Vector3.Angle(Camera.main.transform.forward, clock.transform.forward), 1f);

            while (Time.time < seconds.EndTime + 1f) EngineHost.StepFrames(1);
            Assert.AreEqual(0, seconds.ShownSeconds, "the last second and after");
        }

        [Test]
        public void TheBackdropFollowsTheLabelsLineCount()
        {
            Transform label = GameObject.Find(GameLiterals.TutorialLabelName).transform;
            Transform backdrop = GameObject.Find(GameLiterals.TutorialBackdropName).transform;
            LevelSceneScript level =
                GameObject.FindGameObjectWithTag(GameLiterals.FlowControllerTag).GetComponent<LevelSceneScript>();
            for (int frame = 0; frame < 300 && (level.Typing || level.TextLabel == null); frame++)
                EngineHost.StepFrames(1);
            SpriteText text = label.GetComponent<SpriteText>();
            TextBackdropSizer sizer = backdrop.GetComponent<TextBackdropSizer>();
            float c = text.characterSize;
            var table = new[] {
                new { text = "one", y = 0f, percent = 7.5f },
                new { text = "one\ntwo", y = c * 0.59f, percent = 12f },
                new { text = "one\ntwo\nthree\nfour", y = c * 1.2f, percent = 17f },
                new { text = "one again", y = 0f, percent = 7.5f },
            };
            Set(text, "one\ntwo");
            Set(text, "one");
            float oneLine = backdrop.localScale.z;
            Assert.AreEqual(sizer.BaseY, label.localPosition.y);
            foreach (var row in table)
            {
                Set(text, row.text);
                Assert.AreEqual(sizer.BaseY + row.y, label.localPosition.y, 0.001f, row.text);
                Assert.AreEqual(row.percent / 7.5f, backdrop.localScale.z / oneLine, 0.001f, row.text);
            }
        }

        static void Set(SpriteText text, string s)
        {
            text.ResetLineBreakCount();
            text.SetText(s);
            EngineHost.StepFrames(1);
        }
    }
}
