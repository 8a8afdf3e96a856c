// The transition on the bundle's two levels: its elements take the transition camera at start,
// each LoadScene places a transition screen and starts a load, LoadSceneDirect only loads. Each
// test goes back to the shell level.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.LevelFlow
{
    [TestFixture]
    public class SceneTransitionTests
    {
        const string kShell = "Shell";

        [SetUp]
        public void NeedsTheBundle()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the levels are the bundle's");
        }

        [TearDown]
        public void BackToTheShell()
        {
            if (EngineHost.hasBundle && Application.loadedLevelName != kShell)
                Assert.IsTrue(EngineHost.LoadLevel(kShell));
        }

        static SceneTransition Transition()
        {
            return GameObject.FindWithTag(GameLiterals.SceneTransitionTag).GetComponent<SceneTransition>();
        }

        static int Screens()
        {
            return Object.FindObjectsOfType(typeof(Transform)).Count(t => t.name == "Transition Screen(Clone)");
        }

        static void StepUntilLoaded(string scene)
        {
            for (int frame = 0; frame < 300 && Application.loadedLevelName != scene; frame++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(scene, Application.loadedLevelName);
        }

        [Test]
        public void ElementsBelowTheTransitionDrawThroughTheTransitionCamera()
        {
            CameraUserProbe element = GameObject.Find("Transition Element").GetComponent<CameraUserProbe>();
            Assert.AreSame(GameObject.FindWithTag(GameLiterals.TransitionCameraTag).camera, element.given);
            Assert.AreEqual(1, element.refreshes);
        }

        [Test]
        public void LoadSceneShowsTheTransitionScreenWhileTheNextSceneLoads()
        {
            Assert.AreEqual(0, Screens());
            Transition().LoadScene(GameLiterals.MenuSceneName, 5f);
            Transition().LoadScene(GameLiterals.MenuSceneName, 7f);
            Assert.AreEqual(2, Screens(), "two calls, two screens");
            float[] depths = Object.FindObjectsOfType(typeof(Transform)).Cast<Transform>()
                .Where(t => t.name == "Transition Screen(Clone)").Select(t => t.position.z).OrderBy(z => z).ToArray();
            Assert.AreEqual(new[] { 5f, 7f }, depths);
            Assert.AreEqual(kShell, Application.loadedLevelName, "the scene stays until the engine switches");
            StepUntilLoaded(GameLiterals.MenuSceneName);
            Assert.AreEqual(0, Screens());
        }

        [Test]
        public void LoadSceneDirectOnlyLoads()
        {
            Transition().LoadSceneDirect(GameLiterals.MenuSceneName);
            Assert.AreEqual(0, Screens());
            StepUntilLoaded(GameLiterals.MenuSceneName);
        }
    }
}
