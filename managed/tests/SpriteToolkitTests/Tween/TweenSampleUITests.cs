// The tween samples' scene as korva-player plays it (tween-samples.txt), after TweenSampleTests
// has watched the samples move (fixtures run in name order): the information panel
// draws with the built-in skin in its own GUI pass, and a tap where the player's touch script taps
// (tween-samples.touches) presses its button and opens its address once.
using System;
using System.IO;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class TweenSampleUITests
    {
        // The touch script's first began event, in GUI pixels (y down).
        static Vector2 ScriptedTap()
        {
            string path = Environment.GetEnvironmentVariable("KORVA_TWEEN_SAMPLE_TOUCHES");
            Assert.IsNotNull(path, "KORVA_TWEEN_SAMPLE_TOUCHES names the player's touch script");
            foreach (string line in File.ReadAllLines(path))
            {
                string[] fields = line.Split(new[] { ' ' }, StringSplitOptions.RemoveEmptyEntries);
                if (fields.Length >= 5 && fields[2] == "began")
                    return new Vector2(float.Parse(fields[3]), float.Parse(fields[4])) * 2;
            }
            Assert.Fail("the touch script has no began event");
            return Vector2.zero;
        }

        [Test]
        public void TheScriptedTapPressesThePanelsButtonAndOpensItsAddressOnce()
        {
            if (GameObject.Find("Info Panel") == null)
                Assert.Ignore("runs on the bundle of tween-samples.txt");
            EngineHost.ClearLog();
            int opened = EngineHost.OpenedURLs().Length;
            Vector2 tap = ScriptedTap();
            Vector2 at = new Vector2(tap.x, Screen.height - tap.y);
            EngineHost.Touch(0, TouchPhase.Began, at);
            EngineHost.StepFrames(1);
            Assert.AreNotEqual(0, GUIUtility.capturedControl, "the press is on a control");
            Assert.AreEqual(opened, EngineHost.OpenedURLs().Length, "nothing opens on the press");
            EngineHost.Touch(0, TouchPhase.Ended, at);
            EngineHost.StepFrames(1);
            string[] urls = EngineHost.OpenedURLs();
            Assert.AreEqual(opened + 1, urls.Length, "one tap, one address");
            Assert.AreEqual(SampleInfoPanel.Address, urls[urls.Length - 1]);
            EngineHost.StepFrames(3);
            Assert.AreEqual(opened + 1, EngineHost.OpenedURLs().Length, "and only once");
            StringAssert.DoesNotContain("GUI Error", EngineHost.ReadLog());
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
        }
    }
}
