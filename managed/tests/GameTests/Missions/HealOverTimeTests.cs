// The heal over time on the manual clock: a unit with its health and a child carrying the glow's
// emitter and the heal; steps of 1 every 0.175 s (counted down in whole frames), the last the
// remainder, none past full or dead.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class HealOverTimeTests
    {
        GameObject unit;

        [TearDown]
        public void Remove()
        {
            if (unit != null) Object.DestroyImmediate(unit);
        }

        HealOverTime Heal(float current, float maximum)
        {
            unit = new GameObject("Healed Unit");
            UnitHealth health = unit.AddComponent<UnitHealth>();
            unit.AddComponent<UnitBase>();
            GameObject glow = new GameObject("Heal Glow");
            glow.transform.parent = unit.transform;
            glow.AddComponent("EllipsoidParticleEmitter");
            glow.particleEmitter.emit = false;
            HealOverTime heal = glow.AddComponent<HealOverTime>();
            EngineHost.StepFrames(1);
            health.Maximum = maximum;
            health.Current = current;
            return heal;
        }

        // The health after each frame until the glow goes off (at most 60 frames).
        static List<float> Run(HealOverTime heal)
        {
            List<float> seen = new List<float>();
            for (int frame = 0; frame < 60 && heal.particleEmitter.emit; frame++)
            {
                EngineHost.StepFrames(1);
                if (seen.Count == 0 || seen[seen.Count - 1] != heal.Health.Current) seen.Add(heal.Health.Current);
            }
            Assert.IsFalse(heal.particleEmitter.emit, "the glow goes off");
            return seen;
        }

        [Test]
        public void AHealIsGivenInStepsOfOneWithTheRemainderLast()
        {
            var table = new[] {
                new { amount = 3f, current = 10f, maximum = 20f, steps = new[] { 11f, 12f, 13f } },
                new { amount = 2.5f, current = 10f, maximum = 20f, steps = new[] { 11f, 12f, 12.5f } },
                new { amount = 10f, current = 19f, maximum = 20f, steps = new[] { 20f } },
            };
            foreach (var row in table)
            {
                HealOverTime heal = Heal(row.current, row.maximum);
                Assert.IsTrue(heal.AddHeal(row.amount));
                Assert.IsTrue(heal.particleEmitter.emit);
                CollectionAssert.AreEqual(row.steps, Run(heal), "a heal of " + row.amount);
                Assert.AreEqual(0f, heal.Pool, "the rest is dropped");
                Remove();
            }
        }

        [Test]
        public void StepsComeEveryStepIntervalAndTwoHealsAddUp()
        {
            HealOverTime heal = Heal(5, 20);
            heal.AddHeal(2);
            Assert.IsTrue(heal.AddHeal(2));
            float start = Time.time;
            List<float> times = new List<float>();
            float last = heal.Health.Current;
            for (int frame = 0; frame < 60 && heal.particleEmitter.emit; frame++)
            {
                EngineHost.StepFrames(1);
                if (heal.Health.Current != last) times.Add(Time.time - start);
                last = heal.Health.Current;
            }
            Assert.AreEqual(9f, heal.Health.Current, "2 + 2");
            Assert.AreEqual(4, times.Count);
            // The timer restarts at 0.175 s and counts down one frame at a time before the step
            // frame tests it: on frames of 1/30 s it falls to 0 or below in the sixth frame, and
            // the step comes in the seventh, 7/30 s after the one before.
            for (int i = 1; i < times.Count; i++)
                Assert.AreEqual(7 / 30f, times[i] - times[i - 1], 0.001f, "step " + i);
        }

        [Test]
        public void AFullDeadOrParentlessUnitRefusesAndADyingOneStopsAtOnce()
        {
            HealOverTime heal = Heal(20, 20);
            Assert.IsFalse(heal.AddHeal(3), "full");
            Assert.IsFalse(heal.particleEmitter.emit, "the glow as it was");
            heal.Health.Current = 10;
            heal.Unit.dead = true;
            Assert.IsFalse(heal.AddHeal(3), "dead");
            heal.Unit.dead = false;
            Assert.IsTrue(heal.AddHeal(5));
            EngineHost.StepFrames(1);
            Assert.AreEqual(11f, heal.Health.Current);
            heal.Unit.dead = true;
            EngineHost.StepFrames(1);
            Assert.IsFalse(heal.particleEmitter.emit, "off at once");
            EngineHost.StepFrames(10);
            Assert.AreEqual(11f, heal.Health.Current, "no step after death");

            GameObject lone = new GameObject("Lone Glow");
            lone.AddComponent("EllipsoidParticleEmitter");
            HealOverTime parentless = lone.AddComponent<HealOverTime>();
            EngineHost.StepFrames(1);
            Assert.IsFalse(parentless.AddHeal(3));
            Object.DestroyImmediate(lone);
        }
    }
}
