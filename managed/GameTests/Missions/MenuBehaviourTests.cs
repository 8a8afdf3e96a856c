// The small behaviours of the in-mission menus on the generated mission template: the currency
// panel's label sets (grouped and capped values, written only on a change, nothing during the
// practice run's tutorial).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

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
            return GameObject.Find("Label Set " + set).transform.Find(GameLiterals.CurrencyGroupName).Find(name).GetComponent<SpriteText>();
        }

        static void AssertShown(string money, string points, string because)
        {
            for (int set = 1; set <= 2; set++)
            {
                Assert.AreEqual(money, Label(set, GameLiterals.MoneyLabelName).Text, because + ": money in set " + set);
                Assert.AreEqual(points, Label(set, GameLiterals.PointsLabelName).Text, because + ": points in set " + set);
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
    }
}
