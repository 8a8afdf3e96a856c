// The two text animation kinds on the scheduler and the real mesh: a colour fade and an alpha
// fade through SetColor with the By, To and FromTo rules of the colour kinds, and a disabled
// text that stops its animations only when the scheduler exists.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using MODE = EZAnimation.VALUE_MODE;

namespace SpriteTextTests
{
    [TestFixture]
    public class TextKindTests
    {
        const float kTolerance = 1e-4f;

        static Color Shown(SpriteText text)
        {
            return TextScene.MeshOf(text).colors[0];
        }

        // Runs first (name order): nothing in this assembly has made the scheduler yet.
        [Test]
        public void ADisabledTextWithoutTheSchedulerMakesNone()
        {
            Assert.IsFalse(AnimationScheduler.Exists());
            SpriteText text = TextScene.Text("no scheduler", "A");
            text.gameObject.active = false;
            text.gameObject.active = true;
            Assert.IsFalse(AnimationScheduler.Exists());
            TextScene.Destroy(text);
        }

        [Test]
        public void ColourFadesByToAndFromTo()
        {
            SpriteText text = TextScene.Text("faded", "AB");
            TextColorFade.Do(text, MODE.To, Color.black, EZAnimation.Linear, 1, 0, null, null);
            EngineHost.StepFrames(15);
            Assert.AreEqual(0.5f, text.Color.r, kTolerance);
            Assert.AreEqual(1f, text.Color.a, kTolerance);
            Assert.AreEqual(0.5f, Shown(text).g, 1f / 255, "the mesh shows it");
            EngineHost.StepFrames(16);
            Assert.AreEqual(Color.black, text.Color);
            text.SetColor(Color.white);
            TextColorFade.Do(text, MODE.By, new Color(-1, 0, 0, 0), EZAnimation.Linear, 1, 0, null, null);
            EngineHost.StepFrames(31);
            Assert.AreEqual(new Color(0, 1, 1, 1), text.Color);
            TextColorFade.Do(text, MODE.FromTo, new Color(1, 0, 0, 1), new Color(0, 0, 1, 1), EZAnimation.Linear, 1, 0,
                             null, null);
            Assert.AreEqual(new Color(1, 0, 0, 1), text.Color, "a FromTo without delay shows its start at once");
            EngineHost.StepFrames(31);
            Assert.AreEqual(new Color(0, 0, 1, 1), text.Color);
            TextScene.Destroy(text);
        }

        [Test]
        public void AlphaFadesMoveOnlyAlpha()
        {
            SpriteText text = TextScene.Text("alpha", "A");
            text.SetColor(new Color(0.2f, 0.4f, 0.6f, 1));
            TextAlphaFade.Do(text, MODE.To, new Color(1, 1, 1, 0), EZAnimation.Linear, 1, 0, null, null);
            EngineHost.StepFrames(15);
            Assert.AreEqual(0.2f, text.Color.r);
            Assert.AreEqual(0.4f, text.Color.g);
            Assert.AreEqual(0.6f, text.Color.b);
            Assert.AreEqual(0.5f, text.Color.a, kTolerance);
            Assert.AreEqual(0.5f, Shown(text).a, 1f / 255);
            Assert.AreEqual(EZAnimation.ANIM_TYPE.TextAlphaFade,
                            AnimationScheduler.Instance.GetAnimation(EZAnimation.ANIM_TYPE.TextAlphaFade).Type);
            TextScene.Destroy(text);
        }

        [Test]
        public void DisablingATextStopsItsAnimations()
        {
            SpriteText text = TextScene.Text("stopped", "A");
            TextColorFade.Do(text, MODE.To, Color.black, EZAnimation.Linear, 1, 0, null, null);
            ScaleTween.Do(text.gameObject, MODE.To, new Vector3(2, 2, 2), EZAnimation.Linear, 1, 0, null, null);
            EngineHost.StepFrames(3);
            text.gameObject.active = false;
            text.gameObject.active = true;
            Color held = text.Color;
            Vector3 scale = text.transform.localScale;
            EngineHost.StepFrames(10);
            Assert.AreEqual(held, text.Color, "the text's fade stopped");
            Assert.AreEqual(scale, text.transform.localScale, "and the animation of its object");
            Assert.Less(held.r, 1f);
            TextScene.Destroy(text);
        }
    }
}
