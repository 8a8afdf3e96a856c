// The first of two host processes sharing one home folder: a new game at level 21 chosen on the
// generated new-game scene, from a game further on with a roster.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.ImmediateScreens
{
    [TestFixture]
    public class NewGameWrittenTests
    {
        [Test]
        public void ANewGameAtLevel21IsChosen()
        {
            ScreenClicks.FreshState();
            SceneNavigator.CurrentLevel = SceneNavigator.HighestLevel = 27;
            SceneNavigator.BestMission[24] = 3;
            SoldierStorage.Reserve.Add(ScreenClicks.Soldier(1, 0, 2, false));
            CloudSaveManager.Save();
            CloudSaveManager.SaveRoster();
            SceneNavigator.RememberScene(GameLiterals.MenuSceneName);
            ScreenClicks.Open(GameLiterals.NewGameSceneName);
            ScreenClicks.Click(ScreenClicks.Centre(ScreenClicks.Fraction(0.47f, 0.7f, 0.15f, 0.1f)));
            Assert.AreEqual(GameLiterals.MenuSceneName, ScreenClicks.SceneAfter(GameLiterals.NewGameSceneName));
        }
    }
}
