// The first launch of a fresh game on the generated scenes, on the manual clock: the title's play
// button leads through the loading scene into the scripted first level, whose spawner brings the
// squad; the driver plays it to the exit, and ten seconds after the win the opening story comes,
// which a touch after its first second leaves for the barracks.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Missions
{
    [TestFixture]
    public class FirstLaunchTests
    {
        const float Frame = 1f / 30f;

        // The scenes the player passes through until the named one is loaded.
        static List<string> StepThrough(string scene, int frames)
        {
            var seen = new List<string> { Application.loadedLevelName };
            var waited = System.Diagnostics.Stopwatch.StartNew();
            for (int frame = 0; Application.loadedLevelName != scene; frame++)
            {
                if (frame >= frames && waited.Elapsed.TotalSeconds >= MissionScenes.LoadWaitSeconds) break;
                EngineHost.StepFrames(1);
                if (seen[seen.Count - 1] != Application.loadedLevelName) seen.Add(Application.loadedLevelName);
            }
            Assert.AreEqual(scene, Application.loadedLevelName, string.Join(" -> ", seen.ToArray()));
            return seen;
        }

        [Test]
        public void AFreshGameGoesFromTheTitleThroughTheFirstLevelAndTheOpeningStoryToTheBarracks()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
            MissionScenes.SettlePendingLoads();
            EngineHost.SetTimeScale(1);
            SceneNavigator.TutorialCompleted = false;
            SceneNavigator.TutorialActive = false;
            SceneNavigator.StorySeen[0] = false;
            SceneNavigator.ClearHistory();
            LevelStats.Reset();
            MissionScenes.Open(GameLiterals.MainMenuSceneName);
            StartupScreen title = Object.FindObjectOfType(typeof(StartupScreen)) as StartupScreen;
            Assert.IsNotNull(title);

            title.OnPlay();
            CollectionAssert.AreEqual(new[] { GameLiterals.MainMenuSceneName, GameLiterals.LoadingSceneName,
                                              GameLiterals.ScriptedFirstSceneName },
                                      StepThrough(GameLiterals.ScriptedFirstSceneName, 300), "a first launch");
            EngineHost.StepFrames(1);
            Assert.IsFalse(SceneNavigator.TutorialActive, "entered as the campaign's first level");
            GameObject[] squad = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            Assert.Greater(squad.Length, 0, "the level's spawner brings the squad on a fresh save");
            LevelSceneScript level =
                GameObject.FindGameObjectWithTag(GameLiterals.FlowControllerTag).GetComponent<LevelSceneScript>();

            TutorialDriver.PlayToTheExit(level, squad[0]);
            Assert.IsTrue(SceneNavigator.TutorialCompleted, "the exit is reached");
            EngineHost.StepFrames((int)(9.5f / Frame));
            Assert.AreEqual(GameLiterals.ScriptedFirstSceneName, Application.loadedLevelName, "not before 10 s");
            StepThrough(GameLiterals.StoryOpeningSceneName, 60);
            Assert.IsTrue(SceneNavigator.StorySeen[0], "the opening story is seen once");
            Assert.IsFalse(LevelStats.LevelInProgress);

            EngineHost.StepFrames((int)(1.1f / Frame));
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(100, 100), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(100, 100), 1);
            StepThrough(GameLiterals.BarracksSceneName, 120);
        }
    }
}
