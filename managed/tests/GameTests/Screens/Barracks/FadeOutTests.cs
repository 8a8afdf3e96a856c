// The fade-out of a temporary object on the manual clock: its target's alpha falls over the
// duration and the object goes in the frame the alpha drops below 0, at once for a duration that
// is not positive.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class FadeOutTests
    {
        static FadeOutAndDestroy Fader(float duration, out GameObject target)
        {
            target = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            target.renderer.material.SetTexture(GameLiterals.MainTextureProperty,
                                                Resources.Load("korva-testhost/White") as Texture2D);
            FadeOutAndDestroy fader = new GameObject("Fader").AddComponent<FadeOutAndDestroy>();
            fader.Target = target.transform;
            fader.Duration = duration;
            return fader;
        }

        [Test]
        public void TheAlphaFallsOverTheDurationAndTheObjectGoes()
        {
            GameObject target;
            FadeOutAndDestroy fader = Fader(0.5f, out target);
            EngineHost.StepFrames(1);
            Assert.AreEqual(1f, target.renderer.material.color.a, 1e-5, "the first update shows it whole");
            EngineHost.StepFrames(7);  // 8 frames of 1/30 s
            Assert.AreEqual(1f - 8f / 15f, fader.Alpha, 1e-4);
            Assert.AreEqual(1f - 7f / 15f, target.renderer.material.color.a, 1e-4);
            EngineHost.StepFrames(7);  // 15 frames: 0.5 s, the alpha at about 0
            Assert.IsTrue(fader != null, "still there at about 0");
            EngineHost.StepFrames(2);
            Assert.IsTrue(fader == null, "destroyed once the alpha dropped below 0");
            Object.Destroy(target);
        }

        [TestCase(0f)]
        [TestCase(-1f)]
        public void ANonPositiveDurationDestroysInTheFirstUpdate(float duration)
        {
            GameObject target;
            FadeOutAndDestroy fader = Fader(duration, out target);
            EngineHost.StepFrames(2);
            Assert.IsTrue(fader == null);
            Object.Destroy(target);
        }
    }
}
