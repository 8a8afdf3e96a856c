// The HUD labels' pulse on the scripted first level's generated HUD, on the manual clock: the
// control rectangles handed to the game settings, the swell and spring-back timeline with the
// glow's unclamped fade, the stop, a label following its push button (one pulse chain however
// often the button toggles), a pulse again after the label was deactivated, the special-command
// glow, and the glows dropped outside the level.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class HudPulseTests
    {
        const float Frame = 1f / 30f;

        static void Open(string scene, bool tutorialActive)
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the HUD is the bundle's");
            MissionScenes.SettlePendingLoads();
            SceneNavigator.TutorialActive = tutorialActive;
            GameSettings.HudRectA = GameSettings.HudRectB = new Rect(0, 0, 0, 0);
            MissionScenes.Open(scene);
        }

        static FadingLabel Label(string name)
        {
            return GameObject.Find(name).GetComponent<FadingLabel>();
        }

        static float Alpha(FadingLabel label)
        {
            return label.Glow.renderer.material.color.a;
        }

        [Test]
        public void TheCornerControlsHandTheirScreenRectanglesToTheSettings()
        {
            Open(GameLiterals.ScriptedFirstSceneName, false);
            // Each rectangle is the control's on-screen size in a bottom corner, taken at its start.
            Rect left = GameSettings.HudRectA;
            Rect right = GameSettings.HudRectB;
            Assert.AreEqual(Vector2.zero, new Vector2(left.x, left.y), "HUD label 3 on the left");
            Assert.Greater(left.width * left.height, 0f);
            Assert.AreEqual(new Vector2(Screen.width - right.width, 0), new Vector2(right.x, right.y),
                            "HUD label 1 on the right");
            Assert.Greater(right.width * right.height, 0f);
            Rect size = FadingLabel.ScreenRectOf(Label(GameLiterals.FirstHudObjectName));
            Assert.AreEqual(Vector2.zero, new Vector2(size.x, size.y));
            Assert.AreEqual(Screen.width - size.width,
                            FadingLabel.RightScreenRectOf(Label(GameLiterals.FirstHudObjectName)).x);
            Assert.IsTrue(GameSettings.IsInPlayArea(Screen.width / 2f, Screen.height / 2f));
            Assert.IsFalse(GameSettings.IsInPlayArea(1f, 1f), "a touch on the left control is no order");

            // In the practice run only the third control's rectangle is taken, on the right.
            Open(GameLiterals.TutorialSceneName, true);
            Assert.AreEqual(new Rect(0, 0, 0, 0), GameSettings.HudRectA, "HUD label 3 is not taken");
            Assert.AreEqual(Screen.width - GameSettings.HudRectB.width, GameSettings.HudRectB.x);
            Assert.Greater(GameSettings.HudRectB.width, 0f, "the third control on the right");
            Assert.IsNull(GameObject.Find(GameLiterals.SecondHudObjectName + " Glow"),
                          "the glows are the first level's");
            SceneNavigator.TutorialActive = false;
        }

        [Test]
        public void APulseSwellsSpringsBackEveryOnePointEightSecondsWithTheGlowInStep()
        {
            Open(GameLiterals.ScriptedFirstSceneName, false);
            FadingLabel label = Label(GameLiterals.HudLabel2Name);
            Transform target = label.Target.transform;
            Vector3 rest = target.localScale;
            label.StartPulse();
            float start = Time.time;
            // Each phase starts the glow's timer again: the phase starts and the scale just before.
            var phases = new List<float>();
            var before = new List<float>();
            var alpha = new List<KeyValuePair<float, float>>();
            float lastTimer = -1f, lastScale = 1f;
            for (int frame = 0; frame < (int)(3.7f / Frame); frame++)
            {
                EngineHost.StepFrames(1);
                if (label.FadeTimer < lastTimer)
                {
                    phases.Add(Time.time - start);
                    before.Add(lastScale);
                }
                lastTimer = label.FadeTimer;
                lastScale = target.localScale.x / rest.x;
                alpha.Add(new KeyValuePair<float, float>(Time.time - start, Alpha(label)));
            }
            // Swelling at 0 s, springing back at 1.0 s, swelling at 1.8 s, ... (each wait ends on
            // a frame); a swell ends at 1.2 times the rest size, a spring-back at the rest size.
            float[] starts = { 1.0f, 1.8f, 2.8f, 3.6f };
            Assert.AreEqual(starts.Length, phases.Count, "phases in 3.7 s");
            for (int i = 0; i < starts.Length; i++)
            {
                Assert.AreEqual(starts[i], phases[i], (i + 2) * Frame, "phase " + (i + 1));
                Assert.AreEqual(i % 2 == 0 ? 1.2f : 1.0f, before[i], 0.03f,
                                "the scale that phase " + (i + 1) + " ends at");
            }
            // The glow's alpha runs t / 0.4 into the swell and 1 - t / 0.32 into the spring-back,
            // past 1 and below 0 as computed.
            Assert.AreEqual(0.2f / 0.4f, At(alpha, 0.2f), 2 * Frame / 0.4f);
            Assert.Greater(At(alpha, 0.7f), 1.5f, "not clamped at 1");
            Assert.Less(At(alpha, 1.5f), -0.4f, "not clamped at 0");

            label.StopPulse();
            Assert.AreEqual(0f, Alpha(label), "the glow clears at once");
            EngineHost.StepFrames((int)(1.1f / Frame));
            Assert.AreEqual(rest, target.localScale, "back at rest in 1.0 s");
            Assert.IsFalse(label.IsPulsing());

            // A stop before the first swell only clears the glow.
            FadingLabel other = Label(GameLiterals.TutorialRightControlName);
            Vector3 otherRest = other.transform.localScale;
            other.StartPulse();
            other.StopPulse();
            EngineHost.StepFrames(20);
            Assert.AreEqual(otherRest, other.transform.localScale);
            Assert.AreEqual(0f, Alpha(other));
        }

        static float At(List<KeyValuePair<float, float>> samples, float time)
        {
            foreach (KeyValuePair<float, float> sample in samples)
                if (sample.Key >= time - 0.001f) return sample.Value;
            return float.NaN;
        }

        [Test]
        public void AStopLeavesTheTweensOfOtherLabelsRunning()
        {
            Open(GameLiterals.ScriptedFirstSceneName, false);
            FadingLabel first = Label(GameLiterals.HudLabel2Name);
            var others = new[] {
                Label(GameLiterals.TutorialRightControlName), Label(GameLiterals.FirstHudObjectName),
                Label(GameLiterals.SecondHudObjectName),
            };
            var rest = new Vector3[others.Length];
            for (int i = 0; i < others.Length; i++) rest[i] = others[i].Target.transform.localScale;
            // The first label's tweens finish and go back to the toolkit, which hands them to the
            // other labels' swells; the first one started and stopped again must end none of them.
            first.StartPulse();
            EngineHost.StepFrames(3);
            first.StopPulse();
            EngineHost.StepFrames((int)(1.1f / Frame));
            foreach (FadingLabel other in others) other.StartPulse();
            EngineHost.StepFrames(2);
            first.StartPulse();
            first.StopPulse();
            var largest = new float[others.Length];
            for (int frame = 0; frame < (int)(0.9f / Frame); frame++)
            {
                EngineHost.StepFrames(1);
                for (int i = 0; i < others.Length; i++)
                    largest[i] = Mathf.Max(largest[i], others[i].Target.transform.localScale.x / rest[i].x);
            }
            for (int i = 0; i < others.Length; i++)
            {
                Assert.Greater(largest[i], 1.15f, others[i].name + "'s swell runs on");
                others[i].StopPulse();
            }
            EngineHost.StepFrames((int)(1.1f / Frame));
        }

        [Test]
        public void AFollowingLabelPulsesWhileItsButtonIsNormalOnOneChain()
        {
            Open(GameLiterals.ScriptedFirstSceneName, false);
            GameObject button = Object.Instantiate(GameObject.Find(GameLiterals.HudLabel2Name)) as GameObject;
            FadingLabel label = button.GetComponent<FadingLabel>();
            label.FollowButtonState = true;
            EngineHost.StepFrames(1);
            UIPushButton push = button.GetComponent<UIPushButton>();
            Assert.AreEqual(UIPushButton.ButtonState.Normal, push.ControlState);
            Assert.IsTrue(label.IsPulsing(), "state 0 starts it");
            Assert.AreEqual(label.BaseScale * 0.7f, label.PressedScale);

            // Toggling the button on and off for a while leaves one chain: two scale launches in
            // each 1.8 s, a swell to 0.84 of the rest size and a spring-back.
            for (int i = 0; i < 100; i++)
            {
                push.IsEnabled = i % 2 == 1;
                EngineHost.StepFrames(1);
            }
            push.IsEnabled = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(label.IsPulsing());
            int phases = 0;
            float lastTimer = label.FadeTimer;
            float swollen = 0f, lastScale = 1f;
            for (int frame = 0; frame < (int)(3.6f / Frame); frame++)
            {
                EngineHost.StepFrames(1);
                if (label.FadeTimer < lastTimer)
                {
                    phases++;
                    if (!label.FadingIn) swollen = lastScale;
                }
                lastTimer = label.FadeTimer;
                lastScale = button.transform.localScale.x / label.BaseScale.x;
            }
            Assert.LessOrEqual(phases, 4, "one chain: a swell and a spring-back each 1.8 s");
            Assert.GreaterOrEqual(phases, 3);
            Assert.AreEqual(0.84f, swollen, 0.03f, "the swell goes to 0.84 of the rest size");

            push.IsEnabled = false;
            EngineHost.StepFrames(1);
            Assert.IsFalse(label.IsPulsing(), "state 3 stops it");
            Object.Destroy(button);
        }

        [Test]
        public void APulseStoppedByDeactivationStartsAgainAfterReactivation()
        {
            Open(GameLiterals.ScriptedFirstSceneName, false);
            GameObject holder = Object.Instantiate(GameObject.Find(GameLiterals.HudLabel2Name)) as GameObject;
            FadingLabel label = holder.GetComponent<FadingLabel>();
            EngineHost.StepFrames(1);
            Vector3 rest = holder.transform.localScale;
            label.StartPulse();
            EngineHost.StepFrames(3);
            label.StopPulse();
            EngineHost.StepFrames((int)(1.1f / Frame));
            // The chain keeps running between pulses; deactivation ends it with the coroutines.
            holder.active = false;
            EngineHost.StepFrames(1);
            holder.active = true;
            EngineHost.StepFrames(1);
            label.StartPulse();
            float largest = 0f;
            for (int frame = 0; frame < (int)(1.0f / Frame); frame++)
            {
                EngineHost.StepFrames(1);
                largest = Mathf.Max(largest, holder.transform.localScale.x / rest.x);
            }
            Assert.Greater(largest, 1.15f, "the swell runs again");
            Object.Destroy(holder);
        }

        [Test]
        public void TheSpecialCommandGlowFollowsTheFirstCommandsCharges()
        {
            Open(GameLiterals.ScriptedFirstSceneName, false);
            GameObject button = Object.Instantiate(GameObject.Find(GameLiterals.HudLabel2Name)) as GameObject;
            button.name = GameLiterals.FirstChargeButtonName;
            FadingLabel label = button.GetComponent<FadingLabel>();
            EngineHost.StepFrames(1);
            label.StartPulse();
            LevelStats.ChargeCounts[0] = 0;
            EngineHost.StepFrames(2);
            Assert.IsFalse(label.Glow.renderer.enabled, "no charges");
            LevelStats.ChargeCounts[0] = 2;
            EngineHost.StepFrames(2);
            Assert.IsTrue(label.Glow.renderer.enabled);
            LevelStats.ChargeCounts[0] = 0;
            Object.Destroy(button);
        }
    }
}
