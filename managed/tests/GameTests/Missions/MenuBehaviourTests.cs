// The small behaviours of the in-mission menus on the generated mission template: the currency
// panel's label sets (grouped and capped values, written only on a change, nothing during the
// practice run's tutorial), the button highlight's pulse, the screen anchor, the message panel
// between waves and the fallen soldiers' marker field.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class MenuBehaviourTests
    {
        [SetUp]
        public void OpenMission()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the mission template is the bundle's");
            MissionScenes.SettlePendingLoads();
            SceneNavigator.TutorialActive = false;
            PlayerMoney.Money = 0;
            CampaignProgress.Points = 0;
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex));
            EngineHost.StepFrames(2);
        }

        [TearDown]
        public void Reset()
        {
            SceneNavigator.TutorialActive = false;
            PlayerMoney.Money = 0;
            CampaignProgress.Points = 0;
        }

        static SpriteText Label(int set, string name)
        {
            return GameObject.Find("Label Set " + set)
                .transform.Find(GameLiterals.CurrencyGroupName)
                .Find(name)
                .GetComponent<SpriteText>();
        }

        static void AssertShown(string money, string points, string because)
        {
            for (int set = 1; set <= 2; set++)
            {
                Assert.AreEqual(money, Label(set, GameLiterals.MoneyLabelName).Text, because + ": money in set " + set);
                Assert.AreEqual(points, Label(set, GameLiterals.PointsLabelName).Text,
                                because + ": points in set " + set);
            }
        }

        [Test]
        public void TheCurrencyPanelShowsCappedGroupedValuesAndWritesOnlyChanges()
        {
            AssertShown("0", "0", "the start");
            var table = new[] {
                new { money = 123456789, points = 150, shownMoney = "99,999,999", shownPoints = "99" },
                new { money = -5, points = -1, shownMoney = "0", shownPoints = "0" },
                new { money = 1234567, points = 42, shownMoney = "1,234,567", shownPoints = "42" },
                new { money = 999, points = 99, shownMoney = "999", shownPoints = "99" },
            };
            foreach (var row in table)
            {
                PlayerMoney.Money = row.money;
                CampaignProgress.Points = row.points;
                EngineHost.StepFrames(1);
                AssertShown(row.shownMoney, row.shownPoints, row.money + " and " + row.points);
            }

            // An unchanged value is not written again, also above the cap.
            PlayerMoney.Money = 123456789;
            EngineHost.StepFrames(1);
            Label(1, GameLiterals.MoneyLabelName).SetText("x");
            Label(1, GameLiterals.PointsLabelName).SetText("y");
            EngineHost.StepFrames(3);
            Assert.AreEqual("x", Label(1, GameLiterals.MoneyLabelName).Text, "money unchanged");
            Assert.AreEqual("y", Label(1, GameLiterals.PointsLabelName).Text, "points unchanged");

            SceneNavigator.TutorialActive = true;
            PlayerMoney.Money = 5;
            CampaignProgress.Points = 5;
            EngineHost.StepFrames(2);
            Assert.AreEqual("x", Label(1, GameLiterals.MoneyLabelName).Text, "nothing during the tutorial");
            Assert.AreEqual("99,999,999", Label(2, GameLiterals.MoneyLabelName).Text);
            SceneNavigator.TutorialActive = false;
            EngineHost.StepFrames(1);
            AssertShown("5", "5", "after the tutorial");
        }

        [Test]
        public void TheHighlightShowsOneWaveInFourAndHidesWhileTheButtonIsTouched()
        {
            GameObject holder = new GameObject("Pulsing Button");
            UIPushButton button = holder.AddComponent<UIPushButton>();
            GameObject glow = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            glow.name = GameLiterals.PulseHighlightChildName;
            glow.transform.parent = holder.transform;
            holder.AddComponent<ButtonHighlightPulse>();
            LevelStats.LevelInProgress = true;
            PauseController.Pause();  // a menu over the running level
            EngineHost.StepFrames(1);
            // Sixteen waves of 2 pi / 3 s each: the highlight rises in four of them.
            int rises = 0;
            bool shown = false;
            for (int frame = 0; frame < (int)(16 * 2 * (float)System.Math.PI / 3f * 30f); frame++)
            {
                EngineHost.StepFrames(1);
                float alpha = glow.renderer.material.color.a;
                if (alpha > 0.05f && !shown) rises++;
                shown = alpha > 0.05f;
            }
            Assert.That(rises, Is.InRange(4, 5), "one wave in four");
            button.SetButtonState(UIPushButton.ButtonState.Pressed);
            for (int frame = 0; frame < 60; frame++)
            {
                EngineHost.StepFrames(1);
                Assert.AreEqual(0f, glow.renderer.material.color.a, "hidden while touched");
            }
            PauseController.Resume();
            LevelStats.LevelInProgress = false;
            Object.Destroy(holder);
        }

        [Test]
        public void TheScreenAnchorPutsItsPointNearTheTopRightCorner()
        {
            GameObject holder = new GameObject("Anchored");
            ScreenAnchoring placement = holder.AddComponent<ScreenAnchoring>();
            holder.AddComponent<ScreenAnchor>();
            EngineHost.StepFrames(1);
            Assert.AreEqual(0.915f * Screen.width, placement.screenPos.x, 1e-3f);
            Assert.AreEqual(0.9f * Screen.height, placement.screenPos.y, 1e-3f);
            Object.Destroy(holder);
        }

        [Test]
        public void TheMessageBetweenWavesPausesShowsTheCountersAndGivesTheGameBack()
        {
            LevelSessionFlags.FirstCounter = 7;
            LevelSessionFlags.SecondCounter = 12;
            GameObject holder = new GameObject("Wave Message");
            InGameMessageSpawner message = holder.AddComponent<InGameMessageSpawner>();
            var texts = new List<SpriteText>();
            foreach (string name in new[] { "First", "Second", "Wave" })
            {
                GameObject label = Object.Instantiate(GameObject.Find("Label Set 1")
                                                          .transform.Find(GameLiterals.CurrencyGroupName)
                                                          .Find(GameLiterals.MoneyLabelName)
                                                          .gameObject) as GameObject;
                label.name = name;
                texts.Add(label.GetComponent<SpriteText>());
            }
            message.firstText = texts[0].gameObject;
            message.secondText = texts[1].gameObject;
            message.waveText = texts[2].gameObject;
            message.prefabA = new GameObject("Message Spawn A");
            EngineHost.StepFrames(1);
            Assert.IsTrue(PauseController.IsPaused());
            Assert.AreEqual("7", texts[0].Text);
            Assert.AreEqual("12", texts[1].Text);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.WaveLabelKey) + " 0", texts[2].Text,
                            "no game-flow controller: wave 0");
            message.SpawnA();
            Assert.IsNotNull(GameObject.Find("Message Spawn A(Clone)"), "at the effect marker");
            message.SpawnB();  // no prefab: nothing
            message.Close();
            Assert.IsFalse(PauseController.IsPaused());
            Assert.IsTrue(
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TouchCommandInput>().touchConsumed);
            EngineHost.StepFrames(1);
            Assert.IsNull(GameObject.Find("Wave Message"));
            LevelSessionFlags.FirstCounter = LevelSessionFlags.SecondCounter = 0;
        }

        static Vector3[] Field(int fallen)
        {
            SoldierStorage.Fallen.Clear();
            for (int i = 0; i < fallen; i++) SoldierStorage.Fallen.Add(new SoldierStorage.SoldierData());
            GameObject holder = new GameObject("Marker Field");
            RandomDecorator field = holder.AddComponent<RandomDecorator>();
            field.MarkerPrefab = new GameObject("Field Marker").transform;
            field.PlaceMarkers();
            Vector3[] placed = new Vector3[holder.transform.childCount];
            for (int i = 0; i < placed.Length; i++) placed[i] = holder.transform.GetChild(i).localPosition;
            Object.Destroy(holder);
            Object.Destroy(field.MarkerPrefab.gameObject);
            return placed;
        }

        [Test]
        public void TheMarkerFieldIsTheSameOnEveryRunAndLeavesTheSharedGeneratorAlone()
        {
            Assert.AreEqual(0, Field(0).Length, "no fallen soldier, no marker");
            Vector3[] ten = Field(10);
            Assert.AreEqual(10, ten.Length);
            Assert.AreEqual(10, ten.Distinct().Count(), "one marker a cell");
            foreach (Vector3 p in ten)
            {
                Assert.That(p.x, Is.InRange(-4f, 3.6001f));
                Assert.That(p.z, Is.InRange(-4f, 3.6001f));
                Assert.AreEqual(0f, Mathf.Repeat(p.x + 4f + 0.0001f, 0.4f), 0.001f, "on the grid");
            }
            CollectionAssert.AreEqual(ten, Field(10), "the same layout again");
            CollectionAssert.AreEqual(ten, Field(11).Take(10).ToArray(),
                                      "one more fallen soldier moves none of the others");
            Assert.AreEqual(RandomDecorator.CellCount, Field(450).Length, "at most one a cell");

            Random.seed = 77;
            float first = Random.value;
            Random.seed = 77;
            Field(5);
            Assert.AreEqual(first, Random.value, "the shared generator goes on as if nothing had drawn");
            SoldierStorage.Fallen.Clear();
        }
    }
}
