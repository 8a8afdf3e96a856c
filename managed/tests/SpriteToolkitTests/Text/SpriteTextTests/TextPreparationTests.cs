// From the given text to the displayed one, on a real SpriteText: tabs, decimal and hexadecimal
// colour tags (in the invariant culture whatever the current one), word wrapping with its
// records of added breaks, the single-line cut with the ellipsis, and the password mask.
using System.Globalization;
using System.Threading;
using KorvaEngine;
using NUnit.Framework;

namespace SpriteTextTests
{
    [TestFixture]
    public class TextPreparationTests
    {
        SpriteText text;

        [TestFixtureSetUp]
        public void Open()
        {
            text = TextScene.Text("prepared", "");
        }

        [TestFixtureTearDown]
        public void Close()
        {
            TextScene.Destroy(text);
        }

        [SetUp]
        public void Reset()
        {
            text.maxWidth = 0;
            text.multiline = true;
            text.password = false;
            text.dropMissingGlyphs = false;
            text.colorTagsEnabled = true;
            text.color = Color.white;
            text.ResetLineBreakCount();
        }

        // Mesh colours are stored in 8 bits a channel.
        static void AreNear(Color want, Color got, string what)
        {
            Assert.AreEqual(want.r, got.r, 1f / 255, what + " r");
            Assert.AreEqual(want.g, got.g, 1f / 255, what + " g");
            Assert.AreEqual(want.b, got.b, 1f / 255, what + " b");
            Assert.AreEqual(want.a, got.a, 1f / 255, what + " a");
        }

        Color SlotColor(int k)
        {
            return TextScene.MeshOf(text).colors[4 * k];
        }

        // text, base colour, shown text, the first shown character's colour
        static readonly object[][] kColourTags = {
            new object[] { "#rgb(1,0,0,1)AB", new Color(1, 1, 1, 0.5f), "AB", new Color(1, 0, 0, 0.5f) },
            new object[] { "#rgb(0.5,0.25,1,1)A", new Color(0.5f, 1, 1, 1), "A", new Color(0.25f, 0.25f, 1, 1) },
            new object[] { "#rgb( 1.5e-1 , 0, +1, 1)A", Color.white, "A", new Color(0.15f, 0, 1, 1) },
            new object[] { "#rgb(1,0,0)AB", new Color(0, 1, 0, 1), "AB", new Color(0, 1, 0, 1) },        // 3 parts
            new object[] { "#rgb(1,0,0,1,1)A", new Color(0, 1, 0, 1), "A", new Color(0, 1, 0, 1) },      // 5 parts
            new object[] { "#rgb(x,0,0,1)AB", new Color(0, 0, 1, 1), "AB", new Color(0, 0, 1, 1) },      // not a number
            new object[] { "[#FF0000]A", Color.white, "A", new Color(1, 0, 0, 1) },
            new object[] { "[#00FF001]A", Color.white, "A", new Color(0, 1, 0, 1) },                     // 7th ignored
            new object[] { "[#0000FF80]A", Color.white, "A", new Color(0, 0, 1, 128 / 255f) },
            new object[] { "[#0000FF80]A", new Color(1, 1, 0.5f, 0.5f), "A", new Color(0, 0, 0.5f, 64 / 255f) },
            new object[] { "[#FF00]A", new Color(0, 1, 0, 1), "A", new Color(0, 1, 0, 1) },              // too short
            new object[] { "[#GG0000]A", new Color(0, 1, 0, 1), "A", new Color(0, 1, 0, 1) },            // not hex
            new object[] { "[#FF0000A", Color.white, "", new Color(0, 0, 0, 0) },                         // no closer
        };

        [Test]
        public void ColourTagsBecomeRunsOfColour()
        {
            foreach (object[] c in kColourTags)
            {
                string given = (string)c[0];
                text.color = (Color)c[1];
                text.SetText(given);
                Assert.AreEqual((string)c[2], text.DisplayText, given);
                Assert.AreEqual((string)c[2], text.PlainText, given);
                if (text.DisplayText.Length > 0) AreNear((Color)c[3], SlotColor(0), given);
            }
            // a run lasts to the next tag; the tags take no slot
            text.SetText("A[#FF0000]B#rgb(0,1,0,1)CA");
            Assert.AreEqual("ABCA", text.DisplayText);
            AreNear(Color.white, SlotColor(0), "before the first tag");
            AreNear(new Color(1, 0, 0, 1), SlotColor(1), "the hexadecimal run");
            AreNear(new Color(0, 1, 0, 1), SlotColor(2), "the decimal run");
            AreNear(new Color(0, 1, 0, 1), SlotColor(3), "to the end");
            // tags back to back: the last one colours what follows, and later tags still apply
            text.SetText("[#FF0000][#0000FF]AB[#00FF00]CD[#FF0000]#rgb(0,0,1,1)[#FFFFFF]A");
            Assert.AreEqual("ABCDA", text.DisplayText);
            AreNear(new Color(0, 0, 1, 1), SlotColor(1), "the second of two tags");
            AreNear(new Color(0, 1, 0, 1), SlotColor(2), "a tag after two");
            AreNear(new Color(0, 1, 0, 1), SlotColor(3), "its run");
            AreNear(Color.white, SlotColor(4), "the last of three tags");
            TextScene.AreNear(new Vector3(7 + 6 - 1 + 0, -2, 0), TextScene.Quad(text, 2)[0], "C after A and B");
            // tags off: the markup is text
            text.colorTagsEnabled = false;
            text.SetText("[#FF0000]A");
            Assert.AreEqual("[#FF0000]A", text.DisplayText);
        }

        [Test]
        public void DecimalTagsReadTheSameUnderACommaCulture()
        {
            CultureInfo was = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
            try
            {
                Assert.AreEqual(5f, float.Parse("0.5"), "the runtime's own reading under de-DE");
                text.SetText("#rgb(0.5,1,1,1)A");
                AreNear(new Color(0.5f, 1, 1, 1), SlotColor(0), "0.5 stays a half");
                text.SetText("#rgb(1.000,1,1,1)A");
                AreNear(Color.white, SlotColor(0), "a thousands separator is not read as one");
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = was;
            }
        }

        [Test]
        public void TabsExpandToTheTabSize()
        {
            text.SetText("A\tB");
            Assert.AreEqual("A    B", text.DisplayText);
            Assert.AreEqual("A\tB", text.Text, "the given text keeps its tab");
            TextScene.AreNear(new Vector3(7 + 4 * 4 + 1, -2, 0), TextScene.Quad(text, 5)[0], "B after four spaces");
        }

        [Test]
        public void WrappingTurnsTheLastSpaceIntoALineFeed()
        {
            text.maxWidth = 7.5f;  // just over A's advance
            text.SetText("A B");
            Assert.AreEqual("A\nB", text.DisplayText);
            Assert.AreEqual("A B", text.PlainText);
            Assert.AreEqual(1, text.NewlineInserts.Count);
            Assert.AreEqual(1, text.NewlineInserts[0].index);
            Assert.AreEqual(0, text.NewlineInserts[0].count);
            for (int i = 0; i < 3; ++i)
            {
                Assert.AreEqual(i, text.PlainToShownIndex(i), "identity at " + i);
                Assert.AreEqual(i, text.ShownToPlainIndex(i));
            }
            Assert.AreEqual(1, text.LineBreakCount);
            TextScene.AreNear(new Vector3(1, -13.2f - 2, 0), TextScene.Quad(text, 2)[0], "B on the second line");
        }

        [Test]
        public void AWordWiderThanALineGetsInsertedLineFeeds()
        {
            text.maxWidth = 15;  // one W (advance 11), not two
            text.SetText("WWW");
            Assert.AreEqual("W\nW\nW", text.DisplayText);
            Assert.AreEqual(2, text.NewlineInserts.Count);
            Assert.AreEqual(1, text.NewlineInserts[0].index);
            Assert.AreEqual(1, text.NewlineInserts[0].count);
            Assert.AreEqual(2, text.NewlineInserts[1].index);
            Assert.AreEqual(0, text.PlainToShownIndex(0));
            Assert.AreEqual(2, text.PlainToShownIndex(1), "one higher after the first break");
            Assert.AreEqual(4, text.PlainToShownIndex(2));
            Assert.AreEqual(2, text.ShownToPlainIndex(4));
            // a tagged text records its forced breaks at plain positions
            text.SetText("[#FF0000]WW");
            Assert.AreEqual("W\nW", text.DisplayText);
            Assert.AreEqual("WW", text.PlainText);
            Assert.AreEqual(1, text.NewlineInserts[0].index);
            Assert.AreEqual(1, text.NewlineInserts[0].count);
            Color red = new Color(1, 0, 0, 1);
            AreNear(red, SlotColor(0), "first W");
            AreNear(red, SlotColor(2), "second W");
        }

        [Test]
        public void LineFeedsCountAcrossLayoutsUntilReset()
        {
            text.maxWidth = 100;
            text.SetText("\n\n");
            Assert.AreEqual(2, text.LineBreakCount);
            text.SetText("\n\n");
            Assert.AreEqual(4, text.LineBreakCount);
            text.ResetLineBreakCount();
            Assert.AreEqual(0, text.LineBreakCount);
            text.maxWidth = 0;
            text.SetText("\n\n");
            Assert.AreEqual(0, text.LineBreakCount, "only wrapping counts them");
        }

        [Test]
        public void ASingleLineIsCutWithTheEllipsis()
        {
            text.multiline = false;
            text.SetText("AB\nC");
            Assert.AreEqual("AB...", text.DisplayText);
            Assert.AreEqual(1, text.GetLineCount());
            text.maxWidth = 15;  // AB... is 12 + 6; A... is 7 + 6
            text.SetText("AB\nC");
            Assert.AreEqual("A...", text.DisplayText);
            text.SetText("ABCAB");
            Assert.AreEqual("A...", text.DisplayText);
            text.maxWidth = 30;
            text.SetText("ABCAB");  // 31 wide: ABC (19) and the ellipsis fit
            Assert.AreEqual("ABC...", text.DisplayText);
            text.maxWidth = 3;  // nothing fits beside the ellipsis: every character goes
            text.SetText("ABC");
            Assert.AreEqual("...", text.DisplayText);
            text.SetText("#rgb(1,0,0,1)AB\nC");
            Assert.AreEqual("...", text.DisplayText);
            text.maxWidth = 0;
            text.SetText("#rgb(1,0,0,1)AB\nC");
            Assert.AreEqual("AB...", text.DisplayText);
            AreNear(new Color(1, 0, 0, 1), SlotColor(3), "the ellipsis takes the run's colour");
        }

        // The cut as first written: the line up to its first line feed (then the ellipsis), and
        // if too wide every shorter prefix measured again until it and the ellipsis fit.
        static string ClampedByRemeasuring(SpriteText t, string s)
        {
            int feed = s.IndexOf('\n');
            string line = feed >= 0 ? s.Substring(0, feed) + SpriteText.Ellipsis : s;
            if (t.maxWidth <= 0 || line.Length == 0 || t.GetWidth(line) <= t.maxWidth) return line;
            float e = t.GetWidth(SpriteText.Ellipsis);
            int n = 1;
            for (; n <= line.Length; ++n)
            {
                float w = t.GetWidth(line.Substring(0, line.Length - n));
                if (w + e <= t.maxWidth || w == 0) break;
            }
            return line.Substring(0, line.Length - System.Math.Min(n, line.Length)) + SpriteText.Ellipsis;
        }

        [Test]
        public void TheSingleLineCutIsTheOneEveryShorterPrefixMeasuredAgainFinds()
        {
            // kerned pairs (AB, WA), a glyph the font lacks, line feeds, a tag now and then
            const string letters = "AAABBWWC.* z\n";
            System.Random random = new System.Random(31);
            text.multiline = false;
            for (int round = 0; round < 300; ++round)
            {
                System.Text.StringBuilder b = new System.Text.StringBuilder();
                int length = random.Next(40);
                bool tagged = random.Next(4) == 0;
                if (tagged) b.Append("[#FF8040]");
                while (b.Length < length) b.Append(letters[random.Next(letters.Length)]);
                text.maxWidth = random.Next(5) == 0 ? 0 : 2 + random.Next(80);
                text.characterSpacing = random.Next(3) == 0 ? 1.5f : 1;
                text.SetText(b.ToString());
                string plain = tagged ? b.ToString(9, b.Length - 9) : b.ToString();
                Assert.AreEqual(ClampedByRemeasuring(text, plain), text.DisplayText,
                                "\"" + b + "\" in " + text.maxWidth);
            }
            text.characterSpacing = 1;
        }

        // The hexadecimal body as the invariant culture's parse of each pair reads it.
        Color HexColorByParse(string body)
        {
            if (body.Length < 6) return text.color;
            int[] v = { 0, 0, 0, 255 };
            for (int p = 0; p < (body.Length == 8 ? 4 : 3); ++p)
                if (!int.TryParse(body.Substring(2 * p, 2), NumberStyles.AllowHexSpecifier,
                                  CultureInfo.InvariantCulture, out v[p]))
                    return text.color;
            Color c = text.color;
            return new Color(v[0] / 255f * c.r, v[1] / 255f * c.g, v[2] / 255f * c.b, v[3] / 255f * c.a);
        }

        [Test]
        public void HexBodiesReadAsTheInvariantParseReadsThem()
        {
            // digits of both cases, their neighbours in ASCII, signs, spaces and a full-width digit
            const string characters = "0123456789abcdefABCDEF/:@G`g +-x\uFF11";
            System.Random random = new System.Random(5);
            text.color = new Color(1, 0.5f, 0.25f, 1);
            for (int round = 0; round < 2000; ++round)
            {
                int length = 5 + random.Next(5);
                char[] body = new char[length];
                for (int i = 0; i < length; ++i)
                    body[i] = random.Next(6) == 0 ? characters[random.Next(characters.Length)]
                                                  : characters[random.Next(22)];
                string s = new string(body);
                Assert.AreEqual(HexColorByParse(s), text.ParseHexColor(s), "\"" + s + "\"");
            }
        }

        // The wrapping of an untagged text as first written.
        static string WrappedAsFirstWritten(SpriteText t, string s, System.Collections.Generic.List<int> inserts,
                                            ref int breaks)
        {
            BitmapFont font = t.Font;
            System.Text.StringBuilder b = new System.Text.StringBuilder();
            int lastWhite = -1, lastWhiteSource = -1;
            float remaining = t.maxWidth, unit = t.characterSize / font.FontSize;
            for (int i = 0; i < s.Length; ++i)
            {
                char ch = s[i];
                if (char.IsWhiteSpace(ch))
                {
                    if (ch == '\n')
                    {
                        remaining = t.maxWidth;
                        ++breaks;
                    }
                    lastWhite = b.Length;
                    lastWhiteSource = i;
                }
                b.Append(t.password && ch != '\n' ? t.maskString[0] : ch);
                if (i == lastWhiteSource + 1 || i == 0)
                    remaining -= font.GetAdvance(ch) * unit * t.characterSpacing;
                else
                    remaining -= font.GetAdvance(s[i - 1], ch) * unit * t.characterSpacing;
                if (remaining >= 0) continue;
                if (i == lastWhite)
                    remaining = t.maxWidth;
                else
                    remaining = t.maxWidth - font.GetWidth(b, lastWhite + 1, i) * unit * t.characterSpacing;
                if (remaining >= 0)
                {
                    if (lastWhite >= 0)
                    {
                        b[lastWhite] = '\n';
                        inserts.Add(lastWhiteSource);
                        inserts.Add(0);
                        ++breaks;
                    }
                }
                else if (b.Length > 0)
                {
                    b.Insert(b.Length - 1, '\n');
                    remaining = t.maxWidth - font.GetAdvance(ch) * unit * t.characterSpacing;
                    inserts.Add(i);
                    inserts.Add(1);
                    ++breaks;
                }
            }
            return b.ToString();
        }

        [Test]
        public void WrappingBreaksWhereItsFirstWritingBroke()
        {
            // kerned pairs, a glyph the font lacks, spaces, line feeds, carriage returns, a non-ASCII space
            CheckWrappingAsFirstWritten("AAABBBWWC.* z\n\r\u00A0\u2003", 17);
        }

        [Test]
        public void WrappingWithGlyphsAbove255BreaksWhereItsFirstWritingBroke()
        {
            // pairs kerned between characters below and above 256 both ways, and between two above
            string descriptor =
                "info face=\"Wide\" size=10\ncommon lineHeight=12 base=8 scaleW=64 scaleH=64 pages=1\n" +
                "page id=0 file=\"wide.png\"\nchars count=5\n";
            foreach (int id in new[] { 32, 65, 66, 0x100, 0x416 })
                descriptor += "char id=" + id + " x=0 y=0 width=5 height=8 xoffset=0 yoffset=0 xadvance=" +
                              (id == 32 ? 4 : 5 + id % 3) + " page=0 chnl=15\n";
            descriptor += "kernings count=5\nkerning first=65 second=256 amount=-2\n" +
                          "kerning first=256 second=65 amount=-1\nkerning first=256 second=1046 amount=-3\n" +
                          "kerning first=1046 second=1046 amount=2\nkerning first=65 second=66 amount=-1\n";
            text.SetFont(BitmapFont.FromText(descriptor, "wide.fnt"), TextScene.FixtureMaterial);
            try
            {
                CheckWrappingAsFirstWritten("AAB\u0100\u0100\u0416\u0416 AB\u0100\u0416\n\u2003", 23);
            }
            finally
            {
                text.SetFont(TextScene.FixtureDefinition, TextScene.FixtureMaterial);
            }
        }

        // A font of the characters with the advances, kerned by the pairs (first, second, amount).
        static BitmapFont FontOf(string ids, int[] advances, int[] pairs)
        {
            string descriptor = "info face=\"Made\" size=10\ncommon lineHeight=12 base=8 scaleW=64 scaleH=64 " +
                                "pages=1\npage id=0 file=\"made.png\"\nchars count=" + ids.Length + "\n";
            for (int k = 0; k < ids.Length; ++k)
                descriptor += "char id=" + (int)ids[k] + " x=0 y=0 width=5 height=8 xoffset=0 yoffset=0 xadvance=" +
                              advances[k] + " page=0 chnl=15\n";
            descriptor += "kernings count=" + pairs.Length / 3 + "\n";
            for (int k = 0; k < pairs.Length; k += 3)
                descriptor +=
                    "kerning first=" + pairs[k] + " second=" + pairs[k + 1] + " amount=" + pairs[k + 2] + "\n";
            return BitmapFont.FromText(descriptor, "made.fnt");
        }

        [Test]
        public void WrappingWithOtherAdvancesBreaksWhereItsFirstWritingBroke()
        {
            // uneven advances; then a pair kerned below nothing, a glyph of no advance and one
            // going back
            BitmapFont[] fonts = {
                FontOf(" ABCDE", new[] { 3, 5, 7, 11, 13, 17 }, new[] { 65, 66, -2, 67, 65, -1, 32, 65, 1 }),
                FontOf(" ABCDE", new[] { 4, 5, 0, -3, 23, 6 }, new[] { 65, 65, -7, 68, 32, 2, 32, 65, -1 }),
            };
            try
            {
                for (int k = 0; k < fonts.Length; ++k)
                {
                    text.SetFont(fonts[k], TextScene.FixtureMaterial);
                    CheckWrappingAsFirstWritten("ABCDEAB CDE  \n.\u00A0", 29 + k);
                }
            }
            finally
            {
                text.SetFont(TextScene.FixtureDefinition, TextScene.FixtureMaterial);
            }
        }

        // Short texts and long ones (the long ones wrap by runs of advances), at one local unit a
        // texel and at another size.
        void CheckWrappingAsFirstWritten(string letters, int seed)
        {
            float size = text.characterSize;
            System.Random random = new System.Random(seed);
            for (int round = 0; round < 400; ++round)
            {
                bool longer = random.Next(3) == 0;
                char[] chars = new char[longer ? 20 + random.Next(400) : random.Next(60)];
                for (int i = 0; i < chars.Length; ++i)
                    chars[i] = letters[random.Next(random.Next(4) == 0 ? letters.Length : 12)];
                string s = new string(chars);
                bool summed = longer && random.Next(2) == 0;
                text.SetCharacterSize(summed || random.Next(3) == 0 ? size * 0.7f : size);
                text.characterSpacing = summed || random.Next(3) == 0 ? 1.3f : 1;
                text.maxWidth = 3 + random.Next(longer ? 200 : 70);
                if (summed)
                {
                    // a width that the first k advances sum to, k a multiple of four: the width
                    // left lands on zero or a bit beside it, at the end of a run of advances,
                    // where subtracting them in another order than the first writing's shows
                    float unit = text.characterSize / text.Font.FontSize, sum = 0;
                    int k = System.Math.Min(4 * (1 + random.Next(15)), s.Length);
                    for (int i = 0; i < k; ++i)
                        sum += (i == 0 || (char.IsWhiteSpace(s[i - 1]) && !char.IsWhiteSpace(s[i]))
                                    ? text.Font.GetAdvance(s[i])
                                    : text.Font.GetAdvance(s[i - 1], s[i])) *
                               unit * text.characterSpacing;
                    if (sum > 0) text.maxWidth = sum;
                }
                text.password = random.Next(5) == 0;
                text.ResetLineBreakCount();
                text.SetText(s);
                System.Collections.Generic.List<int> inserts = new System.Collections.Generic.List<int>();
                int breaks = 0;
                string what = "\"" + s + "\" in " + text.maxWidth;
                Assert.AreEqual(WrappedAsFirstWritten(text, s, inserts, ref breaks), text.DisplayText, what);
                Assert.AreEqual(breaks, text.LineBreakCount, what);
                System.Collections.Generic.List<int> got = new System.Collections.Generic.List<int>();
                foreach (SpriteText.NewlineInsertInfo info in text.NewlineInserts)
                {
                    got.Add(info.index);
                    got.Add(info.count);
                }
                CollectionAssert.AreEqual(inserts, got, what);
            }
            text.characterSpacing = 1;
            text.SetCharacterSize(size);
        }

        [Test]
        public void PasswordsShowTheMask()
        {
            text.password = true;
            text.SetText("A\nB");
            Assert.AreEqual("***", text.DisplayText, "without wrapping line feeds are masked too");
            Assert.AreEqual("A\nB", text.PlainText);
            text.maxWidth = 7.5f;
            text.SetText("A B");
            Assert.AreEqual("*\n*", text.DisplayText, "wrapping keeps its line feeds");
            text.maxWidth = 0;
            text.SetText("[#FF0000]A(B\nC");
            Assert.AreEqual("***", text.DisplayText, "a tagged text masks only characters the font has");
            text.multiline = false;
            text.SetText("AB\nC");
            Assert.AreEqual("*****", text.DisplayText, "the ellipsis is masked as well");
            text.maskString = "";
            text.multiline = true;
            text.SetText("AB");
            Assert.AreEqual("**", text.DisplayText, "an empty mask is the default again");
            Assert.AreEqual(SpriteText.DefaultMask, text.maskString);
        }

        [Test]
        public void TheGlyphFilterKeepsTagsTheFontCanShow()
        {
            text.dropMissingGlyphs = true;
            text.SetText("AxB");
            Assert.AreEqual("AB", text.DisplayText);
            Assert.AreEqual("AB", text.Text, "the stored text is the filtered one");
            // the fixture font has neither r, g nor b: the opener does not survive the filter
            text.SetText("#rgb(1,0,0,1)A");
            Assert.AreEqual("#(,,,)A", text.DisplayText);
            text.SetText("[#]A");
            Assert.AreEqual("A", text.DisplayText,
                            "the hexadecimal opener survives; its short body is the base colour");
        }

        // The tags of a text shown on lines as first written: both openers searched for, their
        // places sorted and the display built in a builder; each run then colours the
        // characters from its start to the end, in order; the display and the colours.
        static string TaggedAsFirstWritten(SpriteText t, string s, out Color[] colours)
        {
            var places = new System.Collections.Generic.List<int>();
            foreach (string opener in new[] { SpriteText.ColorTags[0], SpriteText.ColorTags[1] })
                for (int at = s.IndexOf(opener, System.StringComparison.Ordinal); at >= 0;
                     at = s.IndexOf(opener, at + 1, System.StringComparison.Ordinal))
                    places.Add(at);
            colours = new Color[s.Length];
            if (places.Count == 0)
            {
                for (int j = 0; j < s.Length; ++j) colours[j] = t.color;
                return s;
            }
            places.Sort();
            places.Add(-1);
            var starts = new System.Collections.Generic.List<int>();
            var runs = new System.Collections.Generic.List<Color>();
            System.Text.StringBuilder b = new System.Text.StringBuilder();
            int k = 0, i = 0;
            while (i < s.Length)
            {
                while (places[k] >= 0 && places[k] < i) ++k;
                if (i == places[k])
                {
                    bool hex = string.CompareOrdinal(s, i, "[#", 0, 2) == 0;
                    int open = i + (hex ? 2 : 5);
                    int closing = s.IndexOf(hex ? ']' : ')', i);
                    int m = closing < 0 ? s.Length - open : closing - open;
                    starts.Add(b.Length);
                    string body = s.Substring(open, m);
                    runs.Add(hex ? t.ParseHexColor(body) : t.ParseDecimalColor(body));
                    i = open + m + 1;
                    ++k;
                }
                else
                {
                    int end = places[k] < 0 ? s.Length : places[k];
                    b.Append(s, i, end - i);
                    i = end;
                }
            }
            if (starts.Count == 0)
            {
                starts.Add(0);
                runs.Add(t.color);
            }
            // every run from its start on, later ones over earlier ones
            string display = b.ToString();
            for (int j = 0; j < display.Length; ++j) colours[j] = t.color;
            for (int r = 0; r < starts.Count; ++r)
                for (int j = starts[r]; j < display.Length; ++j) colours[j] = runs[r];
            return display;
        }

        [Test]
        public void TaggedTextsPrepareAsFirstWritten()
        {
            // whole tags, bad and unclosed bodies, openers inside bodies, stray markup and tags
            // back to back, between letters, spaces and line feeds
            string[] pieces = { "A", "B", "W", " ", "\n", "[#FF8040]", "[#00FF0080]", "[#12]", "[#GG0000]",
                                "#rgb(0.5,1,0.25,1)", "#rgb(1,0,0)", "#rgb(", "[#", "[", "]", "#", "(", ")",
                                ",", "[#rgb(0,0,1,1)]", "#rgb(1,[#FF0000]0,1,1)", "##rgb(", "[[#0000FF]" };
            var field = typeof(SpriteText).GetField("characterColors",
                                                    System.Reflection.BindingFlags.NonPublic |
                                                        System.Reflection.BindingFlags.Instance);
            System.Random random = new System.Random(11);
            text.color = new Color(0.5f, 1, 0.75f, 1);
            for (int round = 0; round < 1500; ++round)
            {
                System.Text.StringBuilder b = new System.Text.StringBuilder();
                int count = random.Next(round < 1000 ? 12 : 120);
                for (int p = 0; p < count; ++p) b.Append(pieces[random.Next(pieces.Length)]);
                string given = b.ToString();
                Color[] want;
                string display = TaggedAsFirstWritten(text, given, out want);
                text.BuildDisplayText(given);
                Assert.AreEqual(display, text.DisplayText, given);
                Assert.AreEqual(display, text.PlainText, given);
                Color[] got = (Color[])field.GetValue(text);
                for (int j = 0; j < display.Length; ++j) Assert.AreEqual(want[j], got[j], given + " at " + j);
                // wrapped, the same tags come out of the same plain text
                text.maxWidth = 40;
                text.BuildDisplayText(given);
                Assert.AreEqual(display, text.PlainText, "wrapped: " + given);
                text.maxWidth = 0;
            }
        }

        // A tag inside another tag's body is swallowed by it; the text after it is still shown.
        [Test]
        public void ATagInsideAnotherTagsBodyIsSwallowed()
        {
            text.SetText("#rgb(1,0,[#00FF00]0,1)AB");
            Assert.AreEqual("AB", text.DisplayText);
            text.maxWidth = 100;
            text.SetText("[#FF0000#rgb(1,1,1,1)]AB");
            Assert.AreEqual("AB", text.DisplayText);
        }
    }
}
