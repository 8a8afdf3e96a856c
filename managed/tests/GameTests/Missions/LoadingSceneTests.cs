// The loading scene of the game's build list: the request, the tip, the delayed background load
// of the pending level on the manual clock, and the small behaviours of the screens.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Missions
{
    [TestFixture]
    public class LoadingSceneTests
    {
        [SetUp]
        public void NeedsTheBundle()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scenes are the bundle's");
            SceneNavigator.TutorialActive = false;
            EngineHost.SetTimeScale(1f);
            EngineHost.ClearLog();
        }

        [TearDown]
        public void RealTexts()
        {
            if (!EngineHost.hasBundle) return;
            EngineHost.SetTimeScale(1f);
            SceneNavigator.TutorialActive = false;
            if (LocalizedText.language != LanguageSettings.GetLanguage())
                LocalizedText.Load(LanguageSettings.GetLanguage());
        }

        static LevelLoadingScreen Screen()
        {
            return GameObject.Find("Loading Screen").GetComponent<LevelLoadingScreen>();
        }

        static string[] Tips()
        {
            return Enumerable.Range(1, 9)
                .Select(n => LocalizedText.Get(GameLiterals.LoadingTipKeyPrefix + n))
                .ToArray();
        }

        [Test]
        public void TheTipIsOneOfTheNineOrTheTutorialsAndReachesTheLabel()
        {
            MissionScenes.Open(GameLiterals.LoadingSceneName);
            LevelLoadingScreen screen = Screen();
            string[] tips = Tips();
            CollectionAssert.Contains(tips, screen.TipText);
            Assert.AreSame(GameObject.Find(GameLiterals.TipLabelObjectName), screen.TipLabel);
            TextHolder holder = screen.TipLabel.GetComponent<TextHolder>();
            Assert.AreEqual(screen.TipText, holder.text);
            EngineHost.StepFrames(2);
            Assert.IsTrue(holder.applied);
            Assert.AreEqual(screen.TipText, screen.TipLabel.GetComponent<SpriteText>().Text);

            var seen = new System.Collections.Generic.HashSet<string>();
            for (int i = 0; i < 400; i++)
            {
                screen.PickTip();
                seen.Add(screen.TipText);
            }
            CollectionAssert.AreEquivalent(tips, seen, "tips 1 to 9 and no other");
            Assert.AreEqual(0, MissionScenes.CountInLog(GameLiterals.LoadingTipKeyPrefix + "0"));
            Assert.AreEqual(0, MissionScenes.CountInLog(GameLiterals.LoadingTipKeyPrefix + "10"));

            SceneNavigator.TutorialActive = true;
            screen.PickTip();
            Assert.AreEqual(LocalizedText.Get(GameLiterals.TutorialTipKey), screen.TipText);
        }

        [Test]
        public void AShortTipLeavesTheLabelsOwnText()
        {
            Assert.IsTrue(LocalizedText.Load("short"));
            foreach (bool tutorial in new[] { false, true })
            {
                SceneNavigator.TutorialActive = tutorial;
                MissionScenes.Open(GameLiterals.LoadingSceneName);
                LevelLoadingScreen screen = Screen();
                Assert.AreEqual(5, screen.TipText.Length, screen.TipText);
                TextHolder holder = screen.TipLabel.GetComponent<TextHolder>();
                Assert.AreEqual("...", holder.text);
                Assert.IsTrue(holder.applied);
            }
        }

        [Test]
        public void RequestingAnIndexTheBuildDoesNotHoldLoadsNothing()
        {
            MissionScenes.Open(GameLiterals.OptionsSceneName);
            PendingLevel.Index = 5;
            foreach (int index in new[] { -1, Application.levelCount, 1000 })
            {
                EngineHost.ClearLog();
                PendingLevel.Request(index);
                EngineHost.StepFrames(2);
                Assert.AreEqual(GameLiterals.OptionsSceneName, Application.loadedLevelName);
                Assert.AreEqual(5, PendingLevel.Index);
                Assert.AreEqual(1, MissionScenes.CountInLog(string.Format(GameLiterals.UnknownBuildIndexError, index,
                                                                          Application.levelCount)));
            }
        }

        [Test]
        public void ThePendingLevelLoadsOneAndAHalfScaledSecondsAfterTheFirstFrame()
        {
            foreach (float scale in new[] { 1f, 0.5f })
            {
                EngineHost.SetTimeScale(scale);
                int level = scale == 1f ? 7 : 30;
                MissionScenes.Open(GameLiterals.OptionsSceneName);
                PendingLevel.Request(GameLiterals.FirstMissionSceneIndex + level - 1);
                EngineHost.StepFrames(1);
                Assert.AreEqual(GameLiterals.LoadingSceneName, Application.loadedLevelName);
                Assert.AreEqual(level + 1, PendingLevel.Index);
                LevelLoadingScreen screen = Screen();
                Assert.IsTrue(screen.Started, "started in its first frame");
                float first = Time.time;
                int frames = 0;
                while (screen.Load == null)
                {
                    frames++;
                    Assert.That(Time.time - first, Is.LessThan(1.5f),
                                "scale " + scale + ": the wait ran out without a load");
                    EngineHost.StepFrames(1);
                }
                float started = Time.time - first;
                Assert.That(started, Is.InRange(1.5f - 1e-4f, 1.5f + scale / 30f + 1e-4f), "scale " + scale);
                Assert.That(frames, Is.InRange(45 / scale - 1, 45 / scale + 1),
                            "scale " + scale + ": frames of 1/30 s");
                AsyncOperation load = screen.Load;
                MissionScenes.StepUntilLoaded(GameLiterals.MissionScenePrefix + level.ToString("00"));
                Assert.IsTrue(load.isDone);
                Assert.AreEqual(level + 1, Application.loadedLevel);
                Assert.AreEqual(level, GameObject.FindGameObjectWithTag(GameLiterals.LevelDescriptionTag)
                                           .GetComponent<LevelDescriptor>()
                                           .levelNumber);
            }
        }

        [Test]
        public void BarsSpinnersAndTheTutorialTexture()
        {
            MissionScenes.Open(MissionScenes.Widgets);
            BarScaler bar = GameObject.Find("Bar").GetComponent<BarScaler>();
            Assert.AreEqual(6.1f, bar.Length);
            var rows = new[] { new { fill = 0f, scale = 0f, x = -4.0f }, new { fill = 1f, scale = 6.1f, x = 26.5f },
                               new { fill = 0.5f, scale = 3.05f, x = 11.25f } };
            foreach (var row in rows)
            {
                bar.Fill = row.fill;
                EngineHost.StepFrames(1);
                Assert.AreEqual(row.scale, bar.transform.localScale.x, 1e-5f, "fill " + row.fill);
                Assert.AreEqual(row.x, bar.transform.localPosition.x, 1e-4f, "fill " + row.fill);
                Assert.AreEqual(new Vector2(0.5f, 0.25f),
                                new Vector2(bar.transform.localScale.y, bar.transform.localScale.z));
                Assert.AreEqual(0f, bar.transform.localPosition.y);
            }
            Color orange = new Color(1f, 0.5f, 0f, 1f);
            bar.SetColor(orange);
            Assert.AreEqual(orange, bar.renderer.material.GetColor(GameLiterals.ColourProperty));

            Transform spinner = GameObject.Find("Spinner").transform;
            Quaternion before = spinner.rotation;
            EngineHost.StepFrames(3);
            Assert.AreEqual(-9f, Mathf.DeltaAngle(0f, spinner.eulerAngles.z - before.eulerAngles.z), 1e-2f,
                            "90 degrees a second, clockwise");
            Assert.AreEqual(0f, spinner.eulerAngles.x, 1e-3f);

            Renderer swap = GameObject.Find("Swap").renderer;
            Assert.AreEqual("Checker", swap.material.mainTexture.name,
                            "outside the tutorial the material is left alone");
            SceneNavigator.TutorialActive = true;
            MissionScenes.Open(MissionScenes.Widgets);
            Assert.AreEqual("TutorialLook", GameObject.Find("Swap").renderer.material.mainTexture.name);
        }
    }
}
