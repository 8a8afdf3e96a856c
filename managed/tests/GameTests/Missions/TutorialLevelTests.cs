// The scripted first level on its generated scene, on the manual clock: a driver walks a squad
// soldier into the real marker and exit triggers and destroys the target groups, and each step's
// markers, barriers, HUD label pulses and reward are checked through to the story scene after a
// first win; the loss, the typewriter's frames, the step-5 area check and the level's edges.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class TutorialLevelTests
    {
        const float Frame = 1f / 30f;

        LevelSceneScript level;
        GameObject soldier;

        void Open()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the level is the bundle's");
            MissionScenes.SettlePendingLoads();
            SceneNavigator.TutorialCompleted = false;
            SceneNavigator.TutorialActive = false;
            SceneNavigator.StorySeen[0] = false;
            SceneNavigator.ClearHistory();
            LevelStats.Reset();
            PlayerMoney.SeparateMoney = 0;
            MissionScenes.Open(GameLiterals.ScriptedFirstSceneName);
            level = GameObject.FindGameObjectWithTag(GameLiterals.FlowControllerTag).GetComponent<LevelSceneScript>();
            GameObject[] squad = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            Assert.AreEqual(2, squad.Length, "the spawner placed the squad");
            soldier = squad[0];
        }

        void WalkTo(string name)
        {
            TutorialDriver.WalkTo(soldier, name);
        }

        static bool Glows(string marker)
        {
            return GameObject.Find(marker + " Glow").particleEmitter.emit;
        }

        static bool Pulses(string label)
        {
            return GameObject.Find(label).GetComponent<FadingLabel>().IsPulsing();
        }

        static bool Opened(string barrier)
        {
            return GameObject.Find(barrier).GetComponent<AnimatedBarrier>().isOpen;
        }

        static void DestroyAll(params string[] names)
        {
            TutorialDriver.DestroyAll(names);
        }

        void AssertStep(int step, string lit, string because)
        {
            Assert.AreEqual(step, level.Step, because);
            for (int m = 1; m <= 7; m++)
                Assert.AreEqual("Marker" + m == lit, Glows("Marker" + m), "marker " + m + " in step " + step);
        }

        [Test]
        public void ADriverWalksTheStepsToTheExitAndAFirstWinEndsInTheStory()
        {
            Open();
            Assert.IsTrue(LevelStats.MissionRunning && LevelStats.LevelInProgress);
            Assert.IsNull(GameObject.Find("Squad Spawner"), "the spawners are gone");
            Assert.IsNull(GameObject.Find("Second Squad Spawner"));
            Assert.AreEqual(-372f, soldier.transform.position.z, 0.001f,
                            "the squad stands at the spawners' first children");
            AssertStep(0, "Marker1", "the level starts");
            EngineHost.StepFrames(32);
            Assert.IsNotNull(level.TextLabel, "the label is found a second after start");
            for (int frame = 0; frame < 200 && level.Typing; frame++) EngineHost.StepFrames(1);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.TutorialIntroKey), level.ShownText);

            WalkTo("Marker1");
            AssertStep(1, "Marker2", "marker 1 reached");
            WalkTo("Marker2");
            AssertStep(2, null, "marker 2 reached");
            Assert.IsTrue(GameObject.Find("TargetA1")
                              .transform.FindChildNamed(GameLiterals.TargetGlowChildName)
                              .particleEmitter.emit);
            DestroyAll("TargetA1");
            Assert.AreEqual(2, level.Step, "one target of group A is left");
            DestroyAll("TargetA2");
            AssertStep(3, "Marker3", "group A destroyed");
            Assert.IsTrue(Opened("Barrier1"));
            Assert.IsFalse(Opened("Barrier2"));

            int money = LevelStats.MoneyEarned;
            WalkTo("Marker3");
            AssertStep(4, null, "marker 3 reached");
            Assert.IsTrue(Pulses(GameLiterals.SecondHudObjectName), "HUD label 1 shows");
            Assert.IsTrue(level.EntryHint);
            Assert.AreEqual(money + 25000, LevelStats.MoneyEarned, "the step reward of kind 24");

            level.NextStep();  // the support bought from the menu
            AssertStep(5, null, "the support is bought");
            Assert.IsFalse(Pulses(GameLiterals.SecondHudObjectName), "HUD label 1 hides");
            level.NextStep();  // the bonus picked up
            AssertStep(6, "Marker4", "the bonus is picked up");
            WalkTo("Marker4");
            AssertStep(7, null, "marker 4 reached");
            Assert.IsTrue(Pulses(GameLiterals.HudLabel2Name), "HUD label 2 shows");
            DestroyAll("TargetB1", "TargetB2");
            AssertStep(8, "Marker5", "group B destroyed");
            Assert.IsFalse(Pulses(GameLiterals.HudLabel2Name), "HUD label 2 hides");
            Assert.IsTrue(Opened("Barrier2"));
            WalkTo("Marker5");
            AssertStep(9, null, "marker 5 reached");
            DestroyAll("TargetC1", "TargetC2");
            AssertStep(10, "Marker6", "group C destroyed");
            Assert.IsTrue(Opened("Barrier3"));
            WalkTo("Marker6");
            AssertStep(11, null, "marker 6 reached");
            DestroyAll("TargetD1", "TargetD2");
            AssertStep(12, "Marker7", "group D destroyed");

            WalkTo(GameLiterals.MissionObjectName);
            Assert.IsFalse(SceneNavigator.TutorialCompleted, "the exit is closed");
            WalkTo("Marker7");
            AssertStep(13, null, "marker 7 reached");
            Assert.IsTrue(level.ExitOpen);
            Assert.IsTrue(Pulses(GameLiterals.FirstHudObjectName), "HUD label 3 shows");
            Assert.AreEqual(0.5f, level.ExitMarker.position.y, 0.01f, "the exit marker stands on the ground");
            level.NextStep();  // the briefing closed
            AssertStep(14, null, "the briefing is closed");
            Assert.IsFalse(Pulses(GameLiterals.FirstHudObjectName), "HUD label 3 hides");
            Assert.IsTrue(Opened("Barrier4"));

            WalkTo(GameLiterals.MissionObjectName);
            Assert.IsTrue(SceneNavigator.TutorialCompleted, "the exit is reached");
            Assert.IsTrue(GameCenterController.IsUnlocked(LevelSceneScript.TutorialAchievement));
            Assert.IsFalse(LevelStats.MissionRunning);
            Assert.IsNotNull(GameObject.Find("Victory(Clone)"));
            Assert.AreEqual(Vector3.zero, GameObject.Find(GameLiterals.SecondHudObjectName).transform.localScale,
                            "the HUD labels hidden");
            Assert.AreEqual(0f, Camera.main.GetComponent<BattleCamera>().lookAhead);
            HintPopup popup = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag).GetComponent<HintPopup>();
            EngineHost.StepFrames((int)(1.6f / Frame));
            Assert.AreEqual(LevelSceneScript.SuccessHint, popup.shown[popup.shown.Count - 1].kind, "the success hint");
            Assert.AreEqual(Vector3.zero, GameObject.Find(GameLiterals.FirstHudObjectName).transform.localScale,
                            "HUD label 3, stopped just before the win, stays hidden after its ease back");
            EngineHost.StepFrames((int)(8.2f / Frame));
            Assert.AreEqual(GameLiterals.ScriptedFirstSceneName, Application.loadedLevelName, "not before 10 s");
            MissionScenes.StepUntilLoaded(GameLiterals.StoryOpeningSceneName, 20);
            Assert.IsTrue(SceneNavigator.StorySeen[0]);
            Assert.IsFalse(LevelStats.LevelInProgress);
        }

        [Test]
        public void LosingTheSquadShowsTheFailureHintOnceAndGoesBack()
        {
            Open();
            SceneNavigator.RememberScene(GameLiterals.BarracksSceneName);
            HintPopup popup = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag).GetComponent<HintPopup>();
            foreach (GameObject member in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
                Object.Destroy(member);
            EngineHost.StepFrames(2);
            Assert.IsFalse(LevelStats.MissionRunning);
            Assert.IsNotNull(GameObject.Find("Defeat(Clone)"));
            int before = popup.shown.Count;
            EngineHost.StepFrames((int)(1.4f / Frame));
            Assert.AreEqual(before, popup.shown.Count, "not before 1.5 s");
            EngineHost.StepFrames(4);
            Assert.AreEqual(before + 1, popup.shown.Count);
            Assert.AreEqual(LevelSceneScript.FailureHint, popup.shown[before].kind);
            EngineHost.StepFrames((int)(8.3f / Frame));
            Assert.AreEqual(before + 1, popup.shown.Count, "once");
            Assert.AreEqual(1, GameObject.FindObjectsOfType(typeof(LevelSceneScript)).Length, "not before 10 s");
            MissionScenes.StepUntilLoaded(GameLiterals.BarracksSceneName, 60);
            Assert.IsFalse(SceneNavigator.StorySeen[0]);
        }

        [Test]
        public void TheTypewriterShowsTwoCharactersAStepAndColourTagsWhole()
        {
            Open();
            EngineHost.StepFrames(40);
            var table = new[] {
                new { text = "abcde", frames = new[] { "", "ab", "abcd", "abcde" } },
                new { text = "ab[#ffffff]cd", frames = new[] { "", "ab[#ffffff]", "ab[#ffffff]cd" } },
                new { text = "a", frames = new[] { "", "a" } },
            };
            foreach (var row in table)
            {
                level.TypeText(row.text);
                List<string> seen = new List<string>();
                for (int frame = 0; frame < 30 && level.Typing; frame++)
                {
                    EngineHost.StepFrames(1);
                    if (seen.Count == 0 || seen[seen.Count - 1] != level.ShownText) seen.Add(level.ShownText);
                }
                Assert.IsFalse(level.Typing, row.text);
                CollectionAssert.AreEqual(row.frames, seen, row.text);
                Assert.AreEqual(row.text, level.TextLabel.GetComponent<SpriteText>().Text);
            }
        }

        [Test]
        public void TheStepEdgesMarkersAndTheAreaCheck()
        {
            Open();
            // Step 5 with a soldier already inside marker 4's sphere and margin: straight on to 7.
            Transform marker4 = GameObject.Find("Marker4").transform;
            soldier.transform.position = marker4.position + new Vector3(5f, 0, 0);
            EngineHost.StepFrames(1);
            level.Step = 5;
            level.NextStep();
            Assert.AreEqual(7, level.Step, "within the radius and 2.5 more");
            level.Step = 15;
            level.NextStep();
            Assert.AreEqual(16, level.Step);
            level.NextStep();
            Assert.AreEqual(16, level.Step, "the last step stays");

            // A marker that was never turned on ignores what enters it; one reached twice counts once.
            level.Step = 0;
            int advances = level.advances;
            WalkTo("Marker2");
            Assert.AreEqual(advances, level.advances, "marker 2 is off");
            WalkTo("Marker1");
            WalkTo("Marker3");
            WalkTo("Marker1");
            Assert.AreEqual(advances + 1, level.advances, "marker 1 counts once");
        }

        // The squad can walk into the bonus before the support is bought; step 5 waits for that
        // pickup, so it takes the one already made instead of holding the level for good.
        [Test]
        public void ABonusTakenBeforeItsStepMovesTheLevelOnWhenTheStepBegins()
        {
            Open();
            level.Step = 3;
            WalkTo("Training Bonus");
            Assert.AreEqual(3, level.Step, "the bonus skips no step before its own");
            level.Step = 4;
            level.NextStep();  // the support bought from the menu
            Assert.AreEqual(6, level.Step, "step 5 takes the bonus picked up before it");
            Assert.IsTrue(Glows("Marker4"), "and lights the next marker");
        }

        // How many of a 9 x 9 grid of points in the square around the centre differ between the frames.
        static int Changed(string before, string after, Vector3 centre, float half)
        {
            int changed = 0;
            for (int i = 0; i < 9; i++)
                for (int j = 0; j < 9; j++)
                {
                    int x = (int)Mathf.Clamp(centre.x - half + i * half / 4, 0, Screen.width - 1);
                    int y = (int)Mathf.Clamp(centre.y - half + j * half / 4, 0, Screen.height - 1);
                    Color32 a = EngineHost.PixelOfScreen(before, x, y), b = EngineHost.PixelOfScreen(after, x, y);
                    if (System.Math.Abs(a.r - b.r) + System.Math.Abs(a.g - b.g) + System.Math.Abs(a.b - b.b) > 60)
                        changed++;
                }
            return changed;
        }

        // A marker's glow shows while the marker is lit and is gone soon after it is turned off:
        // its particles age and end instead of standing where they were when the emission stopped.
        [Test]
        public void AMarkersGlowIsGoneSoonAfterItIsTurnedOff()
        {
            Open();
            EngineHost.StepFrames(90);  // the level's fade-in is over
            string folder = System.IO.Path.Combine(
                System.IO.Path.GetTempPath(), "training-glow-" + System.Diagnostics.Process.GetCurrentProcess().Id);
            System.IO.Directory.CreateDirectory(folder);
            Camera view = Camera.main;
            Vector3 at = GameObject.Find("Marker2 Glow").transform.position + new Vector3(0, 1.5f, 0);
            Vector3 centre = view.WorldToScreenPoint(at);
            float half = Mathf.Max(6, (view.WorldToScreenPoint(at + view.transform.right * 2.5f) - centre).magnitude);
            string before = System.IO.Path.Combine(folder, "before.png"),
                   lit = System.IO.Path.Combine(folder, "lit.png"), after = System.IO.Path.Combine(folder, "after.png");
            Assert.IsTrue(EngineHost.CaptureFrame(before));
            level.NextStep();  // marker 1 reached: marker 2 lit
            EngineHost.StepFrames(30);
            Assert.IsTrue(EngineHost.CaptureFrame(lit));
            level.NextStep();  // marker 2 reached: off
            EngineHost.StepFrames(60);  // twice the longest particle's life
            Assert.IsTrue(EngineHost.CaptureFrame(after));
            int seen = Changed(before, lit, centre, half), left = Changed(before, after, centre, half);
            Assert.That(seen, Is.GreaterThan(10), "the glow is seen at " + centre);
            Assert.That(left, Is.LessThan(seen / 4), "the glow is gone two seconds later (" + seen + " seen)");
        }

        [Test]
        public void ZAScriptWithoutItsScenePartsLogsEachOnceAndStillAdvances()
        {
            Open();
            GameObject bare = new GameObject("Bare Script");
            LevelSceneScript script = bare.AddComponent<LevelSceneScript>();
            EngineHost.ClearLog();
            for (int i = 0; i < 16; i++) script.NextStep();
            Assert.AreEqual(16, script.Step);
            Assert.AreEqual(
                1, MissionScenes.CountInLog(string.Format(GameLiterals.TutorialPartMissingWarning, "Marker4")));
            Assert.AreEqual(
                1, MissionScenes.CountInLog(string.Format(GameLiterals.TutorialPartMissingWarning, "Barrier1")));
            Assert.IsTrue(script.ExitOpen, "the exit opens without its marker");
            Object.Destroy(bare);
        }
    }
}
