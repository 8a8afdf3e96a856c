// The credits screen: the line rules as a table, the generated screen's rows in order with the
// fallen soldiers' section and the filler rows, the scrolling on the manual clock (ramp, speed,
// wrap, touches), and in the run without a bundle a missing credits text.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class CreditsTests
    {
        [Test]
        public void TheLineRules()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the text tables are in the bundle run");
            // line, comment, heading (its text), the line with its keys replaced
            object[][] table = {
                new object[] { "// a note", true, null, "// a note" },
                new object[] { "/", false, null, "/" },
                new object[] { "x // y", false, null, "x // y" },
                new object[] { "### Code", false, "Code", "### Code" },
                new object[] { "###:", false, "", "###:" },
                new object[] { "###", false, null, "###" },
                new object[] { "Made by key_team", false, null, "Made by " + LocalizedText.Get("key_team") },
                new object[] { "key_thanks  ", false, null, LocalizedText.Get("key_thanks") + "  " },
                new object[] { "ab key_", false, null, "ab key_" },  // seven characters: not scanned
                new object[] { "", false, null, "" },
            };
            foreach (object[] row in table)
            {
                string line = (string)row[0];
                Assert.AreEqual(row[1], TextLayoutLoader.IsComment(line), "comment: " + line);
                Assert.AreEqual(row[2] != null, TextLayoutLoader.IsHeading(line), "heading: " + line);
                if (row[2] != null) Assert.AreEqual(row[2], TextLayoutLoader.HeadingText(line));
                Assert.AreEqual(row[3], TextLayoutLoader.WithKeys(line), "keys: " + line);
            }
            Assert.AreEqual("the Korva team", LocalizedText.Get("key_team"));
        }

        static string LabelText(Transform row)
        {
            Transform label = row.Find(GameLiterals.CreditsLabelChildName);
            TextHolder holder = label.GetComponent<TextHolder>();
            string shown = label.GetComponent<SpriteText>().Text;
            Assert.AreEqual(holder.text, shown, "the row shows its text");
            return row.name.StartsWith("Credits Heading") && shown != GameLiterals.ThousandsSeparator ? "# " + shown
                                                                                                      : shown;
        }

        static Transform[] Rows(UIItemList list)
        {
            return Enumerable.Range(0, list.Count).Select(i => ((Component)list.GetItem(i)).transform).ToArray();
        }

        static void SeedRoster()
        {
            BarracksState.Fresh();
            SoldierStorage.Reserve.Add(BarracksState.Soldier(1, 100, 1));
            SoldierStorage.SoldierData fallen = BarracksState.Soldier(2, 300, 2);
            fallen.dead = true;
            fallen.name = "Fallen Friend";
            SoldierStorage.Fallen.Add(fallen);
        }

        [Test]
        public void TheScreenListsTheCreditsTheFallenAndTheFillers()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the credits screen is in the bundle run");
            SeedRoster();
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.CreditsSceneName));
            EngineHost.StepFrames(3);
            TextLayoutLoader credits = Object.FindObjectOfType(typeof(TextLayoutLoader)) as TextLayoutLoader;
            string filler = GameLiterals.ThousandsSeparator;
            string[] expected = new[] { "# Korva",
                                        "Made by the Korva team",
                                        filler,
                                        "# Code",
                                        "Engine, game and tools",
                                        "# Thanks",
                                        "Thanks for playing",
                                        filler,
                                        filler,
                                        LocalizedText.Get(GameLiterals.CreditsFallenHeadingKey),
                                        filler,
                                        "Fallen Friend" }
                                    .Concat(Enumerable.Repeat(filler, 8))
                                    .ToArray();
            Transform[] rows = Rows(credits.list);
            Assert.AreEqual(expected, rows.Select(LabelText).ToArray());
            Assert.AreEqual(new[] { true, false, false, true, false, true, false, true, true, false, true, false },
                            rows.Take(12).Select(r => r.name.StartsWith("Credits Heading")).ToArray(), "heading rows");
            Assert.IsTrue(rows.All(r => r.Find(GameLiterals.CreditsLabelChildName)
                                            .GetComponent<SpriteText>()
                                            .Color.Equals(new Color(1, 0.9f, 0.6f, 1))));
            Assert.AreEqual("Korva", rows[0].Find(GameLiterals.CreditsLabelChildName).GetComponent<SpriteText>().Text,
                            "the holder applies the heading");

            // Scrolling: from -1, the ramp reaches full speed (5: 0.05 of the range a second) over
            // the first second after the start.
            credits.list.ScrollFraction = -1f;
            credits.ramp = 0f;
            EngineHost.StepFrames(30);
            Assert.AreEqual(1f, credits.ramp, 1e-4);
            Assert.AreEqual(-1f + 0.05f / 30f * 14.5f, credits.list.ScrollFraction, 1e-4, "the ramp's first second");
            float before = credits.list.ScrollFraction;
            EngineHost.StepFrames(30);
            Assert.AreEqual(before + 0.05f, credits.list.ScrollFraction, 1e-4, "full speed");
            credits.list.ScrollFraction = 0.999f;
            EngineHost.StepFrames(1);
            Assert.AreEqual(0f, credits.list.ScrollFraction, "past the end: from the top again");

            // A pointer down stops it; a release lets it speed up again; other kinds change nothing.
            POINTER_INFO pointer = new POINTER_INFO();
            pointer.eventKind = PointerEventKind.Press;
            credits.OnListInput(ref pointer);
            float stopped = credits.list.ScrollFraction;
            EngineHost.StepFrames(10);
            Assert.AreEqual(stopped, credits.list.ScrollFraction, "stands still while touched");
            foreach (PointerEventKind other in new[] { PointerEventKind.Idle, PointerEventKind.Hover,
                                                       PointerEventKind.Leave, PointerEventKind.Drag })
            {
                pointer.eventKind = other;
                credits.OnListInput(ref pointer);
                Assert.IsTrue(credits.touching, other.ToString());
            }
            foreach (PointerEventKind release in new[] { PointerEventKind.Release, PointerEventKind.Tap,
                                                         PointerEventKind.ReleaseOutside })
            {
                credits.touching = true;
                pointer.eventKind = release;
                credits.OnListInput(ref pointer);
                Assert.IsFalse(credits.touching, release.ToString());
            }
            EngineHost.StepFrames(15);
            Assert.AreEqual(0.5f, credits.ramp, 1e-4, "half speed half a second after the release");
        }

        [Test]
        public void WithoutItsTextTheScreenStillListsTheFallenAndTheFillers()
        {
            if (EngineHost.hasBundle) Assert.Ignore("the bundle holds the credits text");
            SeedRoster();
            EngineHost.ClearLog();
            GameObject heading = Row("Heading Model");
            GameObject line = Row("Line Model");
            GameObject listObject = new GameObject("Credits List");
            listObject.AddComponent<UIItemList>();
            GameObject holder = new GameObject("Credits");
            holder.active = false;
            TextLayoutLoader credits = holder.AddComponent<TextLayoutLoader>();
            credits.listObject = listObject;
            credits.headingPrefab = heading;
            credits.linePrefab = line;
            holder.active = true;
            EngineHost.StepFrames(2);
            StringAssert.Contains(GameLiterals.CreditsResourcePath + GameLiterals.MissingCreditsText,
                                  EngineHost.ReadLog());
            CollectionAssert.IsEmpty(credits.lines);
            Assert.AreEqual(5 + 8, credits.list.Count, "the fallen soldiers' section and the fillers");
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
        }

        static GameObject Row(string name)
        {
            GameObject row = new GameObject(name);
            row.AddComponent<UIListEntryContainer>();
            GameObject label = new GameObject(GameLiterals.CreditsLabelChildName);
            label.transform.parent = row.transform;
            label.AddComponent<SpriteText>();
            label.AddComponent<TextHolder>();
            return row;
        }
    }
}
