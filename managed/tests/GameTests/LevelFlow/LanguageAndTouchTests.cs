// The language code of each system language (set through the host), touch input in multi-touch
// and in mouse mode from injected fingers, and the screen following the device's landscape
// orientations.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.LevelFlow
{
    [TestFixture]
    public class LanguageAndTouchTests
    {
        bool multiTouch;

        [TestFixtureSetUp]
        public void PlaceAWatcher()
        {
            multiTouch = Input.multiTouchEnabled;
            if (Object.FindObjectOfType(typeof(OrientationWatcher)) == null)
                new GameObject("Watcher").AddComponent<OrientationWatcher>();
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void PutTheDeviceBack()
        {
            EngineHost.SetMultiTouch(multiTouch);
            EngineHost.SetSystemLanguage(-1);
            EngineHost.SetDeviceOrientation(DeviceOrientation.Portrait);
        }

        [Test]
        public void SystemLanguagesPickTheirCodes()
        {
            int[] languages = { 14, 15, 21, 34, 6, 10, 0, 22, 40, 43 };
            string[] codes = {
                LanguageSettings.LanguageCodeB, LanguageSettings.LanguageCodeC, LanguageSettings.LanguageCodeD,
                LanguageSettings.LanguageCodeE, LanguageSettings.LanguageCodeF, LanguageSettings.LanguageCodeA,
                LanguageSettings.LanguageCodeA, LanguageSettings.LanguageCodeA, LanguageSettings.LanguageCodeA,
                LanguageSettings.LanguageCodeA,
            };
            for (int i = 0; i < languages.Length; i++)
            {
                EngineHost.SetSystemLanguage(languages[i]);
                Assert.AreEqual(languages[i], (int)Application.systemLanguage);
                Assert.AreEqual(codes[i], LanguageSettings.GetLanguage(), "system language " + languages[i]);
            }
            EngineHost.SetSystemLanguage(-1);
        }

        [Test]
        public void TouchesInMultiTouchMode()
        {
            EngineHost.SetMultiTouch(true);
            Assert.IsTrue(Input.multiTouchEnabled);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(100, 200));
            EngineHost.Touch(1, TouchPhase.Began, new Vector2(300, 400));
            EngineHost.StepFrames(1);
            Assert.AreEqual(2, TouchInput.GetTouchCount());
            Assert.AreEqual(new Vector2(100, 200), TouchInput.GetTouchPosition(0));
            Assert.AreEqual(new Vector2(300, 400), TouchInput.GetTouchPosition(1));
            Assert.AreEqual(new Vector2(200, 300), TouchInput.GetAveragePosition());
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(100, 200));
            EngineHost.Touch(1, TouchPhase.Ended, new Vector2(300, 400));
            EngineHost.StepFrames(2);
            Assert.AreEqual(0, TouchInput.GetTouchCount());
            Vector2 average = TouchInput.GetAveragePosition();
            Assert.IsFalse(float.IsNaN(average.x) || float.IsNaN(average.y),
                           "no touch: the mouse position, not a mean of none");
            Assert.AreEqual(new Vector2(Input.mousePosition.x, Input.mousePosition.y), average);
        }

        [Test]
        public void TheMouseStandsInWithoutMultiTouch()
        {
            EngineHost.SetMultiTouch(false);
            Assert.IsFalse(Input.multiTouchEnabled);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(120, 240));
            EngineHost.StepFrames(1);
            Assert.IsTrue(TouchInput.mouseHeld);
            Assert.AreEqual(1, TouchInput.GetTouchCount());
            Assert.AreEqual(new Vector2(120, 240), TouchInput.GetTouchPosition(0));
            Assert.AreEqual(new Vector2(120, 240), TouchInput.GetAveragePosition());
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(120, 240));
            EngineHost.StepFrames(1);
            Assert.IsFalse(TouchInput.mouseHeld);
            Assert.AreEqual(0, TouchInput.GetTouchCount());
            EngineHost.SetMultiTouch(multiTouch);
        }

        [Test]
        public void TheScreenFollowsLandscapeOnly()
        {
            DeviceOrientation[] device = {
                DeviceOrientation.LandscapeLeft, DeviceOrientation.LandscapeRight, DeviceOrientation.FaceUp,
                DeviceOrientation.Portrait, DeviceOrientation.LandscapeLeft, DeviceOrientation.FaceDown,
            };
            ScreenOrientation[] screen = {
                ScreenOrientation.LandscapeLeft, ScreenOrientation.LandscapeRight, ScreenOrientation.LandscapeRight,
                ScreenOrientation.LandscapeRight, ScreenOrientation.LandscapeLeft, ScreenOrientation.LandscapeLeft,
            };
            for (int i = 0; i < device.Length; i++)
            {
                EngineHost.SetDeviceOrientation(device[i]);
                EngineHost.StepFrames(1);
                Assert.AreEqual(device[i], Input.deviceOrientation);
                Assert.AreEqual(screen[i], Screen.orientation, "after " + device[i]);
            }
            EngineHost.SetDeviceOrientation(DeviceOrientation.Portrait);
            Screen.orientation = ScreenOrientation.Portrait;
            EngineHost.StepFrames(1);
        }
    }
}
