// The generated roster list, new-game and share scenes: the list's rows from the saved roster,
// the developer unlock (off in shipped content), the new games from level 1, 11 and 21 read back
// from the save files, and the share screen's presses in the stand-in journal and its screenshot
// file checked by ImageMagick.
using System.IO;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;
using ItemType = PlayerPurchasedStuff.ItemType;

namespace GameTests.ImmediateScreens
{
    [TestFixture]
    public class SaveScreensTests
    {
        [SetUp]
        public void Fresh()
        {
            ScreenClicks.FreshState();
            ScreenClicks.ResetJournal();
            SceneNavigator.RememberScene(GameLiterals.MenuSceneName);
        }

        static RosterListScreen OpenRosterList()
        {
            ScreenClicks.Open(GameLiterals.RosterAndShareSceneName);
            RosterListScreen screen = Object.FindObjectOfType(typeof(RosterListScreen)) as RosterListScreen;
            Assert.IsNotNull(screen);
            Assert.IsNotNull(screen.List);
            return screen;
        }

        static string TextOf(IUIListObject item, string child)
        {
            return ((Component)item).transform.Find(child).GetComponent<SpriteText>().Text;
        }

        static Transform Marker(IUIListObject item)
        {
            return ((Component)item).transform.Find(GameLiterals.RosterRowStatusChild);
        }

        [Test]
        public void AnEmptyRosterShowsOneRowWithTheEmptyText()
        {
            RosterListScreen screen = OpenRosterList();
            Assert.IsFalse(screen.DeveloperUnlock, "shipped content has no unlock button");
            Assert.AreEqual(1, screen.List.Count);
            IUIListObject row = screen.List.GetItem(0);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.RosterEmptyKey),
                            TextOf(row, GameLiterals.RosterRowMessageChild));
            Assert.AreEqual("", TextOf(row, GameLiterals.RosterRowNameChild));
            Assert.AreEqual(Vector3.zero, Marker(row).localScale, "no status marker");
        }

        [Test]
        public void EveryRecordIsARowMostKillsFirstWithTheLivingMarked()
        {
            SoldierStorage.Reserve.Add(ScreenClicks.Soldier(1, 0, 2, false));
            SoldierStorage.Fallen.Add(ScreenClicks.Soldier(2, 0, 9, true));
            SoldierStorage.Reserve.Add(ScreenClicks.Soldier(3, 0, 5, false));
            RosterListScreen screen = OpenRosterList();
            Assert.AreEqual(3, screen.List.Count);
            string[] names = { "Soldier 2", "Soldier 3", "Soldier 1" };
            int[] kills = { 9, 5, 2 };
            for (int i = 0; i < 3; i++)
            {
                IUIListObject row = screen.List.GetItem(i);
                Assert.AreEqual((i + 1) + GameLiterals.RosterPositionSeparator + names[i],
                                TextOf(row, GameLiterals.RosterRowNameChild));
                Assert.AreEqual(kills[i] + GameLiterals.RosterKillsText +
                                    LocalizedText.Get(GameLiterals.RosterKillsSuffixKey),
                                TextOf(row, GameLiterals.RosterRowKillsChild));
                Assert.AreEqual("", TextOf(row, GameLiterals.RosterRowMessageChild));
                bool disabled =
                    Marker(row).GetComponent<UIPushButton>().ControlState == UIPushButton.ButtonState.Disabled;
                Assert.AreEqual(i != 0, disabled, names[i] + ": the living carry the status");
            }
        }

        [Test]
        public void TheDeveloperUnlockIsOnlyThereWhenSetAndUnlocksEveryLevel()
        {
            SoldierStorage.Reserve.Add(ScreenClicks.Soldier(1, 0, 2, false));
            PlayerMoney.Money = 500;
            RosterListScreen screen = OpenRosterList();
            Rect unlock = ScreenClicks.Fraction(0.1f, 0.2f, 0.15f, 0.1f);
            ScreenClicks.Click(ScreenClicks.Centre(unlock));
            Assert.AreEqual(1, SceneNavigator.HighestLevel, "no button while the setting is off");
            screen.DeveloperUnlock = true;
            ScreenClicks.Click(ScreenClicks.JustOutside(unlock));
            Assert.AreEqual(1, SceneNavigator.HighestLevel);
            ScreenClicks.Click(ScreenClicks.Centre(unlock));
            Assert.AreEqual(31, SceneNavigator.HighestLevel);
            Assert.AreEqual(0, SoldierStorage.Reserve.Count, "the roster reset");
            Assert.IsTrue(NoticeFlags.IntroShown && NoticeFlags.Type4Shown);

            SceneNavigator.HighestLevel = 1;
            SceneNavigator.BestMission[29] = 0;
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.AreEqual(31, SceneNavigator.HighestLevel, "saved");
            Assert.AreEqual(1, SceneNavigator.CurrentLevel);
            Assert.IsTrue(SceneNavigator.TutorialCompleted);
            CollectionAssert.AreEqual(Enumerable.Repeat(2, 30).ToArray(), SceneNavigator.BestMission);
        }

        struct NewGameCase
        {
            public string what;
            public Rect button;
            public int level;
            public ItemType[] items;
        }

        [Test]
        public void NewGamesStartAtTheirLevelWithTheirKitAndGoBack()
        {
            NewGameCase[] cases = {
                new NewGameCase { what = "new game", button = ScreenClicks.Fraction(0.27f, 0.45f, 0.1f, 0.1f),
                                  level = 1, items = new ItemType[0] },
                new NewGameCase { what = "level 11", button = ScreenClicks.Fraction(0.27f, 0.7f, 0.15f, 0.1f),
                                  level = 11, items = new[] { ItemType.Training1, ItemType.Training2 } },
                new NewGameCase {
                    what = "level 21", button = ScreenClicks.Fraction(0.47f, 0.7f, 0.15f, 0.1f), level = 21,
                    items = new[] { ItemType.Training1, ItemType.Training2, ItemType.Training3, ItemType.Training4 }
                },
            };
            foreach (NewGameCase c in cases)
            {
                Fresh();
                SceneNavigator.CurrentLevel = SceneNavigator.HighestLevel = 8;
                SceneNavigator.BestMission[25] = 3;
                SoldierStorage.Reserve.Add(ScreenClicks.Soldier(1, 0, 2, false));
                ScreenClicks.Open(GameLiterals.NewGameSceneName);
                DeleteSaveScreen screen = Object.FindObjectOfType(typeof(DeleteSaveScreen)) as DeleteSaveScreen;
                Assert.AreEqual(LocalizedText.Get(GameLiterals.NewGameHeadingKey), screen.Heading);
                ScreenClicks.Click(ScreenClicks.JustOutside(c.button));
                EngineHost.StepFrames(1);
                Assert.AreEqual(8, SceneNavigator.HighestLevel, c.what + ": a press beside it");
                int money = PlayerMoney.KeptMoney, points = CampaignProgress.KeptPoints;
                ScreenClicks.Click(ScreenClicks.Centre(c.button));
                Assert.AreEqual(GameLiterals.MenuSceneName, ScreenClicks.SceneAfter(GameLiterals.NewGameSceneName),
                                c.what + " goes back");

                // Both files as a later start reads them.
                SceneNavigator.CurrentLevel = SceneNavigator.HighestLevel = SceneNavigator.CampaignStep = 99;
                PlayerMoney.Money = -1;
                SoldierStorage.Reserve.Add(ScreenClicks.Soldier(5, 0, 0, false));
                Assert.IsTrue(CloudSaveManager.Load(), c.what);
                Assert.IsTrue(CloudSaveManager.LoadRoster(), c.what);
                Assert.AreEqual(c.level, SceneNavigator.CurrentLevel, c.what);
                Assert.AreEqual(c.level, SceneNavigator.HighestLevel, c.what);
                Assert.AreEqual(c.level, SceneNavigator.CampaignStep, c.what);
                for (int i = 0; i < 30; i++)
                    Assert.AreEqual(i < c.level - 1 ? 2 : 0, SceneNavigator.BestMission[i],
                                    c.what + " level " + (i + 1));
                Assert.AreEqual(c.level == 1 ? money : money + DeleteSaveScreen.StarterMoney, PlayerMoney.Get(),
                                c.what);
                Assert.AreEqual(c.level == 1 ? points : points + DeleteSaveScreen.StarterPoints,
                                CampaignProgress.GetPoints(), c.what);
                foreach (ItemType type in new[] { ItemType.Training1, ItemType.Training2, ItemType.Training3,
                                                  ItemType.Training4 })
                    Assert.AreEqual(System.Array.IndexOf(c.items, type) >= 0 ? 1 : 0,
                                    PlayerPurchasedStuff.GetCount(type), c.what + " " + type);
                Assert.AreEqual(0, SoldierStorage.Reserve.Count, c.what + ": the roster reset");
            }

            Fresh();
            SceneNavigator.HighestLevel = 8;
            ScreenClicks.Open(GameLiterals.NewGameSceneName);
            ScreenClicks.Click(ScreenClicks.Centre(ScreenClicks.Exit(0.2f)));
            Assert.AreEqual(GameLiterals.MenuSceneName, ScreenClicks.SceneAfter(GameLiterals.NewGameSceneName), "back");
            Assert.AreEqual(8, SceneNavigator.HighestLevel, "back changes nothing");
        }

        [Test]
        public void TheShareScreenReadsTheAccountsInTurnAndForwardsEachPress()
        {
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.ShareSceneName));
            ShareScreen share = Object.FindObjectOfType(typeof(ShareScreen)) as ShareScreen;
            Assert.AreEqual(GameLiterals.SharePlaceholder, share.TwitterState, "no frame update yet");
            Assert.AreEqual(GameLiterals.SharePlaceholder, share.FacebookState);
            SocialSharing.twitterStatus = "tw";
            SocialSharing.facebookStatus = "fb";
            EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.SharePlaceholder, share.TwitterState, "the first update reads Facebook");
            Assert.AreEqual("fb", share.FacebookState);
            EngineHost.StepFrames(1);
            Assert.AreEqual("tw", share.TwitterState);

            SocialSharing.facebookLoggedIn = true;
            SocialSharing.twitterLoggedIn = true;
            object[][] presses = {
                new object[] { ScreenClicks.Fraction(0.45f, 0.1f, 0.1f, 0.1f), "_twitterPostStatusUpdate" },
                new object[] { ScreenClicks.Fraction(0.6f, 0.1f, 0.1f, 0.1f), "_twitterLogout" },
                new object[] { ScreenClicks.Fraction(0.2f, 0.1f, 0.1f, 0.1f), "_twitterShowOauthLoginDialog" },
                new object[] { ScreenClicks.Fraction(0.45f, 0.8f, 0.1f, 0.1f), "_facebookPostMessage" },
                new object[] { ScreenClicks.Fraction(0.45f, 0.6f, 0.15f, 0.1f), "_facebookGraphRequest" },
                new object[] { ScreenClicks.Fraction(0.6f, 0.8f, 0.1f, 0.1f), "_facebookLogout" },
                new object[] { ScreenClicks.Fraction(0.2f, 0.8f, 0.1f, 0.1f), "_facebookLogin" },
            };
            foreach (object[] press in presses)
            {
                Rect button = (Rect)press[0];
                string call = (string)press[1];
                ScreenClicks.ResetJournal();
                ScreenClicks.Click(ScreenClicks.JustOutside(button));
                CollectionAssert.DoesNotContain(ScreenClicks.Journal(), call, call + ": a press beside it");
                ScreenClicks.Click(ScreenClicks.Centre(button));
                CollectionAssert.Contains(ScreenClicks.Journal(), call);
            }

            string shot = Path.Combine(Application.persistentDataPath, GameLiterals.ShareScreenshotFile);
            if (File.Exists(shot)) File.Delete(shot);
            ScreenClicks.ResetJournal();
            ScreenClicks.Click(ScreenClicks.Centre(ScreenClicks.Fraction(0.2f, 0.6f, 0.15f, 0.1f)));
            // The engine writes the file on a thread of its own: wait until it reads whole.
            string expected = "PNG " + Screen.width + " " + Screen.height;
            for (int i = 0; i < 120 && ScreenClicks.Identify(shot) != expected; i++) EngineHost.StepFrames(1);
            Assert.AreEqual(expected, ScreenClicks.Identify(shot), shot);
            CollectionAssert.IsEmpty(
                System.Array.FindAll(ScreenClicks.Journal(), n => n.Contains("Post") || n.Contains("Graph")),
                "nothing posted");
        }

        [Test]
        public void ZLastTheRosterListOpensTheShareScreenThroughTheTransition()
        {
            RosterListScreen screen = OpenRosterList();
            SceneNavigator.ClearHistory();
            screen.OpenNext();
            for (int i = 0; i < 300 && Application.loadedLevelName != GameLiterals.ShareSceneName; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(GameLiterals.ShareSceneName, Application.loadedLevelName);
            Assert.AreEqual(GameLiterals.RosterAndShareSceneName, SceneNavigator.SceneHistory.Peek());
            SceneNavigator.ClearHistory();
            SceneNavigator.RememberScene(GameLiterals.MenuSceneName);
            ScreenClicks.Click(ScreenClicks.Centre(ScreenClicks.Exit(0.2f)));
            Assert.AreEqual(GameLiterals.MenuSceneName, ScreenClicks.SceneAfter(GameLiterals.ShareSceneName),
                            "the share screen's back");
        }
    }
}
