using System;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class StackTraceUtilityTests
    {
        [TearDown]
        public void ForgetProjectFolder()
        {
            StackTraceUtility.SetProjectFolder("");
        }

        [TestCase("  at Game.Player.Update () [0x00007] in /proj/Assets/Player.cs:12 ",
                  "Game.Player.Update () (at Assets/Player.cs:12)\n")]
        [TestCase("  at Game.Player.Update () [0x00002] in <c7b5a1e2f3>:0 ", "Game.Player.Update ()\n")]
        [TestCase("  at Game.A.B (System.Int32 x) [0x0001c] in C:\\proj\\Assets\\A.cs:3\r",
                  "Game.A.B (System.Int32 x) (at Assets/A.cs:3)\n")]
        [TestCase("  at Game.A.B () [0x0] in /elsewhere/Lib.cs:7", "Game.A.B () (at /elsewhere/Lib.cs:7)\n")]
        [TestCase("  at (wrapper managed-to-native) KorvaEngine.Debug.Internal_Log(int,string,KorvaEngine.Object)\n" +
                  "  at <unknown> <0xffffffff>\n\n" +
                  "  at Game.Player.Update () [0x00007] in /proj/Assets/Player.cs:12",
                  "Game.Player.Update () (at Assets/Player.cs:12)\n")]
        [TestCase("  at System.Linq.Enumerable.First () [0x0] in <aa>:0\n" +
                  "  at System.Linq.Enumerable.Single () [0x0] in <aa>:0\n" +
                  "  at Game.Player.Update () [0x00007] in /proj/Assets/Player.cs:12",
                  "System.Linq.Enumerable.Single ()\nGame.Player.Update () (at Assets/Player.cs:12)\n")]
        [TestCase("  at Game.Player.Update () [0x00007] in /proj/Assets/Player.cs:12\n" +
                  "  at KorvaEngine.SetupCoroutine.InvokeMember (System.Object behaviour) [0x0] in <bb>:0\n" +
                  "  at Game.Later.Frame () [0x0] in /proj/Assets/Later.cs:1",
                  "Game.Player.Update () (at Assets/Player.cs:12)\n")]
        [TestCase("  at KorvaEngine.Internal.Call () [0x0] in <cc>:0\n  at Game.B.C () in /proj/B.cs:4",
                  "Game.B.C () (at B.cs:4)\n")]
        [TestCase("", "")]
        public void PostprocessingRewritesFramesIntoTheEngineLineForm(string raw, string processed)
        {
            StackTraceUtility.SetProjectFolder("/proj/");
            if (raw.IndexOf("C:\\", StringComparison.Ordinal) >= 0)
                StackTraceUtility.SetProjectFolder("C:/proj/");
            Assert.AreEqual(processed, StackTraceUtility.PostprocessStacktrace(raw, true));
        }

        [Test]
        public void PostprocessingANullTraceGivesEmptyText()
        {
            Assert.AreEqual("", StackTraceUtility.PostprocessStacktrace(null, true));
        }

        [Test]
        public void ExceptionTextNamesTheTypeMessageAndInnerExceptions()
        {
            string message;
            string trace;
            StackTraceUtility.ExtractStringFromExceptionInternal(Catch(ThrowNested), out message, out trace);
            Assert.AreEqual("InvalidOperationException: outer", message);
            StringAssert.Contains("Inner exception: ArgumentException: inner", trace);
            StringAssert.Contains("ThrowNested", trace);

            StackTraceUtility.ExtractStringFromExceptionInternal(new InvalidOperationException(""), out message,
                                                                 out trace);
            Assert.AreEqual("InvalidOperationException", message);

            StringAssert.StartsWith("InvalidOperationException: outer\n",
                                    StackTraceUtility.ExceptionToText(Catch(ThrowNested)));
        }

        [Test]
        public void ExceptionTextRefusesWhatIsNoException()
        {
            string message;
            string trace;
            Assert.Throws<ArgumentException>(
                () => StackTraceUtility.ExtractStringFromExceptionInternal(null, out message, out trace));
            Assert.Throws<ArgumentException>(
                () => StackTraceUtility.ExtractStringFromExceptionInternal("text", out message, out trace));
        }

        [Test]
        public void ExtractStackTraceStartsAtTheCallerWithFileAndLine()
        {
            string trace = StackTraceUtility.ExtractStackTrace();
            StringAssert.StartsWith(
                "KorvaEngineTests.StackTraceUtilityTests.ExtractStackTraceStartsAtTheCallerWithFileAndLine () (at ",
                trace);
            StringAssert.Contains("StackTraceUtilityTests.cs:", trace);
            Assert.IsFalse(trace.Contains("\\"));
        }

        [TestCase("System.String.Concat ()", true)]
        [TestCase("at Mono.Runtime.Foo ()", true)]
        [TestCase("(wrapper managed-to-native) X", true)]
        [TestCase("Game.Player.Update ()", false)]
        [TestCase("KorvaEngine.Debug.Log ()", false)]
        public void RuntimeFramesAreRecognisedByTheirPrefix(string frame, bool runtime)
        {
            Assert.AreEqual(runtime, StackTraceUtility.IsRuntimeFrameText(frame));
        }

        static void ThrowNested()
        {
            try
            {
                throw new ArgumentException("inner");
            }
            catch (ArgumentException e)
            {
                throw new InvalidOperationException("outer", e);
            }
        }

        static Exception Catch(Action action)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                return e;
            }
            return null;
        }
    }
}
