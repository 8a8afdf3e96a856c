// The survival and guarded-wave levels on their generated scenes, played on the manual clock at 30
// frames a second: the wave schedules as (time, wave, spawn points) records, the distinct spawn
// points of a wave, the ends of both levels, and waves larger than the scene's points.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class WaveMissionTests
    {
        const float Frame = 1f / 30f;

        struct Sent
        {
            public float time;           // since the level's first frame
            public int count;            // units that came this frame
            public int points;           // distinct places they came at
            public Dictionary<string, int> kinds;
        }

        readonly HashSet<int> seen = new HashSet<int>();

        // The units that appeared in this frame, by prefab name.
        List<GameObject> NewUnits(string tag)
        {
            List<GameObject> fresh = new List<GameObject>();
            foreach (GameObject unit in GameObject.FindGameObjectsWithTag(tag))
                if (seen.Add(unit.GetInstanceID())) fresh.Add(unit);
            return fresh;
        }

        List<Sent> Play(string tag, float start, int frames)
        {
            List<Sent> sent = new List<Sent>();
            for (int frame = 0; frame < frames; frame++)
            {
                EngineHost.StepFrames(1);
                List<GameObject> fresh = NewUnits(tag);
                if (fresh.Count == 0) continue;
                Sent record = new Sent();
                record.time = Time.time - start;
                record.count = fresh.Count;
                record.kinds = new Dictionary<string, int>();
                HashSet<Vector3> places = new HashSet<Vector3>();
                foreach (GameObject unit in fresh)
                {
                    places.Add(unit.transform.position);
                    string kind = unit.name.Replace("(Clone)", "");
                    int have;
                    record.kinds.TryGetValue(kind, out have);
                    record.kinds[kind] = have + 1;
                }
                record.points = places.Count;
                sent.Add(record);
            }
            return sent;
        }

        float OpenLevel(string scene)
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the levels are the bundle's");
            MissionScenes.SettlePendingLoads();
            seen.Clear();
            Assert.IsTrue(EngineHost.LoadLevel(scene), scene);
            return Time.time;  // its Start and first Update come with the next frame
        }

        [Test]
        public void DistinctPicksCoverThePointsAndGoRoundAgainWhenAWaveIsLarger()
        {
            var table = new[] {
                new { total = 10, count = 12, distinct = 10 },
                new { total = 11, count = 11, distinct = 11 },
                new { total = 10, count = 3, distinct = 3 },
                new { total = 1, count = 1, distinct = 1 },
            };
            EngineHost.Seed(7);
            foreach (var row in table)
            {
                int draws;
                int[] picks = WavePicks.Choose(row.total, row.count, out draws);
                Assert.AreEqual(row.total, picks.Length);
                var first = new HashSet<int>();
                for (int i = 0; i < row.distinct; i++)
                {
                    Assert.IsTrue(picks[i] >= 0 && picks[i] < row.count);
                    Assert.IsTrue(first.Add(picks[i]), "pick " + i + " of " + row.total + " over " + row.count);
                }
                for (int i = row.distinct; i < row.total; i++)
                    Assert.AreEqual(picks[i - row.distinct], picks[i], "the second round repeats the first");
                Assert.GreaterOrEqual(draws, row.distinct);
            }
            Assert.IsNull(WavePicks.Choose(4, 0), "no points, no wave");
            Assert.IsNull(WavePicks.Choose(0, 5));
        }

        [Test]
        public void TheWaveTablesHoldTheirTotals()
        {
            var survival = new GameObject("Table Survival").AddComponent<SurvivalMission>();
            survival.Waves = new SurvivalMission.SurvivalEnemyWave[SurvivalMission.WaveCount];
            survival.BuildWaves();
            int[] totals = { 4, 5, 4, 5, 6, 6, 8, 3, 3, 5, 5, 6, 2, 4, 7, 5, 5, 6, 7, 10 };
            for (int i = 0; i < totals.Length; i++)
                Assert.AreEqual(totals[i], survival.Waves[i].Total(), "survival wave " + (i + 1));
            Assert.AreEqual(5, survival.Waves[0].Delay);
            var chickens = new GameObject("Table Chickens").AddComponent<AngryChickens>();
            chickens.Waves = new AngryChickens.AngryChickenWave[AngryChickens.WaveCount];
            chickens.BuildWaves();
            int[] rows = { 3, 4, 6, 7, 7, 7, 8, 9, 9, 9 };
            for (int i = 0; i < rows.Length; i++) Assert.AreEqual(rows[i], chickens.Waves[i].TotalCount(), "row " + i);
            for (int i = 10; i < 40; i++)
                Assert.AreEqual(i == 24 ? 11 : i == 23 || i == 25 ? 10 : 9, chickens.Waves[i].TotalCount(), "row " + i);
            foreach (AngryChickens.AngryChickenWave wave in chickens.Waves) Assert.AreEqual(10, wave.Delay);
            Object.DestroyImmediate(survival.gameObject);
            Object.DestroyImmediate(chickens.gameObject);
        }

        [Test]
        public void SurvivalSendsItsWavesOneRecordBehindFromDistinctPoints()
        {
            float start = OpenLevel(GameLiterals.SurvivalSceneName);
            List<Sent> sent = Play(GameLiterals.EnemySoldierTag, start, (int)(36f / Frame));
            // A timer that runs out is set again in the frame that sends: every cycle is its delay
            // and one frame.
            float[] times = { Frame, 2 * Frame, 5f + 3 * Frame, 20f + 4 * Frame, 35f + 5 * Frame };
            int[] totals = { 4, 5, 4, 5, 6 };
            Assert.AreEqual(times.Length, sent.Count, "waves in the first 36 s");
            for (int i = 0; i < times.Length; i++)
            {
                Assert.AreEqual(times[i], sent[i].time, 1.5f * Frame, "wave " + (i + 1));
                Assert.AreEqual(totals[i], sent[i].count, "wave " + (i + 1));
                Assert.AreEqual(totals[i], sent[i].points, "distinct points of wave " + (i + 1));
            }
            Assert.AreEqual(3, sent[1].kinds["Survival Enemy 1"]);
            Assert.AreEqual(1, sent[1].kinds["Survival Enemy 3"]);
            Assert.AreEqual(1, sent[1].kinds["Survival Enemy 4"]);
        }

        [Test]
        public void SurvivalWaveTwentyRepeatsOverTenPointsAndWaveThirteenUsesTwo()
        {
            OpenLevel(GameLiterals.SurvivalSceneName);
            EngineHost.StepFrames(3);
            SurvivalMission mission = (SurvivalMission)Object.FindObjectOfType(typeof(SurvivalMission));
            Assert.AreEqual(12, mission.SpawnPoints.Length);
            NewUnits(GameLiterals.EnemySoldierTag);
            foreach (int wave in new[] { 13, 7, 20, 20, 20 })
            {
                mission.CurrentWave = wave - 1;
                mission.WaveTimer = 0f;
                List<Sent> sent = Play(GameLiterals.EnemySoldierTag, 0f, 1);
                Assert.AreEqual(1, sent.Count, "wave " + wave);
                int total = mission.Waves[wave - 1].Total();
                Assert.AreEqual(total, sent[0].points, "distinct points of wave " + wave);
                Assert.AreEqual(wave == 20 ? 19 : wave, mission.CurrentWave, "the last record stays");
                if (wave == 7)
                {
                    Assert.AreEqual(2, sent[0].kinds["Survival Enemy 1"]);
                    Assert.AreEqual(2, sent[0].kinds["Survival Enemy 2"]);
                    Assert.AreEqual(4, sent[0].kinds["Survival Enemy 3"]);
                }
                if (wave == 20)
                    foreach (KeyValuePair<string, int> kind in sent[0].kinds) Assert.AreEqual(2, kind.Value, kind.Key);
            }
            Assert.AreEqual(15f, mission.WaveTimer, 0.001f, "wave 20 again 15 s later");
        }

        [Test]
        public void SurvivalWithFewOrNoPointsSendsOverThePointsItHasAndLogsOnce()
        {
            OpenLevel(GameLiterals.SurvivalSceneName);
            EngineHost.StepFrames(3);
            SurvivalMission mission = (SurvivalMission)Object.FindObjectOfType(typeof(SurvivalMission));
            NewUnits(GameLiterals.EnemySoldierTag);
            EngineHost.ClearLog();
            mission.SpawnPoints = new[] { mission.SpawnPoints[0], mission.SpawnPoints[1], mission.SpawnPoints[2] };
            for (int round = 0; round < 2; round++)
            {
                mission.CurrentWave = 19;
                mission.WaveTimer = 0f;
                List<Sent> sent = Play(GameLiterals.EnemySoldierTag, 0f, 1);
                Assert.AreEqual(10, sent[0].count, "the whole wave comes");
                Assert.AreEqual(3, sent[0].points);
            }
            Assert.AreEqual(1, MissionScenes.CountInLog(string.Format(GameLiterals.FewWaveSpawnPointsWarning, 3, 10)));
            mission.SpawnPoints = new EffectAtPosition[0];
            mission.WaveTimer = 0f;
            Assert.AreEqual(0, Play(GameLiterals.EnemySoldierTag, 0f, 2).Count, "no points, no wave");
            Assert.AreEqual(19, mission.CurrentWave);
        }

        [Test]
        public void ZSurvivalEndsAtTheFirstCheckAfterTheSquadIsGone()
        {
            float start = OpenLevel(GameLiterals.SurvivalSceneName);
            EngineHost.StepFrames((int)(2.0f / Frame));
            Assert.AreEqual(GameLiterals.SurvivalSceneName, Application.loadedLevelName, "the squad stands");
            foreach (GameObject soldier in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
                Object.Destroy(soldier);
            float gone = Time.time;
            int frames = 0;
            while (Application.loadedLevelName == GameLiterals.SurvivalSceneName && frames < 60)
            {
                EngineHost.StepFrames(1);
                frames++;
            }
            Assert.AreEqual(GameLiterals.ResultsSceneName, Application.loadedLevelName);
            Assert.LessOrEqual(Time.time - gone, 1.0f + 3 * Frame, "at the next check");
            Assert.Greater(gone - start, 0.5f);
        }

        [Test]
        public void ZZGuardedWavesComeEveryTenSecondsFromTwoSecondsOn()
        {
            float start = OpenLevel(GameLiterals.GuardedWavesSceneName);
            List<Sent> sent = Play(GameLiterals.EnemySoldierTag, start, (int)(23f / Frame));
            Assert.AreEqual(3, sent.Count, "waves in the first 23 s");
            float[] times = { 2f + Frame, 12f + 2 * Frame, 22f + 3 * Frame };
            int[] totals = { 3, 4, 6 };
            for (int i = 0; i < 3; i++)
            {
                Assert.AreEqual(times[i], sent[i].time, 1.5f * Frame, "row " + i);
                Assert.AreEqual(totals[i], sent[i].points, "distinct points of row " + i);
            }
            Assert.AreEqual(5, sent[2].kinds["Creature 1"]);
            Assert.AreEqual(1, sent[2].kinds["Creature 2"]);

            AngryChickens mission = (AngryChickens)Object.FindObjectOfType(typeof(AngryChickens));
            Assert.AreEqual(11, mission.SpawnPoints.Length);
            mission.WaveIndex = 24;
            mission.WaveTimer = 0f;
            sent = Play(GameLiterals.EnemySoldierTag, 0f, 1);
            Assert.AreEqual(11, sent[0].points, "row 24 takes every point once");
            for (int round = 0; round < 2; round++)
            {
                mission.WaveIndex = 39;
                mission.WaveTimer = 0f;
                sent = Play(GameLiterals.EnemySoldierTag, 0f, 1);
                Assert.AreEqual(9, sent[0].count, "row 39 again");
                Assert.AreEqual(39, mission.WaveIndex);
            }

            mission.KeepLevelOnLoss = true;
            Object.Destroy(mission.Guarded);
            mission.WaveTimer = 0f;
            Assert.AreEqual(0, Play(GameLiterals.EnemySoldierTag, 0f, 3).Count, "no wave once it is lost");
            Assert.AreEqual(GameLiterals.GuardedWavesSceneName, Application.loadedLevelName, "the level is kept");
            mission.KeepLevelOnLoss = false;
            EngineHost.StepFrames(2);
            Assert.AreEqual(GameLiterals.GuardedLostSceneName, Application.loadedLevelName, "asked in the next frame");
        }
    }
}
