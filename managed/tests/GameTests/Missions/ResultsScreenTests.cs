// The results screen on the generated Results scene: a table of outcomes, each a game state set
// before the scene's first frame, asserting what the start settled (money, best mission,
// campaign position, roster lists, both save files read back) and where continuing leads; then
// the presentation on the manual clock. Only the bundle run has the scene.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using ItemType = PlayerPurchasedStuff.ItemType;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class ResultsScreenTests
    {
        const int StartMoney = 100000;

        public class Row
        {
            public string name;
            public int level = 5;
            public int mission = 1;
            public int best;
            public bool won = true;
            public bool replay;
            public bool[] storySeen = { true, false, false };
            // Expected:
            public int paid;
            public int bestAfter;
            public int levelAfter;
            public int stepAfter;
            public int highestAfter;
            public string next;

            public override string ToString()
            {
                return name;
            }
        }

        static int R(int kind)
        {
            return GameSettings.GetReward(kind);
        }

        static readonly Row[] Rows = {
            new Row { name = "won first time, mission 3", mission = 3, best = 0, paid = R(27) + R(28) + R(29),
                      bestAfter = 3, levelAfter = 6, stepAfter = 6, highestAfter = 6,
                      next = GameLiterals.BarracksSceneName },
            new Row { name = "won mission 1 after 2", mission = 1, best = 2, paid = 0, bestAfter = 2, levelAfter = 6,
                      stepAfter = 6, highestAfter = 6, next = GameLiterals.BarracksSceneName },
            new Row { name = "won mission 2 after 1", mission = 2, best = 1, paid = R(28), bestAfter = 2,
                      levelAfter = 6, stepAfter = 6, highestAfter = 6, next = GameLiterals.BarracksSceneName },
            new Row { name = "failed", mission = 2, best = 1, won = false, paid = 0, bestAfter = 1, levelAfter = 5,
                      stepAfter = 5, highestAfter = 5, next = GameLiterals.BarracksSceneName },
            new Row { name = "won level 30", level = 30, mission = 1, paid = R(27), bestAfter = 1, levelAfter = 1,
                      stepAfter = 1, highestAfter = 31, next = GameLiterals.EndingSceneName },
            new Row { name = "won level 10", level = 10, mission = 1, paid = R(27), bestAfter = 1, levelAfter = 11,
                      stepAfter = 11, highestAfter = 11, next = GameLiterals.StoryMiddleSceneName },
            new Row { name = "won level 10, its story seen", level = 10, mission = 1,
                      storySeen = new[] { true, true, false }, paid = R(27), bestAfter = 1, levelAfter = 11,
                      stepAfter = 11, highestAfter = 11, next = GameLiterals.BarracksSceneName },
            new Row { name = "won level 20", level = 20, mission = 1, paid = R(27), bestAfter = 1, levelAfter = 21,
                      stepAfter = 21, highestAfter = 21, next = GameLiterals.StoryLateSceneName },
            new Row { name = "replay won", replay = true, mission = 1, paid = R(27), bestAfter = 1, levelAfter = 5,
                      stepAfter = 5, highestAfter = 5, next = GameLiterals.LevelListSceneName },
            new Row { name = "replay failed", replay = true, won = false, mission = 1, paid = 0, bestAfter = 0,
                      levelAfter = 5, stepAfter = 5, highestAfter = 5, next = GameLiterals.BarracksSceneName },
        };

        static SoldierStorage.SoldierData Soldier(int id, float experience, bool dead, int look)
        {
            SoldierStorage.SoldierData s = new SoldierStorage.SoldierData();
            s.id = id;
            s.name = "Soldier " + id;
            s.experience = experience;
            s.dead = dead;
            s.look = look;
            SoldierStorage.ApplyRankValues(ref s);
            return s;
        }

        // Soldier 1 comes back promoted (rookie to private), soldier 2 falls, soldier 3 comes back
        // with his rank.
        static void SetUpGame(Row row)
        {
            PlayerPurchasedStuff.Init();
            PlayerPurchasedStuff.ClearMissionItems();
            PlayerMoney.Money = StartMoney;
            SceneNavigator.CurrentLevel = row.level;
            SceneNavigator.CampaignStep = row.level;
            SceneNavigator.HighestLevel = row.level;
            SceneNavigator.ReplayMode = row.replay;
            SceneNavigator.ClearBestMissions();
            SceneNavigator.RecordBestMission(row.level - 1, row.best);
            for (int i = 0; i < 3; i++) SceneNavigator.StorySeen[i] = row.storySeen[i];
            LevelStats.Reset();
            LevelStats.BonusAwarded = row.won;
            LevelStats.SelectedMission = row.mission;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            SoldierStorage.Roster =
                new[] { Soldier(1, 0, false, 1), Soldier(2, 0, true, 2), Soldier(3, 6500, false, 3) };
            LevelStats.RecordStartRanks();
            SoldierStorage.Roster[0].experience = 2500;  // the mission's experience
            File.Delete(CloudSaveManager.ProgressPath());
            File.Delete(CloudSaveManager.RosterPath());
        }

        ResultsScreen screen;

        void Open(Action beforeFirstFrame = null)
        {
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.ResultsSceneName));
            screen = GameObject.Find("Results Screen").GetComponent<ResultsScreen>();
            if (beforeFirstFrame != null) beforeFirstFrame();
            EngineHost.StepFrames(1);
        }

        [TearDown]
        public void ResetGame()
        {
            SceneNavigator.ReplayMode = false;
            SceneNavigator.CurrentLevel = 1;
            SceneNavigator.CampaignStep = 1;
            SceneNavigator.HighestLevel = 1;
            SceneNavigator.ClearBestMissions();
            SoldierStorage.Roster = null;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            LevelStats.Reset();
            PlayerPurchasedStuff.ClearMissionItems();
            DeviceAlerts.scriptedAnswer = null;
            DeviceAlerts.Shown.Clear();
            // Later fixtures start from a device without a save.
            File.Delete(CloudSaveManager.ProgressPath());
            File.Delete(CloudSaveManager.RosterPath());
        }

        [Test, TestCaseSource("Rows")]
        public void TheOutcomeIsSettledAndSavedAtTheStart(Row row)
        {
            if (!EngineHost.hasBundle) return;
            SetUpGame(row);
            Open();
            Assert.AreEqual(StartMoney + row.paid, PlayerMoney.Money, "money");
            Assert.AreEqual(row.bestAfter, SceneNavigator.GetBestMission(row.level - 1), "best mission");
            Assert.AreEqual(row.levelAfter, SceneNavigator.CurrentLevel, "level");
            Assert.AreEqual(row.stepAfter, SceneNavigator.CampaignStep, "campaign step");
            Assert.AreEqual(row.highestAfter, SceneNavigator.HighestLevel, "highest level");
            CollectionAssert.AreEqual(new[] { GameLiterals.MenuSceneName }, SceneNavigator.SceneHistory.ToArray());
            Assert.AreEqual(0, SoldierStorage.Roster.Length, "the roster is handed back");
            if (row.replay)
            {
                Assert.AreEqual(0, SoldierStorage.Reserve.Count + SoldierStorage.Fallen.Count,
                                "a replay's squad is dropped");
            }
            else
            {
                CollectionAssert.AreEqual(new[] { 3, 1 }, SoldierStorage.Reserve.Select(s => s.id).ToArray(),
                                          "last first");
                CollectionAssert.AreEqual(new[] { 2 }, SoldierStorage.Fallen.Select(s => s.id).ToArray());
                Assert.AreEqual(PrivateData.Health, SoldierStorage.Reserve[1].health,
                                "the promoted soldier's new rank values");
            }
            string subtitle = LocalizedText.Get(row.won ? GameLiterals.ResultsWonKey : GameLiterals.ResultsFailedKey);
            Assert.AreEqual(subtitle, screen.subtitleText);
            Assert.AreEqual(
                row.level + GameLiterals.ResultsTitleSeparator +
                    LocalizedText.Get(GameLiterals.LevelKeyPrefix + row.level + GameLiterals.LevelNameKeySuffix),
                screen.titleText);

            // Both files, read back, hold the settled state.
            Assert.IsTrue(File.Exists(CloudSaveManager.ProgressPath()) && File.Exists(CloudSaveManager.RosterPath()),
                          "both saved");
            int money = PlayerMoney.Money;
            SceneNavigator.CurrentLevel = 99;
            SoldierStorage.Reserve.Clear();
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.IsTrue(CloudSaveManager.LoadRoster());
            Assert.AreEqual(row.levelAfter, SceneNavigator.CurrentLevel, "saved level");
            Assert.AreEqual(money, PlayerMoney.Money, "saved money");
            Assert.AreEqual(row.replay ? 0 : 2, SoldierStorage.Reserve.Count, "saved reserve");

            // A few seconds of the presentation pay nothing more.
            EngineHost.StepFrames(150);
            Assert.AreEqual(money, PlayerMoney.Money, "no double pay");

            screen.OnContinue();
            MissionScenes.StepUntilLoaded(row.next, 3000);  // the background load takes its own time
            if (row.name == "won level 30")
                Assert.IsFalse(SceneNavigator.StorySeen[0], "the story flags are reset for the next campaign");
            if (row.next == GameLiterals.StoryMiddleSceneName) Assert.IsTrue(SceneNavigator.StorySeen[1]);
            if (row.next == GameLiterals.StoryLateSceneName) Assert.IsTrue(SceneNavigator.StorySeen[2]);
            if (row.replay) Assert.AreEqual(!row.won, SceneNavigator.ReplayMode, "a won replay ends the replay");
        }

        [Test]
        public void AFailedMissionShowsItsSubtitleRedAndMovesTheRowsToTheFixedLayer()
        {
            if (!EngineHost.hasBundle) return;
            SetUpGame(Rows[3]);
            Open();
            Transform root = GameObject.Find("Results Root").transform;
            Assert.AreEqual(Color.red,
                            root.FindChildNamed(GameLiterals.ResultsSubtitleName).GetComponent<SpriteText>().Color);
            Transform rows = root.FindChildNamed(GameLiterals.ResultsRowGroupName);
            Assert.AreEqual(2, rows.childCount);
            for (int i = 0; i < rows.childCount; i++)
                Assert.AreEqual(LayerMask.NameToLayer(GameLiterals.FixedRowsLayer), rows.GetChild(i).gameObject.layer);
            EngineHost.StepFrames(90);
            Assert.IsTrue(screen.iconStartTimes.All(t => t == 0), "no icon pops in");
            // As many lit as the level list shows for the level: the one mission completed before.
            Transform icons = root.FindChildNamed(GameLiterals.MissionIconGroupName);
            bool[] lit = Enumerable.Range(0, 3)
                             .Select(i => icons.FindChildNamed(GameLiterals.MissionIconPrefix + i).renderer.enabled)
                             .ToArray();
            CollectionAssert.AreEqual(new[] { true, false, false }, lit, "the lit mission icons");
        }

        // Winning a mission not above the best pays no icon, yet the bonus row shows the win bonus.
        [Test]
        public void TheSummaryRowsShowTheEarningsAndTheWinBonus()
        {
            if (!EngineHost.hasBundle) return;
            SetUpGame(Rows[1]);
            Open();
            Transform panel = GameObject.Find("Results Root").transform.FindChildNamed(GameLiterals.SummaryPanelName);
            Func<int, string> row = i => panel.FindChildNamed(GameLiterals.SummaryRowPrefix + i)
                                             .FindChildNamed(GameLiterals.RowValueChildName)
                                             .GetComponent<SpriteText>()
                                             .Text;
            Assert.AreEqual("0", row(0));
            Assert.AreEqual(GameUtility.GroupThousands(R(14).ToString()), row(1));
            Assert.AreEqual(GameLiterals.SummaryRow2Text, row(2));
            Assert.AreEqual(GameUtility.GroupThousands(R(14).ToString()), row(3));
            Assert.AreEqual(0, screen.iconRewardTotal);
        }

        // Mission 3 won first: the icons pop in 0.5, 1.65 and 2.8 s after the load and end at the
        // full bounce scale; the reward counts up to the icons' total; the promoted soldier's
        // badge changes 0.5 s after the squad delay (1.15 + 3 × 0.9), the rank-up sound 0.25 s
        // later, and the fanfare plays once, 0.5 s before the promotions.
        [Test]
        public void ThePresentationRunsOnTheClock()
        {
            if (!EngineHost.hasBundle) return;
            SetUpGame(Rows[0]);
            Open();
            float loaded = Time.time - Time.timeSinceLevelLoad;
            Assert.AreEqual(2.7f, screen.iconDelayTotal, 1e-5f);
            float[] popped = new float[3];
            float fanfare = 0, badge = 0, rankUp = 0;
            for (int frame = 0; frame < 200; frame++)
            {
                EngineHost.StepFrames(1);
                float now = Time.time - loaded;
                for (int i = 0; i < 3; i++)
                    if (popped[i] == 0 && screen.iconStartTimes[i] > 0) popped[i] = now;
                if (fanfare == 0 && screen.fanfaresPlayed > 0) fanfare = now;
                if (badge == 0 && screen.badgeChanges > 0) badge = now;
                if (rankUp == 0 && screen.rankUpSoundsPlayed > 0) rankUp = now;
            }
            const float Frame = 1 / 30f + 0.001f;
            Assert.AreEqual(0.5f, popped[0], Frame);
            Assert.AreEqual(1.65f, popped[1], Frame);
            Assert.AreEqual(2.8f, popped[2], Frame);
            Transform icons =
                GameObject.Find("Results Root").transform.FindChildNamed(GameLiterals.MissionIconGroupName);
            for (int i = 0; i < 3; i++)
            {
                Transform icon = icons.FindChildNamed(GameLiterals.MissionIconPrefix + i);
                Assert.AreEqual(new Vector3(7, 0.9375f * 7, 7), icon.localScale);
                // At the end of its bounce an icon is as large on the screen as the panel's rows
                // are tall, not a speck.
                Assert.IsTrue(icon.renderer.enabled, "icon " + i + " lit");
                float width = icon.GetComponent<MeshFilter>().sharedMesh.bounds.size.x * icon.lossyScale.x;
                Assert.That(width, Is.GreaterThan(30f), "icon " + i + " width");
            }
            float d = 1.15f + 2.7f;
            Assert.AreEqual(d - 0.5f, fanfare, 2 * Frame);
            Assert.AreEqual(d + 0.5f, badge, 2 * Frame);
            Assert.AreEqual(d + 0.75f, rankUp, 3 * Frame);
            Assert.AreEqual(1, screen.fanfaresPlayed);
            Assert.AreEqual(1, screen.badgeChanges, "only the promoted soldier's badge changes");
            Assert.AreEqual(3, screen.iconSoundsPlayed);
            Assert.AreEqual(screen.iconRewardTotal, screen.countedAmount, "counted up to the reward");
            Assert.AreEqual(GameUtility.GroupThousands(screen.iconRewardTotal.ToString()), screen.rewardCountText.Text);
        }

        // Two soldiers back, one fallen, two specialists of one type: the line-up is five slots
        // wide and places four figures; the fallen marker stands 4 higher.
        [Test]
        public void TheLineUpPlacesOneFigurePerSoldierAndSpecialistType()
        {
            if (!EngineHost.hasBundle) return;
            SetUpGame(Rows[1]);
            PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 2;
            Open();
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(ItemType.SpecialUnitA), "the mission items are cleared");
            float[] x = { 30 * (0 - 2f), 30 * (1 - 2f), 30 * (2 - 2f), 30 * (3 - 2f) };
            GameObject[] figures =
                Object.FindObjectsOfType(typeof(Transform))
                    .Cast<Transform>()
                    .Where(t => t.name.EndsWith("(Clone)") && (t.name.Contains("Figure") || t.name.Contains("Fallen")))
                    .Select(t => t.gameObject)
                    .OrderBy(o => o.transform.position.x)
                    .ToArray();
            CollectionAssert.AreEqual(new[] { "Soldier Figure(Clone)", "Fallen Marker(Clone)", "Soldier Figure(Clone)",
                                              "Specialist Figure 1(Clone)" },
                                      figures.Select(o => o.name).ToArray());
            for (int i = 0; i < 4; i++)
            {
                Assert.AreEqual(x[i], figures[i].transform.position.x, 1e-4f);
                // The fallen marker is moved 4 up its own (turned) axis.
                Assert.AreEqual(i == 1 ? -72f : -76f, figures[i].transform.position.y, 0.05f);
                Assert.AreEqual(new Vector3(7, 7, 7), figures[i].transform.localScale);
            }
            Material skin = figures[0].transform.Find(GameLiterals.BodyChildPath).renderer.materials[1];
            StringAssert.Contains(GameLiterals.SkinMarker, skin.name);
            Assert.AreEqual("Skin1", skin.mainTexture.name, "soldier 1's look");
            string[] names =
                Object.FindObjectsOfType(typeof(SpriteText))
                    .Cast<SpriteText>()
                    .Where(t => t.transform.parent != null && t.transform.parent.name == "Rank Badge(Clone)")
                    .Select(t => t.Text)
                    .OrderBy(t => t)
                    .ToArray();
            CollectionAssert.AreEqual(new[] { "Soldier 1", "Soldier 2", "Soldier 3" }, names);
        }

        // A scene without the soldier figure and start ranks taken before the squad was complete:
        // the outcome is still settled and saved, the missing figures are left out with one line.
        [Test]
        public void AMissingFigureOrStartRankCostsNothingOfTheResult()
        {
            if (!EngineHost.hasBundle) return;
            SetUpGame(Rows[0]);
            LevelStats.StartRanks = new SoldierRank[1];
            EngineHost.ClearLog();
            Open(() => screen.soldierFigurePrefab = null);
            Assert.AreEqual(6, SceneNavigator.CurrentLevel);
            Assert.IsTrue(File.Exists(CloudSaveManager.ProgressPath()) && File.Exists(CloudSaveManager.RosterPath()));
            Assert.AreEqual(1, MissionScenes.CountInLog("lacks a figure prefab"));
            EngineHost.StepFrames(150);
            Assert.AreEqual(1, screen.badgeChanges,
                            "the soldiers without a start rank show their current one, which stays");
            Assert.AreEqual(0, screen.fanfaresPlayed, "no figure to cheer");
        }

        [Test]
        public void ShareAsksFirstAndPostsOnlyOnConfirm()
        {
            if (!EngineHost.hasBundle) return;
            SetUpGame(Rows[5]);
            Open();
            DeviceAlerts.Shown.Clear();
            screen.OnShareTwitter();
            Assert.AreEqual(1, DeviceAlerts.Shown.Count);
            Assert.AreEqual(GameLiterals.ShareAlertTitle, DeviceAlerts.Shown[0].title);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.TwitterPromptKey), DeviceAlerts.Shown[0].message);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.ShareConfirmKey), DeviceAlerts.Shown[0].secondButton);
            Assert.IsFalse(screen.shareToFacebook);
            Assert.AreEqual(10, ResultsScreen.GetSharedLevelNumber(), "the level just completed");

            // The scripted answer comes back through the manager on the next frame: cancel posts
            // nothing, confirm the status post or the graph post with its five texts.
            bool twitter = SocialSharing.twitterLoggedIn, facebook = SocialSharing.facebookLoggedIn;
            SocialSharing.twitterLoggedIn = SocialSharing.facebookLoggedIn = true;
            try
            {
                _korvaPluginsReset();
                DeviceAlerts.scriptedAnswer = LocalizedText.Get(GameLiterals.ShareCancelKey);
                screen.OnShareTwitter();
                screen.OnShareFacebook();
                EngineHost.StepFrames(2);
                CollectionAssert.IsEmpty(
                    Journal().Where(c => c.StartsWith("_twitter") || c.StartsWith("_facebook")).ToArray());

                DeviceAlerts.scriptedAnswer = LocalizedText.Get(GameLiterals.ShareConfirmKey);
                screen.OnShareTwitter();
                EngineHost.StepFrames(2);
                string status = string.Format(LocalizedText.Get(GameLiterals.ShareStatusKey), 10);
                CollectionAssert.AreEqual(new[] { "_twitterPostStatusUpdate(" + status + ")" },
                                          Journal().Where(c => c.StartsWith("_twitter")).ToArray());
                screen.OnShareFacebook();
                EngineHost.StepFrames(2);
                string graph = Journal().Single(c => c.StartsWith("_facebookGraphRequest"));
                foreach (string text in new[] { string.Format(LocalizedText.Get(GameLiterals.ShareGraphMessageKey), 10),
                                                GameLiterals.ShareGraphLink,
                                                LocalizedText.Get(GameLiterals.ShareGraphNameKey),
                                                GameLiterals.ShareGraphCaption,
                                                LocalizedText.Get(GameLiterals.ShareGraphDescriptionKey) })
                    StringAssert.Contains("\"" + text + "\"", graph);
            }
            finally
            {
                SocialSharing.twitterLoggedIn = twitter;
                SocialSharing.facebookLoggedIn = facebook;
            }
        }

        // The earnings above the kept base go to the leaderboard as one 64-bit value, and only
        // while the service says the player is signed in.
        [Test]
        public void TheScoreReachesTheLeaderboardOnlyWhenSignedIn()
        {
            if (!EngineHost.hasBundle) return;
            try
            {
                foreach (bool signedIn in new[] { false, true })
                {
                    SetUpGame(Rows[1]);
                    PlayerMoney.LifetimeMoney = 5000000123L;
                    PlayerMoney.KeptMoney = 100;
                    Assert.AreEqual(1, _korvaGameCenterConfigure("{\"available\": true, \"authenticated\": " +
                                                                 (signedIn ? "true" : "false") + "}"));
                    _korvaPluginsReset();
                    Open();
                    string[] reports = Journal().Where(c => c.StartsWith("_gameCenterReportScore")).ToArray();
                    if (signedIn)
                        CollectionAssert.AreEqual(
                            new[] { "_gameCenterReportScore(5000000023, " + GameLiterals.EarningsLeaderboardId + ")" },
                            reports);
                    else
                        CollectionAssert.IsEmpty(reports, "signed out");
                }
            }
            finally
            {
                _korvaGameCenterReset();
                PlayerMoney.LifetimeMoney = 0;
                PlayerMoney.KeptMoney = 0;
            }
        }

        [DllImport("__Internal")] static extern int _korvaGameCenterConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaGameCenterReset();
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);
        [DllImport("__Internal")] static extern int _korvaPluginsJournalArgumentCount(int index);
        [DllImport("__Internal")] static extern string _korvaPluginsJournalArgument(int index, int argument);

        static string[] Journal()
        {
            string[] calls = new string[_korvaPluginsJournalCount()];
            for (int i = 0; i < calls.Length; ++i)
            {
                string[] arguments = new string[_korvaPluginsJournalArgumentCount(i)];
                for (int j = 0; j < arguments.Length; ++j) arguments[j] = _korvaPluginsJournalArgument(i, j);
                calls[i] = _korvaPluginsJournalName(i) + "(" + string.Join(", ", arguments) + ")";
            }
            return calls;
        }

        [Test]
        public void TheSharedLevelNumber()
        {
            int[][] cases = { new[] { 0, 7, 7, 6 }, new[] { 1, 7, 7, 7 }, new[] { 0, 1, 1, 30 }, new[] { 1, 1, 1, 1 } };
            foreach (int[] c in cases)
            {
                SceneNavigator.ReplayMode = c[0] == 1;
                SceneNavigator.CurrentLevel = c[1];
                SceneNavigator.CampaignStep = c[2];
                Assert.AreEqual(c[3], ResultsScreen.GetSharedLevelNumber(),
                                string.Join(",", c.Select(v => v.ToString()).ToArray()));
            }
        }

        [Test]
        public void TheRewardKindsOfEachMissionOverTheBest()
        {
            int[][][] table = {
                new[] { new[] { 1, 0 }, new[] { 27 } },     new[] { new[] { 1, 1 }, new int[0] },
                new[] { new[] { 2, 0 }, new[] { 27, 28 } }, new[] { new[] { 2, 1 }, new[] { 28 } },
                new[] { new[] { 2, 2 }, new int[0] },       new[] { new[] { 3, 0 }, new[] { 27, 28, 29 } },
                new[] { new[] { 3, 1 }, new[] { 28, 29 } }, new[] { new[] { 3, 2 }, new[] { 29 } },
                new[] { new[] { 3, 3 }, new int[0] },
            };
            foreach (int[][] row in table)
                CollectionAssert.AreEqual(row[1], ResultsScreen.RewardKinds(row[0][0], row[0][1]),
                                          row[0][0] + " over " + row[0][1]);
            Assert.AreEqual(5000000000L - 7, ResultsScreen.ScoreOf(5000000000L, 7), "the score in 64 bits");
        }

        // The bounce ease against python's single-precision evaluation of the same formula.
        [Test]
        public void TheBounceEaseIsSinglePrecision()
        {
            float[] samples = { 0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.7f, 0.75f };
            string script =
                "import struct\nf=lambda x: struct.unpack('<f', struct.pack('<f', x))[0]\n" +
                "def e(t):\n  x=f(t/f(0.75))\n" + "  if x<f(1/f(2.75)): return f(f(7.5625)*f(x*x))\n" +
                "  if x<f(2/f(2.75)):\n    x=f(x-f(1.5/f(2.75))); return f(f(f(7.5625)*f(x*x))+0.75)\n" +
                "  if x<f(2.5/f(2.75)):\n    x=f(x-f(2.25/f(2.75))); return f(f(f(7.5625)*f(x*x))+0.9375)\n" +
                "  x=f(x-f(2.625/f(2.75))); return f(f(f(7.5625)*f(x*x))+0.984375)\n" + "for t in [" +
                string.Join(
                    ",",
                    samples.Select(s => s.ToString("R", System.Globalization.CultureInfo.InvariantCulture)).ToArray()) +
                "]:\n" + "  print(struct.pack('<f', e(f(t)))[::-1].hex())\n";
            ProcessStartInfo start =
                new ProcessStartInfo("/usr/bin/python3", "-c \"" + script.Replace("\"", "\\\"") + "\"");
            start.UseShellExecute = false;
            start.RedirectStandardOutput = true;
            string[] expected;
            using (Process process = Process.Start(start))
            {
                expected =
                    process.StandardOutput.ReadToEnd().Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
                process.WaitForExit();
                Assert.AreEqual(0, process.ExitCode);
            }
            for (int i = 0; i < samples.Length; i++)
            {
                float v = ResultsScreen.BounceEase(samples[i], 0, 1, 0.75f);
                Assert.AreEqual(expected[i], BitConverter.ToInt32(BitConverter.GetBytes(v), 0).ToString("x8"),
                                "t = " + samples[i]);
            }
            Assert.AreEqual(1f, ResultsScreen.BounceEase(0.75f, 0, 1, 0.75f), "exactly 1 at the end");
        }
    }
}
