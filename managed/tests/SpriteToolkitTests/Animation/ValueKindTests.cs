// The value kinds on real engine objects: the three value modes with delays and repeats, the
// colour, alpha, material, scale, rotation (against scipy's slerp), audio and screen-position
// kinds, Restart, and a subject destroyed while it runs.
using System.Globalization;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using SpriteToolkitTests;
using Object = KorvaEngine.Object;
using MODE = EZAnimation.VALUE_MODE;

namespace SpriteAnimationTests
{
    [TestFixture]
    public class ValueKindTests : SubjectFixture
    {
        const float kFrame = 1 / 30f;

        public ValueKindTests() : base("Valued") {}

        [SetUp]
        public void Reset()
        {
            Scenes.Clear();
            subject.transform.localPosition = new Vector3(5, 0, 0);
            subject.transform.localScale = Vector3.one;
            subject.transform.localRotation = Quaternion.identity;
        }

        float X
        {
            get { return subject.transform.localPosition.x; }
        }

        [Test]
        public void ModesDelaysAndRepeats()
        {
            // FromTo without a delay shows its start at once; with a delay it waits.
            PositionTween.Do(subject, MODE.FromTo, new Vector3(1, 0, 0), new Vector3(2, 0, 0), EZAnimation.Linear, 1, 0,
                             null, null);
            Assert.AreEqual(1f, X);
            Scenes.Clear();
            subject.transform.localPosition = new Vector3(5, 0, 0);
            PositionTween.Do(subject, MODE.FromTo, new Vector3(1, 0, 0), new Vector3(2, 0, 0), EZAnimation.Linear, 1,
                             0.5f, null, null);
            EngineHost.StepFrames(3);
            Assert.AreEqual(5f, X);
            Scenes.Clear();

            // By with a delay moves from where the object is when the delay ends; the end stays the
            // one computed at the start.
            subject.transform.localPosition = Vector3.zero;
            PositionTween.Do(subject, MODE.By, new Vector3(10, 0, 0), EZAnimation.Linear, 1, 0.1f, null, null);
            subject.transform.localPosition = new Vector3(4, 0, 0);
            EngineHost.StepFrames(6);
            Assert.AreEqual(4 + 10 * (6 * kFrame - 0.1f), X, 1e-3f);
            EngineHost.StepFrames(30);
            Assert.AreEqual(10f, X, "the end computed at the start");

            // A looping By adds its change at every repetition, unless each repeats the stretch.
            foreach (bool restart in new[] { false, true })
            {
                Scenes.Clear();
                subject.transform.localPosition = Vector3.zero;
                PositionTween a = new PositionTween { pingPong = false, restartOnRepeat = restart };
                a.Start(subject, MODE.By, new Vector3(1, 0, 0), EZAnimation.Linear, -0.5f, 0, null, null);
                EngineHost.StepFrames(40);  // 1.33 s: the third run, 0.33 s in
                Assert.AreEqual(restart ? 0.6667f : 2.6667f, X, 2e-3f, "restartOnRepeat " + restart);
            }
        }

        [Test]
        public void ColourAlphaAndMaterialKinds()
        {
            SingleFrameSprite sprite = SingleFrameSprite.Create("Faded", Vector3.zero);
            EngineHost.StepFrames(1);
            SpriteColorFade.Do(sprite, MODE.By, Color.white, new Color(-1, 0, 0, 0), EZAnimation.Linear, 1, 0, null,
                               null);
            EngineHost.StepFrames(15);
            Assert.AreEqual(0.5f, sprite.tint.r, Scenes.Tolerance);
            Assert.AreEqual(new Color(1, 1, 1, 1), new Color(1, sprite.tint.g, sprite.tint.b, sprite.tint.a));
            EngineHost.StepFrames(16);
            Assert.AreEqual(new Color(0, 1, 1, 1), sprite.tint);

            sprite.ApplyTint(new Color(0.2f, 0.4f, 0.6f, 1));
            SpriteAlphaFade.Do(sprite, MODE.To, new Color(1, 1, 1, 0), EZAnimation.Linear, 1, 0, null, null);
            EngineHost.StepFrames(15);
            Assert.AreEqual(0.2f, sprite.tint.r);
            Assert.AreEqual(0.4f, sprite.tint.g);
            Assert.AreEqual(0.6f, sprite.tint.b);
            Assert.AreEqual(0.5f, sprite.tint.a, Scenes.Tolerance, "only alpha moves");

            // A transition's material fade acts on the renderer's own material, not the shared one.
            GameObject cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            Material shared = cube.renderer.sharedMaterial;
            Color sharedColor = shared.color;
            AnimationSettings p =
                new AnimationSettings(null) { mode = MODE.To, duration = 0.1f, color = new Color(0, 1, 0, 1) };
            Assert.IsTrue(scheduler.GetAnimation(EZAnimation.ANIM_TYPE.MaterialColorFade).StartFromParams(cube, p));
            EngineHost.StepFrames(5);
            Assert.AreEqual(new Color(0, 1, 0, 1), cube.renderer.material.color);
            Assert.AreEqual(sharedColor, shared.color);
            Assert.AreNotSame(shared, cube.renderer.sharedMaterial);
            Object.Destroy(cube);
            Object.Destroy(sprite.gameObject);
        }

        [Test]
        public void ScaleByIsAFactorAndAudioKindsMoveVolumeAndPitch()
        {
            subject.transform.localScale = new Vector3(1, 1, 3);
            ScaleTween.Do(subject, MODE.By, new Vector3(2, 2, 2), EZAnimation.Linear, 0.2f, 0, null, null);
            EngineHost.StepFrames(8);
            Assert.AreEqual(new Vector3(2, 2, 6), subject.transform.localScale);

            AudioSource source = subject.AddComponent<AudioSource>();
            source.volume = 1;
            source.pitch = 1;
            AudioVolumeFade.Do(source, MODE.To, 0.2f, EZAnimation.Linear, 1, 0, null, null);
            AudioPitchTune.Do(source, MODE.FromTo, 2, 3, EZAnimation.Linear, 1, 0, null, null);
            Assert.AreEqual(2f, source.pitch, "FromTo starts at once");
            EngineHost.StepFrames(15);
            Assert.AreEqual(0.6f, source.volume, Scenes.Tolerance);
            Assert.AreEqual(2.5f, source.pitch, Scenes.Tolerance);
            EngineHost.StepFrames(16);
            Assert.AreEqual(0.2f, source.volume, 1e-6f, "start + (end - start)");
            Assert.AreEqual(3f, source.pitch);
            Object.Destroy(source);
        }

        // The rotation follows scipy's slerp between the start and end rotations at the eased
        // fraction (QuadOut), within float precision.
        [Test]
        public void RotationSlerpsOverTheEasedFraction()
        {
            const string oracle = @"
import sys
import numpy as np
from scipy.spatial.transform import Rotation, Slerp
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    ends = Rotation.from_quat([v[0:4], v[4:8]])
    q = Slerp([0, 1], ends)([v[8]]).as_quat()[0]
    print(' '.join('%.7f' % x for x in q))
";
            Vector3 from = new Vector3(10, 20, 30), to = new Vector3(80, -40, 120);
            Quaternion qa = Quaternion.Euler(from), qb = Quaternion.Euler(to);
            subject.transform.localEulerAngles = from;
            RotationTween.Do(subject, MODE.To, to, EZAnimation.QuadOut, 1, 0, null, null);
            StringBuilder input = new StringBuilder();
            Quaternion[] seen = new Quaternion[4];
            for (int i = 0; i < seen.Length; ++i)
            {
                EngineHost.StepFrames(6);
                seen[i] = subject.transform.localRotation;
                float fraction = EZAnimation.QuadOut((i + 1) * 6 * kFrame, 0, 1, 1);
                input.AppendFormat(CultureInfo.InvariantCulture,
                                   "{0:R} {1:R} {2:R} {3:R} {4:R} {5:R} {6:R} {7:R} {8:R}\n", qa.x, qa.y, qa.z, qa.w,
                                   qb.x, qb.y, qb.z, qb.w, fraction);
            }
            string[] answers = PythonOracle.Run(oracle, input.ToString());
            for (int i = 0; i < seen.Length; ++i)
            {
                string[] q = answers[i].Split(' ');
                float sign = Mathf.Sign(float.Parse(q[3], CultureInfo.InvariantCulture) * seen[i].w);
                Assert.AreEqual(float.Parse(q[0], CultureInfo.InvariantCulture), sign *seen[i].x, 2e-3f,
                                "x at step " + i);
                Assert.AreEqual(float.Parse(q[1], CultureInfo.InvariantCulture), sign *seen[i].y, 2e-3f,
                                "y at step " + i);
                Assert.AreEqual(float.Parse(q[2], CultureInfo.InvariantCulture), sign *seen[i].z, 2e-3f,
                                "z at step " + i);
                Assert.AreEqual(float.Parse(q[3], CultureInfo.InvariantCulture), sign *seen[i].w, 2e-3f,
                                "w at step " + i);
            }
        }

        [Test]
        public void ScreenPositionNeedsAnAnchoringAndRestartRunsAgainFromNow()
        {
            EngineHost.ClearLog();
            ScreenPositionTween.Do(subject, MODE.To, new Vector3(10, 10, 1), EZAnimation.Linear, 1, 0, null, null);
            StringAssert.Contains(ScreenPositionTween.NoAnchoringError + subject.name, EngineHost.ReadLog());
            Assert.AreEqual(0, scheduler.RunningCount());

            subject.transform.localPosition = Vector3.zero;
            PositionTween a =
                PositionTween.Do(subject, MODE.By, new Vector3(3, 0, 0), EZAnimation.Linear, 1, 0, null, null);
            EngineHost.StepFrames(15);
            a.Restart();
            Assert.AreEqual(0f, a.Elapsed);
            EngineHost.StepFrames(40);
            Assert.AreEqual(4.5f, X, Scenes.Tolerance, "by 3 again from 1.5");
        }

        [Test]
        public void ADestroyedSubjectEndsTheAnimationOnceWithoutItsEnd()
        {
            SingleFrameSprite sprite = SingleFrameSprite.Create("Doomed", Vector3.zero);
            GameObject mover = new GameObject("Doomed mover");
            AnimationLog log = new AnimationLog();
            SpriteColorFade.Do(sprite, MODE.To, Color.black, EZAnimation.Linear, 1, 0, null, log.ended);
            PositionTween.Do(mover, MODE.To, Vector3.one, EZAnimation.Linear, 1, 0, null, log.ended);
            EngineHost.StepFrames(2);
            Object.Destroy(sprite.gameObject);
            Object.Destroy(mover);
            EngineHost.StepFrames(3);
            Assert.AreEqual("end end", log.ToString());
            Assert.AreEqual(0, scheduler.RunningCount());
        }
    }
}
