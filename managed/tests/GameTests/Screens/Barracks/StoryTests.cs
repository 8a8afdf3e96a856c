// The story scenes: the letterbox bars on several screens, the generated opening scene's layout
// (bars, camera fit, its numbered texts), the skip that waits for the first second and continues
// once, and the ending that goes on by itself after its clip to the post-ending scene.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class StoryTests
    {
        // Screen width, height → the top bar's inset x, y, width, height and the bottom bar's y.
        static readonly float[][] Bars = {
            new[] { 960f, 640f, -490f, 200.021f, 980f, 124.979f, -325f },
            new[] { 480f, 320f, -250f, 99.603f, 500f, 65.397f, -165f },
            // Wider than 2.39 : 1: the bars come out negative in height, by the same formulas.
            new[] { 2400f, 800f, -1210f, 501.276f, 2420f, -96.276f, -405f },
        };

        [Test]
        public void TheBarsLeaveThePictureAtTheAspectRatioOnEveryScreen()
        {
            foreach (float[] row in Bars)
            {
                string what = row[0] + " x " + row[1];
                Rect top = StoryScreen.TopBarInset(row[0], row[1], 2.39f);
                Rect bottom = StoryScreen.BottomBarInset(row[0], row[1], 2.39f);
                float[] got = { top.x, top.y, top.width, top.height, bottom.y };
                for (int i = 0; i < got.Length; i++)
                    Assert.AreEqual(row[2 + i], got[i], 1e-3, what + ", value " + i);
                Assert.AreEqual(new[] { top.x, top.width, top.height }, new[] { bottom.x, bottom.width, bottom.height },
                                what);
            }
        }

        StoryScreen story;

        void Open(string scene)
        {
            Assert.IsTrue(EngineHost.LoadLevel(scene));
            EngineHost.StepFrames(1);
            story = Object.FindObjectOfType(typeof(StoryScreen)) as StoryScreen;
            Assert.IsNotNull(story);
        }

        static SpriteText Text(string child)
        {
            return GameObject.Find(GameLiterals.StoryTextRootName)
                .transform.FindChildNamed(child)
                .GetComponent<SpriteText>();
        }

        static void StepUntil(string scene, int frames)
        {
            for (int i = 0; i < frames && Application.loadedLevelName != scene; i++)
                EngineHost.StepFrames(1);
            Assert.AreEqual(scene, Application.loadedLevelName);
        }

        [SetUp]
        public void FreshState()
        {
            if (!EngineHost.hasBundle) return;
            BarracksState.Fresh();
            NoticeFlags.IntroShown = true;
            EngineHost.SetTimeScale(1);
        }

        [Test]
        public void TheOpeningStoryFramesItsSetPieceAndShowsItsTexts()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the story scenes are in the bundle run");
            Open(GameLiterals.StoryOpeningSceneName);
            Assert.AreEqual(1, story.TextNumber);
            float w = Screen.width, h = Screen.height;
            Assert.AreEqual(StoryScreen.TopBarInset(w, h, 2.39f), story.TopBar.pixelInset);
            Assert.AreEqual(StoryScreen.BottomBarInset(w, h, 2.39f), story.BottomBar.pixelInset);
            Assert.AreEqual(new Vector3(0.5f, 0.5f, 0f), story.TopBar.transform.position);
            // The set piece is 40 wide, 40 in front of the camera's start at z = -10; the field of
            // view 60 degrees.
            float required = 40f * 0.5f * 0.9f / (float)System.Math.Tan(60f * 0.017453292f * 0.5f) * (h / w);
            Assert.AreEqual(-10f - (required - 40f), story.transform.position.z, 1e-3);
            EngineHost.StepFrames(2);
            Assert.IsTrue(story.TitleApplied && story.BodyApplied);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.StoryTitleKeyPrefix + "1"),
                            Text(GameLiterals.StoryTitleChildName).Text);
            Assert.AreEqual(LocalizedText.Get(GameLiterals.StoryBodyKeyPrefix + "1"),
                            Text(GameLiterals.StoryBodyChildName).Text);
            Assert.AreEqual("The Call", Text(GameLiterals.StoryTitleChildName).Text);
        }

        [Test]
        public void ZATouchInTheFirstSecondIsIgnoredAndOneLaterContinuesOnce()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the story scenes are in the bundle run");
            Open(GameLiterals.StoryMiddleSceneName);
            Assert.AreEqual(2, story.TextNumber);
            EngineHost.StepFrames(14);  // 0.5 s after the load
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(100, 100), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(100, 100), 1);
            EngineHost.StepFrames(1);
            Assert.IsFalse(story.Continued, "too early");
            while (Time.timeSinceLevelLoad < 1.2f)
                EngineHost.StepFrames(1);
            StoryScreen shown = story;
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(100, 100), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(100, 100), 1);
            Assert.IsTrue(shown.Continued);
            shown.Continue();  // what the clip's end would do: nothing more
            StepUntil(GameLiterals.BarracksSceneName, 60);
        }

        [Test]
        public void ZZTheEndingGoesOnByItselfAfterItsClipToThePostEndingScene()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the story scenes are in the bundle run");
            Open(GameLiterals.EndingSceneName);
            Assert.AreEqual(4, story.TextNumber);
            float length = story.AnimatedObject[GameLiterals.StoryClip].length;
            Assert.AreEqual(4f, length, 1e-4);
            while (Time.timeSinceLevelLoad < length - 0.1f)
                EngineHost.StepFrames(1);
            Assert.IsFalse(story.Continued, "still playing");
            Assert.AreEqual(GameLiterals.EndingSceneName, Application.loadedLevelName);
            StepUntil(GameLiterals.PostEndingSceneName, 30);
        }
    }
}
