// The small display behaviours on the bundle's level: the aspect fit of a 512 x 256 texture, the
// tap reward, and the character set of a text with characters beyond 16 bits against Python.
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.LevelFlow
{
    [TestFixture]
    public class DisplayBehaviourTests
    {
        [SetUp]
        public void NeedsTheBundle()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the scene is the bundle's");
            PlayerMoney.Money = 0;
            PlayerMoney.LifetimeMoney = 0;
        }

        [Test]
        public void TheQuadTakesItsTexturesAspectAndTheHeightWins()
        {
            Assert.AreEqual(new Vector3(2, 1, 0), GameObject.Find("Fit Width").transform.localScale);
            Assert.AreEqual(new Vector3(4, 2, 0), GameObject.Find("Fit Height").transform.localScale);
            Assert.AreEqual(new Vector3(4, 2, 0), GameObject.Find("Fit Both").transform.localScale);
            Assert.AreEqual(new Vector3(3, 3, 3), GameObject.Find("Fit None").transform.localScale);
        }

        static void Tap(GameObject target)
        {
            Vector3 point = Camera.main.WorldToScreenPoint(target.transform.position);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(point.x, point.y), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(point.x, point.y), 1);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void EveryTapOnTheNamedObjectPays()
        {
            GameObject target = GameObject.Find("Tap Target");
            Tap(target);
            Assert.AreEqual(742, PlayerMoney.Money);
            Tap(target);
            Assert.AreEqual(1484, PlayerMoney.Money, "every tap pays again");
            Tap(GameObject.Find("Other Target"));
            Assert.AreEqual(1484, PlayerMoney.Money, "another object pays nothing");
            PlayerMoney.Money = 0;
            PlayerMoney.LifetimeMoney = 0;
        }

        [Test]
        public void TheCharacterSetHoldsEachCodePointOnce()
        {
            string output =
                Path.Combine(Path.GetTempPath(), "korva-charset-" + System.Guid.NewGuid().ToString("N") + ".txt");
            string previous = CharacterSetCollector.outputPath;
            CharacterSetCollector.outputPath = output;
            TextAsset source = Resources.Load("Tests/characters", typeof(TextAsset)) as TextAsset;
            Assert.IsNotNull(source);
            try
            {
                using (LogCapture log = new LogCapture())
                {
                    CharacterSetCollector collector = new GameObject("Collector").AddComponent<CharacterSetCollector>();
                    collector.sourceText = source;
                    EngineHost.StepFrames(1);
                    string expected = DistinctCodePoints(source.text);
                    Assert.AreEqual(expected, File.ReadAllText(output, Encoding.UTF8));
                    int count = new StringInfoCount(expected).count;
                    Assert.AreEqual(count, CharacterSetCollector.SeenCharacters.Count);
                    Assert.AreEqual(GameLiterals.CharacterSetDoneMessage, log.plain[log.plain.Count - 2]);
                    Assert.AreEqual(count.ToString(), log.plain[log.plain.Count - 1]);
                    Assert.AreEqual(count + 2, log.plain.Count, "each character, the message and the count");
                    Object.Destroy(collector.gameObject);
                }
            }
            finally
            {
                CharacterSetCollector.outputPath = previous;
                File.Delete(output);
            }
        }

        // Counts code points of a text whose characters are each distinct.
        struct StringInfoCount
        {
            public int count;
            public StringInfoCount(string text)
            {
                count = 0;
                for (int i = 0; i < text.Length; i += char.IsSurrogatePair(text, i) ? 2 : 1)
                    count++;
            }
        }

        // Python's own reading of the text: its distinct code points in first-seen order.
        static string DistinctCodePoints(string text)
        {
            string input = Path.GetTempFileName();
            File.WriteAllText(input, text, new UTF8Encoding(false));
            try
            {
                ProcessStartInfo start = new ProcessStartInfo("/usr/bin/python3",
                    "-c \"import sys; t = open(sys.argv[1], encoding='utf-8').read(); " +
                    "sys.stdout.buffer.write(''.join(dict.fromkeys(t)).encode('utf-8')); " +
                    "sys.stderr.write(str(len(set(t))))\" \"" + input + "\"");
                start.UseShellExecute = false;
                start.RedirectStandardOutput = true;
                start.RedirectStandardError = true;
                start.StandardOutputEncoding = Encoding.UTF8;
                using (Process process = Process.Start(start))
                {
                    string distinct = process.StandardOutput.ReadToEnd();
                    string count = process.StandardError.ReadToEnd();
                    process.WaitForExit();
                    Assert.AreEqual(0, process.ExitCode);
                    Assert.AreEqual(count, new StringInfoCount(distinct).count.ToString(), "len(set(text))");
                    return distinct;
                }
            }
            finally
            {
                File.Delete(input);
            }
        }
    }
}
