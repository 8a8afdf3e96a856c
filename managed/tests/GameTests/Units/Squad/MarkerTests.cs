// Target markers and rank badges on the squad's test level: the ring's appear, idle spin and
// pulse, hide and re-mark, its ground rules and its end with the unit; the badge's rank texture,
// square size, viewport place and fades against the health bar.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Squad
{
    [TestFixture]
    public class MarkerTests
    {
        const float Frame = 1f / 30f;

        static float StepUntil(System.Func<bool> condition, float limit)
        {
            float from = Time.time;
            for (int i = 0; i < limit * 30 && !condition(); ++i)
                EngineHost.StepFrames(1);
            Assert.IsTrue(condition(), "within " + limit + " s");
            return Time.time - from;
        }

        [Test]
        public void TheRingAppearsSpinsPulsesAndHides()
        {
            if (!EngineHost.hasBundle) return;
            TargetMarker m = GameObject.Find("Marked Unit").GetComponent<TargetMarker>();
            Renderer ring = m.marker.renderer;
            Assert.IsFalse(ring.enabled, "hidden until marked");
            Assert.AreEqual(GameLiterals.MarkerHolderName, m.holder.name);
            Assert.AreEqual(new[] { 2f, 1.6f, 4f }, new[] { m.baseScale, m.pulseMinScale, m.appearScale });

            m.Mark();
            Assert.IsTrue(ring.enabled);
            Assert.AreEqual(new Vector3(30, 0.2f, 30), m.holder.transform.position, "on the ground below the unit");
            Assert.AreEqual(4f, m.marker.localScale.x);
            m.Unmark();  // while appearing: ignored
            Assert.That(StepUntil(() => !m.animating, 0.5f), Is.InRange(0.25f - Frame, 0.25f + 2 * Frame));
            Assert.IsTrue(ring.enabled);
            Assert.AreEqual(2f, m.marker.localScale.x, 1e-4f);

            float yaw = m.marker.eulerAngles.y;
            EngineHost.StepFrames(15);
            Assert.AreEqual(50f, Mathf.DeltaAngle(yaw, m.marker.eulerAngles.y), 2f, "100 degrees a second");
            Assert.AreEqual(2f - 0.5f * 0.5f, m.marker.localScale.x, 0.02f, "shrinking at 0.5 a second");

            m.Unmark();
            Assert.IsTrue(m.animating && !m.appearing);
            EngineHost.StepFrames(3);
            Assert.That(ring.material.color.a, Is.LessThan(1f), "fading out");
            // Marked again while hiding: the appear starts over from twice the size at full alpha.
            m.Mark();
            Assert.IsTrue(m.animating && m.appearing && m.pulseShrinking);
            Assert.AreEqual(0f, m.animTimer);
            Assert.AreEqual(new[] { 4f, 1f }, new[] { m.marker.localScale.x, ring.material.color.a });
            StepUntil(() => !m.animating, 0.5f);
            m.Unmark();
            Assert.That(StepUntil(() => !ring.enabled, 0.5f), Is.InRange(0.25f - Frame, 0.25f + 2 * Frame));
            Assert.AreEqual(new[] { 4f, 1f }, new[] { m.marker.localScale.x, ring.material.color.a },
                            "ready to appear");
            Assert.IsTrue(m.appearing);
        }

        [Test]
        public void AHoveringUnitsRingStaysAtItsHeightAndADeadUnitsGoes()
        {
            if (!EngineHost.hasBundle) return;
            TargetMarker m = GameObject.Find("Hovering Unit").GetComponent<TargetMarker>();
            m.Mark();
            Assert.AreEqual(0.2f, m.holder.transform.position.y, 1e-4f, "marking puts it on the ground");
            EngineHost.StepFrames(1);
            Assert.AreEqual(3.2f, m.holder.transform.position.y, 1e-4f, "more than 0.5 above the ground: at the unit");
            UnitBase unit = m.GetComponent<UnitBase>();
            unit.dead = unit.dying = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(m.holder != null, "a downed unit that stays targetable keeps its ring");
            unit.dying = false;
            GameObject holder = m.holder;
            EngineHost.StepFrames(2);
            Assert.IsTrue(holder == null, "the ring goes with its unit");
            m.Mark();  // nothing left to mark
        }

        [Test]
        public void TheRankBadgeIsSquareOverItsSoldierAndFadesAgainstTheHealthBar()
        {
            if (!EngineHost.hasBundle) return;
            GuiTextureOverlay overlay = GameObject.Find("Badge Anchor").GetComponent<GuiTextureOverlay>();
            GUITexture badge = overlay.badge.guiTexture;
            Assert.AreEqual("Rank3", badge.texture.name);
            Rect inset = badge.pixelInset;
            float h = Screen.width * 0.02f;
            Assert.AreEqual(new[] { -h / 2, -h / 2, h, h }, new[] { inset.x, inset.y, inset.width, inset.height },
                            "square");
            EngineHost.StepFrames(1);
            Vector3 screen = Camera.main.WorldToScreenPoint(overlay.transform.position);
            Vector3 placed = overlay.badge.position;
            Assert.AreEqual(screen.x / Screen.width, placed.x, 1e-4f);
            Assert.AreEqual(screen.y / Screen.height, placed.y, 1e-4f);
            Assert.AreEqual(GameSettings.OverlayDepth, placed.z);

            HealthBar bar = GameObject.Find("Soldier A").GetComponent<HealthBar>();
            EngineHost.StepFrames(45);
            Assert.IsFalse(bar.IsShowing());
            Assert.AreEqual(0.4f, badge.color.a, 1e-4f, "faint while the bar is hidden");
            bar.Show();
            EngineHost.StepFrames(45);
            Assert.IsTrue(bar.IsShowing());
            Assert.AreEqual(0f, badge.color.a, 1e-4f, "gone while the bar shows");

            // Moved under the camera, the badge follows; the bar's fade-out brings it back.
            overlay.transform.parent.position += new Vector3(3, 0, 0);
            EngineHost.StepFrames(5 * 30);
            screen = Camera.main.WorldToScreenPoint(overlay.transform.position);
            Assert.AreEqual(screen.x / Screen.width, overlay.badge.position.x, 1e-4f, "follows its soldier");
            Assert.IsFalse(bar.IsShowing(), "the bar has faded out");
            Assert.AreEqual(0.4f, badge.color.a, 1e-4f, "faint again");
            overlay.transform.parent.position -= new Vector3(3, 0, 0);
        }
    }
}
