// Moving between the generated scenes in the tests, and reading the engine's log.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    public static class MissionScenes
    {
        public const string StatsHud = "StatsHud";
        public const string StatsNoHud = "StatsNoHud";
        public const string Widgets = "Widgets";

        // The scene loaded, with its Start calls run.
        public static void Open(string scene)
        {
            Assert.IsTrue(EngineHost.LoadLevel(scene), scene);
            EngineHost.StepFrames(1);
        }

        // A background load runs on the loading thread in real time, which a busy machine
        // stretches: the frame budget holds at least as long as the wall-clock one.
        public const double LoadWaitSeconds = 120;

        public static void StepUntilLoaded(string scene, int frames = 300)
        {
            var waited = System.Diagnostics.Stopwatch.StartNew();
            for (int frame = 0; Application.loadedLevelName != scene; frame++)
            {
                if (frame >= frames && waited.Elapsed.TotalSeconds >= LoadWaitSeconds)
                    break;
                EngineHost.StepFrames(1);
            }
            Assert.AreEqual(scene, Application.loadedLevelName);
        }

        // Lets a background load an earlier test started finish before tests that time frames run:
        // landing in the middle of them it would stall their timers.
        public static void SettlePendingLoads()
        {
            var waited = System.Diagnostics.Stopwatch.StartNew();
            while (Application.isLoadingLevel && waited.Elapsed.TotalSeconds < LoadWaitSeconds)
                EngineHost.StepFrames(1);
            Assert.IsFalse(Application.isLoadingLevel, "a background load is still running");
        }

        // Pop-ups and the briefing pause the game; a battle's tests run on game time.
        public static void StepRunning(int frames)
        {
            for (int i = 0; i < frames; i++)
            {
                PauseController.Resume();
                EngineHost.StepFrames(1);
            }
        }

        // The first mission started directly (no roster: the default squad), its first frame run;
        // its squad deployer, which goes once it has deployed the squad.
        public static SquadDeployer StartTheFirstMission()
        {
            SettlePendingLoads();
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex));
            EngineHost.StepFrames(1);
            return GameObject.Find("Squad Deployer").GetComponent<SquadDeployer>();
        }

        // The running mission's game time until its squad has deployed, and one frame more.
        public static void WaitForTheSquad()
        {
            for (int i = 0; i < 30 * 12 && !LevelStats.SquadDeployed; i++) StepRunning(1);
            Assert.IsTrue(LevelStats.SquadDeployed, "the squad is deployed");
            StepRunning(1);
        }

        // The first mission of the campaign, running, with two living squad members and the prices, its
        // first frames run and the game not paused.
        public static void OpenRunningMission(int frames)
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the mission template is the bundle's");
            SettlePendingLoads();
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            LevelStats.Reset();
            ItemPriceList.Build();
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex));
            LevelStats.MissionRunning = true;
            EngineHost.StepFrames(frames);
            for (int i = 0; i < 2; i++)
            {
                GameObject member = new GameObject("Squad Member " + i);
                member.tag = GameLiterals.SquadTag;
                member.AddComponent<UnitBase>();
            }
        }

        // Steps until the condition holds; the frames it took.
        public static int FramesUntil(System.Func<bool> condition, int limit)
        {
            for (int frame = 0; frame <= limit; frame++)
            {
                if (condition()) return frame;
                EngineHost.StepFrames(1);
            }
            Assert.Fail("not within " + limit + " frames");
            return -1;
        }

        // A tap at a button's centre as its own camera shows it.
        public static void TapButton(string name)
        {
            GameObject button = GameObject.Find(name);
            Assert.IsNotNull(button, name);
            Camera view = button.GetComponent<UIPushButton>().viewCamera;
            Vector3 at = view.WorldToScreenPoint(button.collider.bounds.center);
            Assert.IsTrue(at.x > 0 && at.x < Screen.width && at.y > 0 && at.y < Screen.height, name + " on screen");
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(at.x, at.y));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(at.x, at.y));
            EngineHost.StepFrames(1);
        }

        public static int CountInLog(string text)
        {
            string log = EngineHost.ReadLog();
            int count = 0;
            for (int at = log.IndexOf(text); at >= 0; at = log.IndexOf(text, at + text.Length))
                count++;
            return count;
        }
    }
}
