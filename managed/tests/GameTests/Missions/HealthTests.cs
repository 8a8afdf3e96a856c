// Unit health, the floating health bar and the damage flash on the manual clock (frames of 1/30
// s), on objects the tests make; the bar's sizes are checked on the 480 x 320 screen of the
// small-screen run.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class HealthTests
    {
        const float Frame = 1f / 30f;
        readonly List<GameObject> made = new List<GameObject>();

        [TearDown]
        public void DestroyMade()
        {
            foreach (GameObject o in made)
                if (o != null) Object.Destroy(o);
            made.Clear();
            EngineHost.SetDeviceMachine("iPhone4,1");
            PauseController.paused = false;
            EngineHost.StepFrames(1);
        }

        GameObject Make(string name)
        {
            GameObject o = new GameObject(name);
            made.Add(o);
            return o;
        }

        Transform Element(string name)
        {
            GameObject o = Make(name);
            o.AddComponent<GUITexture>().color = new Color(1f, 0f, 0f, 1f);
            return o.transform;
        }

        void MainCamera()
        {
            if (Camera.main != null) return;
            GameObject eye = Make("Eye");
            eye.transform.position = new Vector3(0, 0, -10);
            eye.AddComponent<Camera>();
            eye.tag = "MainCamera";
        }

        HealthBar Bar(bool alwaysVisible = false)
        {
            MainCamera();
            GameObject owner = Make("Bar Owner");
            owner.transform.position = new Vector3(1, 2, 0);
            HealthBar bar = owner.AddComponent<HealthBar>();
            bar.Back = Element("Back");
            bar.Fill = Element("Fill");
            bar.Frame = Element("Frame");
            bar.AlwaysVisible = alwaysVisible;
            EngineHost.StepFrames(1);
            made.AddRange(new[] { bar.Back.gameObject, bar.Fill.gameObject, bar.Frame.gameObject });
            return bar;
        }

        static float Alpha(Transform element)
        {
            return element.guiTexture.color.a;
        }

        [Test]
        public void HealIsCappedAndAFullUnitIsNotHealed()
        {
            UnitHealth health = Make("Unit").AddComponent<UnitHealth>();
            var rows = new[] {
                new { current = 19f, max = 20f, amount = 3f, healed = true, after = 20f },
                new { current = 20f, max = 20f, amount = 3f, healed = false, after = 20f },
                new { current = -2f, max = 20f, amount = 1f, healed = true, after = -1f },
                new { current = 25f, max = 20f, amount = 1f, healed = false, after = 25f },
                new { current = float.NaN, max = 20f, amount = 1f, healed = false, after = float.NaN },
                new { current = 3f, max = float.NaN, amount = 1f, healed = false, after = 3f },
            };
            foreach (var row in rows)
            {
                health.Current = row.current;
                health.Maximum = row.max;
                Assert.AreEqual(row.healed, health.Heal(row.amount), row.current + "/" + row.max);
                Assert.AreEqual(row.after, health.Current, row.current + "/" + row.max);
                Assert.AreEqual(!row.healed || health.Current >= health.Maximum, health.IsFull());
            }
            health.Current = 19f;
            health.Maximum = 20f;
            Assert.IsTrue(health.Heal(3f));
            Assert.IsFalse(health.Heal(3f), "the second heal finds it full");
            health.ResetTo(8f);
            Assert.AreEqual(new[] { 8f, 8f }, new[] { health.Current, health.GetMaximum() });
            health.Current = -4f;
            health.Restore();
            Assert.AreEqual(8f, health.Current);
        }

        [Test]
        public void StartTakesTheSceneHealthAsTheMaximum()
        {
            var made = new List<UnitHealth>();
            foreach (bool unit in new[] { true, false })
            {
                GameObject o = Make(unit ? "Unit" : "Crate");
                if (unit) o.AddComponent<UnitBase>();
                UnitHealth health = o.AddComponent<UnitHealth>();
                health.Current = 20f;
                made.Add(health);
            }
            Assert.AreEqual(5f, Make("Default").AddComponent<UnitHealth>().Current);
            EngineHost.StepFrames(1);
            foreach (UnitHealth health in made)
                Assert.AreEqual(new[] { 20f, 20f }, new[] { health.Current, health.Maximum }, health.name);
        }

        [Test]
        public void ZInTheScriptedFirstLevelUnitsStartAtSixtyPercent()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scene is the bundle's");
            MissionScenes.Open(GameLiterals.ScriptedFirstSceneName);
            GameObject unit = Make("Unit");
            unit.AddComponent<UnitBase>();
            UnitHealth unitHealth = unit.AddComponent<UnitHealth>();
            unitHealth.Current = 20f;
            UnitHealth crateHealth = Make("Crate").AddComponent<UnitHealth>();
            crateHealth.Current = 20f;
            EngineHost.StepFrames(1);
            Assert.AreEqual(new[] { 12f, 20f }, new[] { unitHealth.Current, unitHealth.Maximum });
            Assert.AreEqual(new[] { 20f, 20f }, new[] { crateHealth.Current, crateHealth.Maximum }, "no unit: full");
        }

        [Test]
        public void TheBarIsSizedByTheScreenAndLayeredOverItsFrame()
        {
            HealthBar bar = Bar();
            float w = Screen.width * 0.035f, h = Screen.height * 0.005f;
            if (Screen.width == 480 && Screen.height == 320)
            {
                Assert.AreEqual(16.8f, w, 1e-4f);
                Assert.AreEqual(1.6f, h, 1e-4f);
            }
            Rect fill = bar.Fill.guiTexture.pixelInset, back = bar.Back.guiTexture.pixelInset,
                 frame = bar.Frame.guiTexture.pixelInset;
            Assert.AreEqual(new[] { -w / 2, -h / 2, w, h }, new[] { fill.x, fill.y, fill.width, fill.height });
            Assert.AreEqual(fill, back);
            Assert.AreEqual(new[] { -w / 2 - 1, -h / 2 - 1, w + 2, h + 2 },
                            new[] { frame.x, frame.y, frame.width, frame.height });
            Assert.AreEqual(new[] { 2005f, 2002.5f, 2000f },
                            new[] { bar.Fill.position.z, bar.Back.position.z, bar.Frame.position.z });
            Assert.AreEqual(new[] { 0f, 0f, 0f }, new[] { Alpha(bar.Fill), Alpha(bar.Back), Alpha(bar.Frame) },
                            "transparent at start");
            Assert.IsFalse(bar.IsShowing());
            Assert.AreEqual(w, bar.FullWidth);

            var fills =
                new[] { new { f = 1.5f, width = w }, new { f = -0.2f, width = 0f }, new { f = 0.5f, width = w / 2 } };
            foreach (var row in fills)
            {
                bar.SetFill(row.f);
                Assert.AreEqual(row.width, bar.Fill.guiTexture.pixelInset.width, 1e-5f, "fill " + row.f);
                Assert.AreEqual(-w / 2, bar.Fill.guiTexture.pixelInset.x, "the left edge stays");
            }

            GameObject[] parts = { bar.Back.gameObject, bar.Fill.gameObject, bar.Frame.gameObject };
            Object.Destroy(bar.gameObject);
            EngineHost.StepFrames(1);
            Assert.IsTrue(parts.All(p => p == null), "the bar takes its elements with it");
        }

        // The fill's alpha after stepping to time t (seconds after the first Show), with the bar
        // shown again at the times of the list.
        static List<KeyValuePair<float, float>> Timeline(HealthBar bar, float end, params float[] shows)
        {
            var samples = new List<KeyValuePair<float, float>>();
            int frames = Mathf.RoundToInt(end / Frame);
            for (int frame = 0; frame <= frames; frame++)
            {
                float t = frame * Frame;
                if (shows.Any(s => Mathf.Abs(s - t) < Frame / 2)) bar.Show();
                EngineHost.StepFrames(1);
                samples.Add(new KeyValuePair<float, float>(t + Frame, Alpha(bar.Fill)));
            }
            return samples;
        }

        static float At(List<KeyValuePair<float, float>> samples, float t)
        {
            return samples.OrderBy(s => Mathf.Abs(s.Key - t)).First().Value;
        }

        [Test]
        public void AHitFadesTheBarInHoldsItAndFadesItOut()
        {
            HealthBar bar = Bar();
            var samples = Timeline(bar, 6f, 0f);
            var expected = new[] {
                new { t = 0.1f, alpha = 0.25f }, new { t = 0.2f, alpha = 0.4f }, new { t = 0.5f, alpha = 0.4f },
                new { t = 3.9f, alpha = 0.4f },  new { t = 4.3f, alpha = 0.2f }, new { t = 4.8f, alpha = 0f },
                new { t = 6f, alpha = 0f },
            };
            foreach (var e in expected)
                Assert.AreEqual(e.alpha, At(samples, e.t), 2.6f * Frame, "t " + e.t);
            Assert.IsFalse(bar.Visible, "gone 1.5 s after the show time");
            Assert.IsFalse(bar.Fill.guiTexture.enabled);
        }

        [Test]
        public void EachElementFadesInToItsOwnOpacity()
        {
            HealthBar bar = Bar();
            bar.Show();
            EngineHost.StepFrames(14);
            Assert.AreEqual(new[] { 0.4f, 0.32f, 0.4f }, new[] { Alpha(bar.Fill), Alpha(bar.Back), Alpha(bar.Frame) });
            Assert.IsFalse(bar.FadingIn, "the fade-in is over after 0.4 s");
        }

        [Test]
        public void ASecondHitKeepsTheBarUntilFourSecondsAfterIt()
        {
            HealthBar bar = Bar();
            var samples = Timeline(bar, 9f, 0f, 3f);
            Assert.AreEqual(0.4f, At(samples, 4.5f), 1e-5f, "the first hit's show time is over, the second's is not");
            Assert.AreEqual(0.4f, At(samples, 6.9f), 1e-5f);
            Assert.AreEqual(0.2f, At(samples, 7.3f), 2.6f * Frame);
            Assert.AreEqual(0f, At(samples, 8f));
            Assert.IsFalse(bar.Visible);
        }

        [Test]
        public void TheFinalShowHoldsOneSecondAndHappensOnce()
        {
            HealthBar bar = Bar();
            bar.ShowFinal();
            Assert.AreEqual(1f, bar.ShowDuration);
            Assert.IsTrue(bar.FinalShown && bar.Visible);
            var samples = Timeline(bar, 3f);
            Assert.AreEqual(0.4f, At(samples, 0.9f), 1e-5f);
            Assert.AreEqual(0.2f, At(samples, 1.3f), 2.6f * Frame);
            Assert.IsFalse(bar.Visible);
            bar.ShowFinal();
            Assert.IsFalse(bar.Visible, "never again");
            Assert.IsFalse(bar.Fill.guiTexture.enabled);
        }

        [Test]
        public void AVisibleBarFollowsItsObjectAndIsShowingOnceFadedIn()
        {
            HealthBar bar = Bar();
            bar.Show();
            Assert.IsFalse(bar.IsShowing(), "before the fade-in raised them");
            EngineHost.StepFrames(1);
            Assert.IsTrue(bar.IsShowing());
            bar.transform.position = new Vector3(-2, 1, 3);
            EngineHost.StepFrames(1);
            Vector3 screen = Camera.main.WorldToScreenPoint(bar.transform.position);
            Assert.AreEqual(screen.x / Screen.width, bar.Back.position.x, 1e-5f);
            Assert.AreEqual(screen.y / Screen.height, bar.Frame.position.y, 1e-5f);
            Assert.AreEqual(2005f, bar.Fill.position.z);
            bar.Hide();
            Assert.IsFalse(bar.Back.guiTexture.enabled || bar.Fill.guiTexture.enabled || bar.Frame.guiTexture.enabled);
            Assert.IsTrue(bar.Visible, "hiding leaves the flags");
        }

        [Test]
        public void AnAlwaysVisibleBarFollowsWithoutTiming()
        {
            HealthBar bar = Bar(true);
            Assert.IsTrue(bar.Fill.guiTexture.enabled, "enabled at start");
            bar.Show();
            EngineHost.StepFrames(200);
            Assert.IsTrue(bar.Visible);
            Assert.AreEqual(bar.ShowDuration, bar.ShowTimer, "no show time runs");
            Assert.AreEqual(0f, Alpha(bar.Fill), "no fade");
            Vector3 screen = Camera.main.WorldToScreenPoint(bar.transform.position);
            Assert.AreEqual(screen.x / Screen.width, bar.Fill.position.x, 1e-5f);
        }

        DamageFlashOverlay Overlay()
        {
            GameObject hud = Make("Flash HUD");
            DamageFlashOverlay overlay = hud.AddComponent<DamageFlashOverlay>();
            for (int i = 0; i < 4; i++)
                overlay.Edges[i] = Element("Edge " + i);
            EngineHost.StepFrames(1);
            foreach (Transform edge in overlay.Edges)
                if (edge != null) made.Add(edge.gameObject);
            return overlay;
        }

        [Test]
        public void TheFlashStripsLineTheScreenAndRiseAndFall()
        {
            DamageFlashOverlay overlay = Overlay();
            float w = Screen.width, h = Screen.height;
            Rect[] expected = { new Rect(63, -63, w - 126, 66), new Rect(w - 63, -h, 66, h),
                                new Rect(63, -h - 3, w - 126, 66), new Rect(-3, -h, 66, h) };
            for (int i = 0; i < 4; i++)
            {
                Assert.AreEqual(expected[i], overlay.Edges[i].guiTexture.pixelInset, "strip " + i);
                Assert.AreEqual(new Vector3(0, 1, 0), overlay.Edges[i].position);
                Assert.AreEqual(0f, Alpha(overlay.Edges[i]));
                Assert.AreNotEqual("Edge " + i, overlay.Edges[i].name, "an instance of the strip");
            }
            Assert.AreEqual(0.08f, overlay.RiseTime, 1e-6f);

            overlay.Flash();
            EngineHost.StepFrames(3);
            Assert.AreEqual(0.3f, Alpha(overlay.Edges[0]), 1e-5f, "the peak after 0.08 s");
            overlay.Flash();
            float timer = overlay.FlashTimer;
            EngineHost.StepFrames(1);
            Assert.AreEqual(timer - Frame, overlay.FlashTimer, 1e-5f, "a second flash does not restart it");
            Assert.That(Alpha(overlay.Edges[1]), Is.LessThan(0.3f));

            // The paused flag alone, with the clock still running: the flash stands still.
            PauseController.paused = true;
            float paused = Alpha(overlay.Edges[2]);
            float pausedTimer = overlay.FlashTimer;
            EngineHost.StepFrames(10);
            Assert.AreEqual(paused, Alpha(overlay.Edges[2]), "frozen while paused");
            Assert.AreEqual(pausedTimer, overlay.FlashTimer);
            PauseController.paused = false;
            EngineHost.StepFrames(10);
            Assert.IsFalse(overlay.Active);
            Assert.AreEqual(0f, Alpha(overlay.Edges[3]));
            Assert.IsTrue(overlay.Edges[3].guiTexture.enabled, "the strips stay enabled");
            Assert.AreEqual(0.4f, overlay.FlashTimer, 1e-6f, "re-armed");
        }

        [Test]
        public void ALowEndDeviceShowsNoFlash()
        {
            EngineHost.SetDeviceMachine("iPod4,1");
            Assert.IsTrue(GameSettings.IsLowEndDevice());
            int before = Object.FindObjectsOfType(typeof(GUITexture)).Length;
            DamageFlashOverlay overlay = Overlay();
            Assert.AreEqual(before + 4, Object.FindObjectsOfType(typeof(GUITexture)).Length,
                            "only the four prefabs, no strips");
            overlay.Flash();
            EngineHost.StepFrames(2);
            Assert.IsFalse(overlay.Active);
            Assert.AreEqual(0f, overlay.FlashTimer);
        }
    }
}
