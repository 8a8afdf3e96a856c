using System;
using System.IO;
using KorvaEngine;
using NUnit.Framework;

namespace KorvaEngineTests
{
    [TestFixture]
    public class DebugTests
    {
        const string kBindingFile = "Runtime/ExportGenerated/iPhonePlayer-armv7/KorvaEngineDebug";

        [SetUp]
        public void ClearLog()
        {
            NativeProbe.ClearLog();
        }

        [TestCase(0, 0x4400)]
        [TestCase(1, 0x4200)]
        [TestCase(2, 0x4100)]
        public void LevelsChooseTheLogMode(int level, int mode)
        {
            string text = "level " + level;
            if (level == 0)
                Debug.Log(text);
            else if (level == 1)
                Debug.LogWarning(text);
            else
                Debug.LogError(text);
            Assert.AreEqual(1, NativeProbe.LogCount());
            Assert.AreEqual(text, NativeProbe.LastLogMessage());
            Assert.AreEqual(mode, NativeProbe.LastLogMode());
            Assert.AreEqual(kBindingFile, NativeProbe.LastLogFile());
            Assert.AreEqual(0, NativeProbe.LastLogInstanceID());
        }

        [Test]
        public void LogWritesAnyObjectThroughToString()
        {
            Debug.Log(42);
            Assert.AreEqual("42", NativeProbe.LastLogMessage());
            Debug.Log("Grüße ✓");
            Assert.AreEqual("Grüße ✓", NativeProbe.LastLogMessage());
        }

        [Test]
        public void LogOfNullStillWritesARecordButLogErrorOfNullThrows()
        {
            Debug.Log(null);
            Assert.AreEqual(1, NativeProbe.LogCount());
            Assert.AreEqual("Null", NativeProbe.LastLogMessage());
            Assert.Throws<NullReferenceException>(() => Debug.LogError(null));
            Assert.Throws<NullReferenceException>(() => Debug.LogWarning(null));
            Assert.AreEqual(1, NativeProbe.LogCount());
        }

        [Test]
        public void DrawingAndBreakDoNothingInThePlayer()
        {
            Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 2, 3));
            Debug.DrawLine(new Vector3(0, 0, 0), new Vector3(1, 2, 3), new Color(1, 0, 0, 1), 5f, false);
            Debug.DrawDirection(new Vector3(0, 0, 0), new Vector3(0, 1, 0), Color.white);
            Debug.Break();
            Assert.AreEqual(0, NativeProbe.LogCount());
        }

        [Test]
        public void LogWriterForwardsTextToTheEngineConsole()
        {
            KorvaLogWriter writer = new KorvaLogWriter();
            writer.Write("abc");
            writer.Write('x');
            writer.Write((string)null);
            KorvaLogWriter.WriteStringToKorvaLog(null);
            Assert.AreEqual("abcx", NativeProbe.ConsoleText());
        }

        [Test]
        public void InstalledWriterTakesOverStandardOutput()
        {
            TextWriter previous = Console.Out;
            try
            {
                ClassLibraryInitializer.Init();
                Console.Write("through the engine");
            }
            finally
            {
                Console.SetOut(previous);
            }
            Assert.AreEqual("through the engine", NativeProbe.ConsoleText());
        }
    }
}
