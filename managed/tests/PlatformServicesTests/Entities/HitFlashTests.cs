// The entity root on real frames at a fixed 0.05 s step: parts gathered at start, the hit flash,
// the death effect, the blink-out and the colour blink against their worked timings, material
// copies per entity and their clean-up.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace EntityTests
{
    [TestFixture]
    public class HitFlashTests
    {
        const float kStep = 0.05f;
        static readonly Color kFlash = new Color(2.0f, 0.4f, 0.4f, 0.3f);
        Material m_Shared;
        readonly List<GameObject> m_Made = new List<GameObject>();

        [TestFixtureSetUp]
        public void StepAtTwentyFrames()
        {
            Application.targetFrameRate = 20;
            GameObject reference = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            m_Shared = new Material(reference.renderer.sharedMaterial.shader);
            m_Shared.color = new Color(0.2f, 0.6f, 0.8f, 1);
            Object.DestroyImmediate(reference);
        }

        [TestFixtureTearDown]
        public void BackToThirty()
        {
            Application.targetFrameRate = 30;
        }

        [TearDown]
        public void RemoveEntities()
        {
            foreach (GameObject made in m_Made) if (made != null) Object.DestroyImmediate(made);
            m_Made.Clear();
        }

        GameObject Cube(string name, Transform parent)
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            cube.name = name;
            Object.DestroyImmediate(cube.collider);
            cube.renderer.sharedMaterial = m_Shared;
            if (parent != null) cube.transform.parent = parent;
            return cube;
        }

        // A body with an arm and the two children the root does not tint.
        ProbeEntity Entity(string name)
        {
            GameObject body = Cube(name, null);
            Cube("Arm", body.transform);
            Cube(GameLiterals.DeadBodyChildName, body.transform);
            Cube(GameLiterals.FlashExemptChildName, body.transform);
            m_Made.Add(body);
            ProbeEntity entity = body.AddComponent<ProbeEntity>();
            EngineHost.StepFrames(1);  // Start
            return entity;
        }

        static Color ColourOf(ProbeEntity entity, int part)
        {
            return entity.parts[part].renderer.sharedMaterial.color;
        }

        static bool Same(Color a, Color b)
        {
            return Mathf.Abs(a.r - b.r) < 1e-6f && Mathf.Abs(a.g - b.g) < 1e-6f && Mathf.Abs(a.b - b.b) < 1e-6f &&
                   Mathf.Abs(a.a - b.a) < 1e-6f;
        }

        // Steps to the frame t seconds after start (frames come every kStep).
        static void StepTo(float start, float t)
        {
            while (Time.time < start + t - kStep * 0.5f) EngineHost.StepFrames(1);
        }

        [Test]
        public void PartsAreTheTintedRenderersWithTheirColoursAtStart()
        {
            ProbeEntity entity = Entity("Gathered");
            Assert.AreEqual(2, entity.parts.Length);
            Assert.AreEqual("Gathered", entity.parts[0].name);
            Assert.AreEqual("Arm", entity.parts[1].name);
            Assert.IsTrue(Same(m_Shared.color, entity.savedColours[0]));
            StringAssert.EndsWith(" (Instance)", entity.parts[0].renderer.sharedMaterial.name,
                                  "tinted through the renderer's own copy");
            Assert.AreSame(entity.transform, entity.cachedTransform);
            Assert.AreEqual(1, entity.awakeCalls);
            Assert.AreEqual(1, entity.startCalls);

            // Only the untinted names: no parts, and every operation is ignored.
            GameObject bare = new GameObject("Bare");
            m_Made.Add(bare);
            Cube(GameLiterals.DeadBodyChildName, bare.transform);
            Cube(GameLiterals.FlashExemptChildName, bare.transform);
            ProbeEntity none = bare.AddComponent<ProbeEntity>();
            EngineHost.StepFrames(1);
            Assert.IsNull(none.parts);
            Assert.IsNull(none.savedColours);
            none.Flash();
            none.PlayDeathEffect(1, GameLiterals.SquadTag, false);
            none.BlinkOut();
            none.BlinkFlash();
            Assert.AreEqual(0, none.deathBlinksLeft);
            Assert.AreEqual(0, none.blinkOutLeft);
            Assert.AreEqual(0, none.flashBlinksLeft);
        }

        [Test]
        public void AFlashTintsOnlyItsEntityAndASecondOneIsCutShort()
        {
            ProbeEntity first = Entity("First");
            ProbeEntity second = Entity("Second");
            float start = Time.time;
            first.Flash();
            Assert.IsTrue(Same(kFlash, ColourOf(first, 0)));
            Assert.IsTrue(Same(kFlash, ColourOf(first, 1)));
            Assert.IsTrue(Same(m_Shared.color, ColourOf(second, 0)), "the other entity keeps its colour");
            Assert.IsTrue(Same(new Color(0.2f, 0.6f, 0.8f, 1), m_Shared.color), "the asset is untouched");

            StepTo(start, 0.1f);
            first.Flash();  // a second flash 0.1 s later
            Assert.IsTrue(Same(kFlash, ColourOf(first, 0)));
            StepTo(start, 0.2f);
            Assert.IsTrue(Same(m_Shared.color, ColourOf(first, 0)), "the first restore ends both flashes");
            StepTo(start, 0.25f);
            Assert.IsTrue(Same(m_Shared.color, ColourOf(first, 0)));
        }

        [Test]
        public void DeathEffectsFollowTheirTimings()
        {
            // victim tag, alternate, when the marker goes off
            object[][] cases = {
                new object[] { GameLiterals.SquadTag, false, 1.5f },
                new object[] { "EnemySoldier", true, 1.3f },
                new object[] { "EnemySoldier", false, 0.9f },
            };
            foreach (object[] row in cases)
            {
                GameObject body = Cube("Victim", null);
                Cube("Arm", body.transform);
                GameObject shadow = Cube("Shadow", null);
                m_Made.Add(body);
                m_Made.Add(shadow);
                UnitBase unit = body.AddComponent<UnitBase>();
                unit.groundShadow = shadow.transform;  // its start spawns the copy it shows and hides
                EngineHost.StepFrames(1);
                float start = Time.time;
                float markerAt = (float)row[2];
                unit.PlayDeathEffect(2.0f, (string)row[0], (bool)row[1]);
                Assert.IsTrue(Same(kFlash, unit.parts[0].renderer.sharedMaterial.color), "flash at once");
                StepTo(start, 0.1f);
                Assert.IsTrue(Same(kFlash, unit.parts[0].renderer.sharedMaterial.color), "still flashed at 0.1 s");
                StepTo(start, 0.2f);
                Assert.IsFalse(Same(kFlash, unit.parts[0].renderer.sharedMaterial.color), "colours back after 0.15 s");
                StepTo(start, markerAt - kStep);
                Assert.IsTrue(unit.groundShadow.renderer.enabled, "marker still on before " + markerAt);
                StepTo(start, markerAt + kStep);
                Assert.IsFalse(unit.groundShadow.renderer.enabled, "marker off at " + markerAt);
                Assert.IsTrue(unit.parts[0].renderer.enabled);
                StepTo(start, markerAt + 0.2f - kStep);
                Assert.IsTrue(unit.parts[0].renderer.enabled);
                StepTo(start, markerAt + 0.2f + kStep);
                Assert.IsTrue(unit.parts[0].renderer.enabled, "visible at the first blink");
                StepTo(start, markerAt + 0.4f + kStep);
                Assert.IsFalse(unit.parts[0].renderer.enabled, "hidden at the second");
                Assert.IsFalse(unit.parts[1].renderer.enabled);
                // Left alive: the twelfth setting hides it for good and the blinking ends.
                StepTo(start, markerAt + 12 * 0.2f + kStep);
                Assert.IsFalse(unit.parts[0].renderer.enabled);
                StepTo(start, markerAt + 14 * 0.2f);
                Assert.AreEqual(1, unit.deathBlinksLeft, "the routine stopped after its last setting");
                StepTo(start, markerAt + 16 * 0.2f);
                Assert.AreEqual(1, unit.deathBlinksLeft);
                Assert.IsFalse(unit.parts[0].renderer.enabled);
                Object.DestroyImmediate(body);
            }
        }

        [Test]
        public void BlinkOutAndColourBlink()
        {
            ProbeEntity entity = Entity("Blinker");
            float start = Time.time;
            entity.BlinkOut();
            bool[] expected = new bool[12];
            for (int i = 0; i < 12; ++i) expected[i] = (13 - i) % 2 != 0;  // visible at 13, hidden at 12 ...
            for (int i = 0; i < 12; ++i)
            {
                StepTo(start, 0.2f * (i + 1) + kStep);
                Assert.AreEqual(expected[i], entity.parts[0].renderer.enabled, "setting " + (i + 1));
            }
            StepTo(start, 3.0f);
            Assert.IsFalse(entity.parts[0].renderer.enabled, "hidden 2.4 s after the start");
            Assert.AreEqual(1, entity.blinkOutLeft);

            ProbeEntity flasher = Entity("Flasher");
            start = Time.time;
            flasher.BlinkFlash();
            float[] times = { 0.2f, 0.4f, 0.6f, 0.8f };
            bool[] flashed = { true, false, true, false };
            for (int i = 0; i < times.Length; ++i)
            {
                StepTo(start, times[i] + kStep);
                Assert.AreEqual(flashed[i], Same(kFlash, ColourOf(flasher, 0)), "at " + times[i]);
            }
            StepTo(start, 1.2f);
            Assert.IsFalse(Same(kFlash, ColourOf(flasher, 0)));
            Assert.AreEqual(0, flasher.flashBlinksLeft);
        }

        [Test]
        public void PartsThatWentAwayAreSkippedAndCopiesAreFreed()
        {
            EngineHost.StepFrames(1);  // earlier tests' copies are gone
            int materialsBefore = Resources.FindObjectsOfTypeAll(typeof(Material)).Length;
            ProbeEntity whole = Entity("Whole");
            whole.Flash();
            Object.DestroyImmediate(whole.gameObject);
            EngineHost.StepFrames(1);
            Assert.AreEqual(materialsBefore, Resources.FindObjectsOfTypeAll(typeof(Material)).Length,
                            "every per-entity copy is gone");

            ProbeEntity entity = Entity("Mortal");
            Object.DestroyImmediate(entity.parts[1].gameObject);  // the arm goes
            entity.Flash();  // skips the missing part
            Assert.IsTrue(Same(kFlash, ColourOf(entity, 0)));
            entity.BlinkOut();
            EngineHost.StepFrames(6);
            int destroyedBefore = ProbeEntity.destroyedEntities;
            Object.DestroyImmediate(entity.gameObject);
            Assert.AreEqual(destroyedBefore + 1, ProbeEntity.destroyedEntities, "OnDestroy reached the override");
            EngineHost.StepFrames(1);
            // The body's copy is gone; the arm's went unreachable with its renderer.
            Assert.AreEqual(materialsBefore + 1, Resources.FindObjectsOfTypeAll(typeof(Material)).Length);
        }
    }
}
