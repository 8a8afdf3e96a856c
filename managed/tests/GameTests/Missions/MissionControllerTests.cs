// The mission controller played on the scenario scene on the manual clock (frames of 1/30 s):
// each scenario places its squad, hostages and waves, runs until the results scene has loaded,
// and checks when every step came (seconds after the mission's first frame) and what the mission
// reported. Only the bundle run has the scenes.
using System;
using Object = KorvaEngine.Object;
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class MissionControllerTests
    {
        const string Scenario = "MissionScenario";
        const float Slack = 0.08f;  // the check timer's frame steps, and one frame to see a step

        MissionController mission;
        HintPopup popup;
        float startTime;

        [TearDown]
        public void ResetState()
        {
            LevelStats.Reset();
            SceneNavigator.ReplayMode = false;
            SceneNavigator.AttemptCount = 0;
        }

        // The scenario scene, before its first frame: the mission and the popup it talks to.
        void Load(params ObjectiveType[] objectives)
        {
            Assert.IsTrue(EngineHost.LoadLevel(Scenario));
            mission = GameObject.Find(GameLiterals.MissionObjectName).GetComponent<MissionController>();
            popup = GameObject.Find("Controller").GetComponent<HintPopup>();
            mission.Objectives = objectives;
            LevelStats.Reset();
            AnalyticsRecorder.Clear();
        }

        GameObject Place(string name, string tag, Vector3 at, float health = 20)
        {
            GameObject o = new GameObject(name);
            o.tag = tag;
            o.transform.position = at;
            o.AddComponent<UnitHealth>().Current = health;
            return o;
        }

        // The mission's first frame: its Start, with the mission already running.
        void Begin()
        {
            LevelStats.MissionRunning = true;
            EngineHost.StepFrames(1);
            startTime = Time.time;
        }

        float Now
        {
            get { return Time.time - startTime; }
        }

        // Steps until the condition holds, at most for the given seconds; the time it came.
        float Until(Func<bool> condition, float limit, string what)
        {
            while (!condition())
            {
                Assert.Less(Now, limit, what + " never came");
                EngineHost.StepFrames(1);
            }
            return Now;
        }

        // The next scene comes through the loading thread, whose pace is the machine's, not the
        // stepped game clock: a busy machine may need many more frames than the transition's time.
        const float LoadMargin = 60f;

        float UntilLoaded(float limit, string what)
        {
            return Until(ResultsLoaded, limit + LoadMargin, what);
        }

        bool Shown(int kind)
        {
            return popup != null && popup.shown.Any(m => m.kind == kind);
        }

        bool ResultsLoaded()
        {
            return Application.loadedLevelName == GameLiterals.ResultsSceneName;
        }

        // The time of the k-th check: the timer restarts from the interval at each check and drops
        // what was left of the frame, so on frames of 1/30 s each check after the first comes 31
        // frames after the one before (the first frame also counts the timer down).
        static float CheckAt(int k)
        {
            return (31 * k - 1) / 30f;
        }

        static void At(float expected, float actual, string what)
        {
            Assert.AreEqual(expected, actual, Slack, what);
        }

        string[][] Events()
        {
            return AnalyticsRecorder.events
                .Select(e => new[] { e.name }.Concat(e.parameters.SelectMany(p => new[] { p.Key, p.Value })).ToArray())
                .ToArray();
        }

        [Test]
        public void AMissionWithoutObjectivesIsWonFourSecondsAfterItsFirstCheck()
        {
            if (!EngineHost.hasBundle) return;
            Load();
            GameObject soldier = Place("Soldier", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            // An emplacement in a nest, its gun within reach of the soldier.
            GameObject nest = Place("Nest", GameLiterals.FirstStructureTag, new Vector3(120, 0, -100), 100);
            GameObject mount = new GameObject("Nest Mount");
            mount.tag = GameLiterals.FirstEmplacementTag;
            mount.transform.parent = nest.transform;
            GameObject gunObject = new GameObject("Nest Gun");
            gunObject.tag = GameLiterals.FirstWeaponTag;
            gunObject.transform.parent = mount.transform;
            TurretBase gun = gunObject.AddComponent<TurretBase>();
            Begin();
            Camera.main.GetComponent<CameraZoomControl>().zoom = 38.8f;  // within the pinch range it is held to
            float decided = Until(() => soldier.GetComponent<UnitHealth>().Maximum == MissionController.ProtectedHealth,
                                  2, "the check");
            At(1.0f, decided, "the first check decides");
            Assert.IsTrue(mission.Ended);
            Assert.IsTrue(LevelStats.MissionRunning, "the battle goes on until the freeze");
            float frozen = Until(() => !LevelStats.MissionRunning, 6, "the freeze");
            At(5.0f, frozen, "the victory freeze");
            Assert.IsNotNull(GameObject.Find("Victory(Clone)"));
            Assert.IsFalse(gun.IsReady(), "the freeze stops the emplacement's gun");
            gun.SelectTarget();
            Assert.IsFalse(gun.hasTarget, "a stopped gun takes no target");
            Assert.AreEqual(Vector3.zero, GameObject.Find(GameLiterals.FirstHudObjectName).transform.localScale);
            Assert.AreEqual(0f, Camera.main.GetComponent<BattleCamera>().lookAhead);
            CameraZoomControl zoom = Camera.main.GetComponent<CameraZoomControl>();
            Assert.IsTrue(zoom.autoZoom && zoom.holdZoom);
            Assert.AreEqual(12.8f, zoom.zoomSpeed, 1e-4f, "20 x (38.8 / 48.5)^2");
            At(6.5f, Until(() => Shown(MissionController.VictoryMessage), 7, "the victory message"),
               "the victory message");
            float finished = Until(() => !LevelStats.LevelInProgress, 8, "the finish");
            At(7.0f, finished, "FinishMission, the finish delay after the freeze");
            GameObject cover = GameObject.Find("Transition Screen(Clone)");
            Assert.IsNotNull(cover, "the transition screen");
            Assert.AreEqual(0f, cover.transform.position.z);
            Assert.IsTrue(LevelStats.BonusAwarded);
            string[][] events = Events();
            Assert.AreEqual(GameLiterals.WonEvent, events[0][0]);
            UntilLoaded(9, "the results scene");
        }

        [Test]
        public void ReachingTheOpenedZoneWinsTheExtractionMission()
        {
            if (!EngineHost.hasBundle) return;
            Load(ObjectiveType.ReachExtraction);
            mission.EndWithoutExtraction = false;
            GameObject first = Place("Soldier 1", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            GameObject second = Place("Soldier 2", GameLiterals.SquadTag, new Vector3(120, 0, -100));
            Begin();
            At(1.0f, Until(() => mission.ExtractionActive, 2, "the zone"), "the zone opens at the first check");
            HintPopup.ShownMessage opened = popup.shown.Single(m => m.kind == MissionController.ExtractionMessage);
            Assert.IsTrue(opened.timed);
            Assert.AreEqual(MissionController.ExtractionMessageIndex, opened.number);
            Vector3 marker = mission.ExtractionMarker.position;
            Assert.AreEqual(0f, Vector3.Distance(new Vector3(300, 0.5f, -300), marker), 1e-3f,
                            "on the ground below the cover, raised");
            EngineHost.StepFrames(45);
            Assert.IsFalse(mission.Ended, "the squad is far from the zone");
            // The squad's centre inside the radius (12), though one member stands outside it.
            first.transform.position = new Vector3(300, 0, -300);
            second.transform.position = new Vector3(318, 0, -300);
            float won = Until(() => mission.Ended, 4, "the victory");
            At(CheckAt(3), won, "the check after the move");
            Assert.IsFalse(LevelStats.MissionRunning, "frozen at once");
            Assert.AreEqual((int)ObjectiveType.ReachExtraction,
                            popup.shown.Last(m => m.kind == MissionController.ObjectiveDoneMessage).number);
            At(CheckAt(3) + 2, Until(() => !LevelStats.LevelInProgress, 6, "the finish"), "the finish");
            UntilLoaded(7, "the results scene");
        }

        [Test]
        public void LosingEveryHostageFailsTheMissionAfterTheLongerFinishDelay()
        {
            if (!EngineHost.hasBundle) return;
            Load(ObjectiveType.KillAllEnemies, ObjectiveType.RescueHostages);
            Place("Soldier", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            var hostages = new List<ScriptedUnitVariant>();
            for (int i = 0; i < 2; i++)
                hostages.Add(Place("Hostage " + i, GameLiterals.HostageTag, new Vector3(50 + 10 * i, 0, -300))
                                 .AddComponent<ScriptedUnitVariant>());
            Begin();
            foreach (ScriptedUnitVariant hostage in hostages)
                hostage.dead = true;
            At(1.0f, Until(() => Shown(MissionController.RescueFailedMessage), 2, "the failure"), "the failure");
            Assert.IsTrue(mission.Ended);
            Assert.IsFalse(mission.IsObjectiveDone(ObjectiveType.RescueHostages));
            At(2.5f, Until(() => Shown(MissionController.DefeatMessage), 3, "the defeat message"),
               "the defeat message");
            At(1.0f + 1.35f * 2, Until(() => !LevelStats.LevelInProgress, 4, "the finish"), "1.35 x the finish delay");
            string[][] events = Events();
            Assert.IsFalse(events.Any(e => e[0] == GameLiterals.WonEvent));
            Assert.IsTrue(events.Any(e => e[0] == GameLiterals.LostEvent));
            UntilLoaded(5, "the results scene");
        }

        [Test]
        public void ARescueWithoutHostagesFailsAtTheFirstCheck()
        {
            if (!EngineHost.hasBundle) return;
            Load(ObjectiveType.RescueHostagesB);
            Place("Soldier", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            Begin();
            At(1.0f, Until(() => mission.Ended, 2, "the failure"), "no hostage counts as all gone");
            Assert.IsTrue(Shown(MissionController.SecondRescueFailedMessage));
            Assert.IsTrue(LevelStats.MissionRunning, "a failed rescue does not freeze the battle");
        }

        static bool MessageUp()
        {
            return GameObject.FindWithTag(GameLiterals.InGameMessageTag) != null;
        }

        // The message before the given wave: the game stands still under it, it names the wave and
        // no wave comes while it is up; then it is closed as its button closes it.
        void CloseMessage(int wave, Func<int> spawned)
        {
            GameObject message = GameObject.FindWithTag(GameLiterals.InGameMessageTag);
            EngineHost.StepFrames(1);
            Assert.IsTrue(PauseController.IsPaused(), "the message stops the game");
            Assert.AreEqual(LocalizedText.Get(GameLiterals.WaveLabelKey) + GameLiterals.WaveLabelSeparator + wave,
                            message.transform.Find("Message Wave").GetComponent<SpriteText>().Text);
            int before = spawned();
            EngineHost.StepFrames(40);
            Assert.AreEqual(before, spawned(), "no wave under the message");
            message.GetComponent<InGameMessageSpawner>().Close();
            Assert.IsFalse(PauseController.IsPaused());
        }

        [Test]
        public void TheThirdWaveOfThreeSpawnersUsesTheSecondDelay()
        {
            if (!EngineHost.hasBundle) return;
            Load(ObjectiveType.SurviveWaves);
            mission.WaveDelays = new[] { 2.5f, 4.5f };
            mission.WaveSpawners =
                new[] { GameObject.Find("Wave1"), GameObject.Find("Wave2"), GameObject.Find("Wave3") };
            Place("Soldier", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            Begin();
            Func<int> spawned = () => GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag).Length;
            At(1.0f, Until(() => spawned() == 1, 2, "wave 1"), "wave 1 at the first check");
            Assert.AreEqual(260f, GameObject.FindWithTag(GameLiterals.EnemySoldierTag).transform.position.x);
            // Between two waves the message stops the game and names the wave to come; the wave
            // comes at the first check after it closes.
            At(CheckAt(4), Until(MessageUp, 5, "the message before wave 2"),
               "the message, the first check 2.5 s after wave 1");
            CloseMessage(2, spawned);
            At(CheckAt(5), Until(() => spawned() == 2, 6, "wave 2"), "wave 2, the check after the message");
            At(CheckAt(10), Until(MessageUp, 11, "the message before wave 3"),
               "the message, the first check 4.5 s after wave 2");
            CloseMessage(3, spawned);
            At(CheckAt(11), Until(() => spawned() == 3, 12, "wave 3"), "wave 3, the check after the message");
            Assert.AreEqual(4.5f, mission.WaveTimer, Slack, "the last delay again");
            Assert.AreEqual(3, mission.WaveIndex);
            Assert.IsFalse(mission.IsObjectiveDone(ObjectiveType.SurviveWaves));
            // The spawned wave enemies have no unit: nothing left to fight.
            At(CheckAt(12), Until(() => mission.IsObjectiveDone(ObjectiveType.SurviveWaves), 13, "the last check"),
               "done");
            Assert.AreEqual((int)ObjectiveType.SurviveWaves,
                            popup.shown.Last(m => m.kind == MissionController.ObjectiveDoneMessage).number);
        }

        [Test]
        public void ALostSquadIsADefeatWithTheCellWhereItFell()
        {
            if (!EngineHost.hasBundle) return;
            Load(ObjectiveType.KillAllEnemies, ObjectiveType.RescueHostages);
            GameObject soldier = Place("Soldier", GameLiterals.SquadTag, new Vector3(150, 0, -50));
            Place("Enemy", GameLiterals.EnemySoldierTag, new Vector3(200, 0, -200)).AddComponent<UnitBase>();
            GameObject hostage = Place("Hostage", GameLiterals.HostageTag, new Vector3(50, 0, -300));
            hostage.AddComponent<ScriptedUnitVariant>();
            Begin();
            Until(() => mission.LastSquadPosition != Vector3.zero, 2, "the first check");
            Assert.IsFalse(mission.Ended);
            Object.Destroy(soldier);
            Object.Destroy(hostage);
            // The same check also finds the hostages gone: one end, one finish.
            At(CheckAt(2), Until(() => mission.Ended, 3, "the defeat"), "the next check");
            Assert.IsFalse(LevelStats.MissionRunning);
            Assert.IsNotNull(GameObject.Find("Defeat(Clone)"));
            Assert.AreEqual("b" + GameLiterals.MapCellSeparator + "1", mission.WipeCells);
            At(CheckAt(2) + 1.5f, Until(() => Shown(MissionController.DefeatMessage), 4, "the defeat message"),
               "the defeat message");
            Assert.IsFalse(Shown(MissionController.RescueFailedMessage), "no check runs after the end");
            At(CheckAt(2) + GameSettings.EndOfLevelDelay, Until(() => !LevelStats.LevelInProgress, 11, "the finish"),
               "the finish");
            string[][] events = Events();
            string levelEvent = GameLiterals.LevelLabelPrefix + "12" + GameLiterals.LevelEventSuffix;
            CollectionAssert.AreEqual(new[] { levelEvent, GameLiterals.MapCellsKey, mission.WipeCells }, events[0]);
            Assert.AreEqual(1, events.Count(e => e[0] == GameLiterals.LostEvent), "one end report");
            UntilLoaded(12, "the results scene");
        }

        [Test]
        public void AnalyticsStartHalfASecondInAndTheEndReportGoesOutOnce()
        {
            if (!EngineHost.hasBundle) return;
            Load();
            Place("Soldier", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            SceneNavigator.AttemptCount = 2;
            Begin();
            At(0.5f, Until(() => mission.AnalyticsStarted, 1, "the statistics"), "the statistics");
            CollectionAssert.AreEqual(new[] { GameLiterals.AttemptsKey, GameLiterals.SoldiersLostKey,
                                              GameLiterals.MapCellsKey, GameLiterals.FirstAmountKey,
                                              GameLiterals.SecondAmountKey, GameLiterals.AmountTotalKey,
                                              GameLiterals.MenuOpenStatKey },
                                      mission.Stats.Keys.ToArray());
            Assert.AreEqual(3, SceneNavigator.AttemptCount);
            Assert.AreEqual(3, mission.Stats[GameLiterals.AttemptsKey]);
            for (int i = 0; i < 4; i++)
                mission.ReportSoldierLost(GameLiterals.KillMessage2);
            mission.AddSpending(GameLiterals.FirstAmountKey, 7500);
            mission.AddSpending(GameLiterals.SecondAmountKey, 7501);
            mission.AddStat(GameLiterals.AmountTotalKey, 250000 - 15001);
            mission.AddStat("no such statistic", 5);
            mission.ReportLevelEvent("bridge");
            Assert.AreEqual(4, AnalyticsRecorder.events.Count(e => e.name == GameLiterals.SoldierLostEvent));
            AnalyticsRecorder.Clear();
            mission.StartTime = Time.time - 60f;
            float duration = Time.time - mission.StartTime;
            mission.ReportAbandoned();
            string level = GameLiterals.LevelLabelPrefix + "12";
            string levelEvent = level + GameLiterals.LevelEventSuffix;
            var expected = new[] {
                new[] { GameLiterals.QuitEvent, GameLiterals.QuitLevelKey, level },
                new[] { levelEvent, GameLiterals.OutcomeKey, GameLiterals.LostLabel },
                new[] { levelEvent, GameLiterals.PlayTimeKey, GameFlowController.MinuteLabel(duration) },
                new[] { levelEvent, GameLiterals.LossesKey, GameLiterals.ManyItemsLabel },
                new[] { level + GameLiterals.AmountsEventSuffix, GameLiterals.FirstAmountKey,
                        GameLiterals.AmountBandPrefix + "1", GameLiterals.SecondAmountKey,
                        GameLiterals.AmountBandPrefix + "2", GameLiterals.AmountTotalKey,
                        GameLiterals.AmountBandPrefix + "9" },
            };
            CollectionAssert.AreEqual(expected, Events());
            Assert.AreEqual(60f, duration, "the duration in single precision");
            Assert.AreEqual(GameLiterals.MinuteLabel1, GameFlowController.MinuteLabel(duration));
            // Leaving during the finish: the report has gone already.
            mission.FinishMission(false);
            mission.ReportAbandoned();
            CollectionAssert.AreEqual(expected, Events());
            UntilLoaded(3, "the results scene");
        }

        [Test]
        public void AWinReportsItsAttemptAndLossesAndReplaysCountNoAttempt()
        {
            if (!EngineHost.hasBundle) return;
            var rows = new[] {
                new { replay = false, before = 2, losses = 3, label = GameLiterals.ThirdAttemptLabel, after = 0 },
                new { replay = true, before = 2, losses = 0, label = GameLiterals.LaterAttemptLabel, after = 2 },
            };
            foreach (var row in rows)
            {
                Load();
                SceneNavigator.ReplayMode = row.replay;
                SceneNavigator.AttemptCount = row.before;
                Begin();
                Until(() => mission.AnalyticsStarted, 1, "the statistics");
                for (int i = 0; i < row.losses; i++)
                    mission.ReportSoldierLost(GameLiterals.KillMessage3);
                AnalyticsRecorder.Clear();
                mission.FinishMission(true);
                string[][] events = Events();
                string level = GameLiterals.LevelLabelPrefix + "12";
                CollectionAssert.AreEqual(new[] { GameLiterals.WonEvent, row.label, level }, events[0],
                                          "replay " + row.replay);
                CollectionAssert.AreEqual(
                    new[] { level + GameLiterals.LevelEventSuffix, GameLiterals.OutcomeKey, GameLiterals.WonLabel },
                    events[1]);
                CollectionAssert.AreEqual(
                    new[] { level + GameLiterals.LevelEventSuffix, GameLiterals.LossesKey, row.losses.ToString() },
                    events[3]);
                Assert.AreEqual(5, events.Length, "no failed event");
                Assert.AreEqual(row.after, SceneNavigator.AttemptCount, "replay " + row.replay);
                UntilLoaded(3, "the results scene");
            }
        }

        [Test]
        public void WithoutALevelDescriptorOnlyTheSoldierLossIsSent()
        {
            if (!EngineHost.hasBundle) return;
            Load();
            Object.Destroy(GameObject.Find("Level"));
            Place("Soldier", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            Begin();
            Until(() => mission.AnalyticsStarted, 1, "the statistics");
            Assert.IsNull(mission.Stats);
            mission.AddSpending(GameLiterals.FirstAmountKey, 10);
            mission.ReportLevelEvent("bridge");
            mission.ReportSoldierLost(GameLiterals.KillMessage4);
            mission.ReportAbandoned();
            CollectionAssert.AreEqual(new[] { new[] { GameLiterals.SoldierLostEvent, GameLiterals.SoldierLabelKey,
                                                      GameLiterals.KillMessage4 } },
                                      Events());
        }

        [Test]
        public void AchievementsFollowTheBuildIndexOfTheMission()
        {
            if (!EngineHost.hasBundle) return;
            var rows = new[] {
                new { level = 10, won = true, achievement = 17 },
                new { level = 20, won = true, achievement = 18 },
                new { level = 30, won = true, achievement = 19 },
                new { level = 1, won = false, achievement = 6 },
                new { level = 1, won = true, achievement = -1 },
                new { level = 2, won = false, achievement = -1 },
            };
            foreach (var row in rows)
            {
                for (int i = 0; i < GameCenterController.achievementStates.Length; i++)
                    GameCenterController.achievementStates[i] = GameCenterController.AchievementState.Locked;
                Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex + row.level - 1));
                Assert.AreEqual(row.level + 1, Application.loadedLevel, "campaign level + 1");
                MissionController controller =
                    GameObject.Find(GameLiterals.MissionObjectName).GetComponent<MissionController>();
                if (row.won) controller.UnlockVictoryAchievements();
                else controller.UnlockDefeatAchievements();
                for (int i = 0; i < GameCenterController.achievementStates.Length; i++)
                    Assert.AreEqual(i == row.achievement, GameCenterController.IsUnlocked(i),
                                    "level " + row.level + ", achievement " + i);
            }
        }

        [Test]
        public void ChecksWaitForTheRunningMissionAndTheirInterval()
        {
            if (!EngineHost.hasBundle) return;
            Load();
            Place("Soldier", GameLiterals.SquadTag, new Vector3(100, 0, -100));
            EngineHost.StepFrames(1);
            startTime = Time.time;
            EngineHost.StepFrames(60);
            Assert.IsFalse(mission.Ended, "no check before the mission runs");
            LevelStats.MissionRunning = true;
            At(3.0f, Until(() => mission.Ended, 4, "the check"), "one interval after the start");
        }
    }
}
