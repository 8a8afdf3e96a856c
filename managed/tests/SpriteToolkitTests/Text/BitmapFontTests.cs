// Bitmap-font descriptors: the character table, kerning on the second character, scale,
// measuring, line ends and culture, and the refusal of malformed descriptors.
using System.Globalization;
using System.Threading;
using KorvaEngine;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class BitmapFontTests
    {
        // A 128 x 64 atlas: A (65), B (66), V (86) and a space; V after A kerns by -2, and a pair
        // for the unknown "Z" (90) is counted and ignored.
        const string kDescriptor =
            "info face=\"Test Sans Book\" size=-16 bold=0 scale=1\n" +
            "common lineHeight=19 base=15 scaleW=128 scaleH=64 pages=1 packed=0\n" +
            "page id=0 file=\"test.png\"\n" +
            "chars count=4\n" +
            "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=3 xadvance=11 page=0 chnl=15\n" +
            "char id=66 x=10 y=0 width=9 height=12 xoffset=0.5 yoffset=3 xadvance=10 page=0 chnl=15\n" +
            "char id=86 x=20 y=16 width=11 height=12 xoffset=0 yoffset=3 xadvance=11 page=0 chnl=15\n" +
            "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n" +
            "kernings count=2\n" +
            "kerning first=65 second=86 amount=-2\n" +
            "kerning first=65 second=90 amount=-1\n";

        static BitmapFont Font(string text)
        {
            return BitmapFont.FromText(text, "test.fnt");
        }

        [Test]
        public void TheTableHoldsWhatTheDescriptorSays()
        {
            BitmapFont font = Font(kDescriptor);
            Assert.AreEqual("Test", font.Face);  // the first word of a quoted face
            Assert.AreEqual(16, font.FontSize);
            Assert.AreEqual(19, font.LineHeight);
            Assert.AreEqual(15, font.Baseline);
            Assert.AreEqual(5, font.CharSlots);  // count + 1
            BitmapFontChar v = font.GetChar('V');
            Assert.AreEqual(86, v.id);
            Assert.AreEqual(20f / 128, v.uvRect.x, 1e-7f);
            Assert.AreEqual(1 - 16f / 64 - 12f / 64, v.uvRect.y, 1e-7f);
            Assert.AreEqual(11f / 128, v.uvRect.width, 1e-7f);
            Assert.AreEqual(12f / 64, v.uvRect.height, 1e-7f);
            Assert.AreEqual(new Vector2(0.5f, -3), font.GetChar('B').offset);
            Assert.AreEqual(-2f, v.GetKerning('A'));  // kept on the second character
            Assert.AreEqual(0f, font.GetChar('A').GetKerning('V'));
            Assert.IsFalse(font.HasChar('Z'));
            Assert.AreEqual(2, font.KerningCount);
        }

        [Test]
        public void MeasuringAddsAdvancesAndKerning()
        {
            BitmapFont font = Font(kDescriptor);
            // (text, width)
            object[][] cases = {
                new object[] { "", 0f }, new object[] { "A", 11f }, new object[] { "AV", 11f + 11 - 2 },
                new object[] { "VA", 22f }, new object[] { "AZV", 22f },  // V kerns against Z: nothing
                new object[] { "A B", 26f }, new object[] { "?", 0f },
            };
            foreach (object[] c in cases) Assert.AreEqual((float)c[1], font.GetWidth((string)c[0]), (string)c[0]);
            Assert.AreEqual(20f, font.GetWidth("BAV", 1, 2));
            Assert.AreEqual(20f, font.GetWidth("BAV", 1, 99));
            Assert.AreEqual(0f, font.GetWidth("BAV", 2, 1));
            Assert.AreEqual(0f, font.GetWidth("BAV", 3, 3));
            Assert.AreEqual(20f, font.GetWidth(new System.Text.StringBuilder("BAV"), 1, 2));
            Assert.AreEqual(9f, font.GetAdvance('A', 'V'));
            Assert.AreEqual(0f, font.GetAdvance('Q'));
            Assert.AreEqual("A[#](V,)\n\tB", font.DropMissingGlyphs("A[#1](Vz,)\n\tBq"));  // the font has no digits
        }

        [Test]
        public void ScaleLineEndsAndCultureChangeNothingElse()
        {
            BitmapFont plain = Font(kDescriptor);
            BitmapFont doubled = Font(kDescriptor.Replace("scale=1", "scale=-2"));
            Assert.AreEqual(2f, doubled.PixelScale);
            Assert.AreEqual(22f, doubled.GetChar('A').xAdvance);
            Assert.AreEqual(-4f, doubled.GetChar('V').GetKerning('A'));
            Assert.AreEqual(plain.GetChar('B').offset, doubled.GetChar('B').offset);
            Assert.AreEqual(plain.GetChar('V').uvRect, doubled.GetChar('V').uvRect);
            BitmapFont crlf = Font(kDescriptor.Replace("\n", "\r\n"));
            Assert.AreEqual(plain.GetWidth("AVB A"), crlf.GetWidth("AVB A"));
            Assert.AreEqual(-2f, crlf.GetChar('V').GetKerning('A'));
            Assert.AreEqual(plain.GetChar('B').offset, crlf.GetChar('B').offset);
            CultureInfo was = Thread.CurrentThread.CurrentCulture;
            try
            {
                Thread.CurrentThread.CurrentCulture = new CultureInfo("de-DE");
                BitmapFont german = Font(kDescriptor);
                Assert.AreEqual(new Vector2(0.5f, -3), german.GetChar('B').offset);
            }
            finally
            {
                Thread.CurrentThread.CurrentCulture = was;
            }
            // an indented char line ends the list
            BitmapFont cut = Font(kDescriptor.Replace("char id=86", " char id=86"));
            Assert.IsTrue(cut.HasChar('B'));
            Assert.IsFalse(cut.HasChar('V'));
        }

        // GetWidth as it was summed before the amounts after low first characters had their own
        // table: every pair read from the character's map.
        static float WidthFromMaps(BitmapFont font, string s, int first, int last)
        {
            if (first >= s.Length || first > last) return 0;
            if (last > s.Length - 1) last = s.Length - 1;
            float width = font.GetAdvance(s[first]);
            for (int i = first + 1; i <= last; ++i)
            {
                BitmapFontChar c = font.GetChar(s[i]);
                if (c == null) continue;
                float amount = 0;
                if (c.kerning != null) c.kerning.TryGetValue(s[i - 1], out amount);
                width += c.xAdvance + amount;
            }
            return width;
        }

        [Test]
        public void KerningAndWidthsMatchTheMapsOnGeneratedFonts()
        {
            System.Random random = new System.Random(7);
            for (int round = 0; round < 12; ++round)
            {
                // characters below and above 256; pairs after characters the font lacks too, and
                // one character that follows every low first character
                System.Collections.Generic.List<int> ids = new System.Collections.Generic.List<int>();
                for (int id = 32; id < 127; ++id) ids.Add(id);
                for (int id = 250; id < 270; ++id) ids.Add(id);
                ids.Add(0x410);
                System.Text.StringBuilder d = new System.Text.StringBuilder();
                d.Append("info face=\"Gen\" size=16" + (round % 3 == 2 ? " scale=1.5" : "") + "\n");
                d.Append("common lineHeight=19 base=15 scaleW=256 scaleH=256 pages=1\npage id=0 file=\"g.png\"\n");
                d.Append("chars count=" + ids.Count + "\n");
                foreach (int id in ids)
                    d.Append("char id=" + id + " x=0 y=0 width=8 height=12 xoffset=0 yoffset=0 xadvance=" +
                             (5 + random.Next(7)) + " page=0 chnl=15\n");
                System.Collections.Generic.HashSet<int> pairs = new System.Collections.Generic.HashSet<int>();
                System.Collections.Generic.List<string> lines = new System.Collections.Generic.List<string>();
                for (int k = 0; k < 600; ++k)
                {
                    int first = random.Next(3) == 0 ? random.Next(0, 300) : 'A' + random.Next(20);
                    int second = ids[random.Next(round % 2 == 0 ? 30 : ids.Count)];
                    if (k < 256) { first = k; second = 'Q'; }
                    if (pairs.Add(first << 16 | second))
                        lines.Add("kerning first=" + first + " second=" + second + " amount=" + (random.Next(7) - 3));
                }
                d.Append("kernings count=" + lines.Count + "\n");
                foreach (string line in lines) d.Append(line + "\n");
                BitmapFont font = Font(d.ToString());
                for (int pass = 0; pass < 2; ++pass)
                {
                    if (pass == 1) font.SetPixelScale(0.75f);  // the amounts are scaled again
                    for (int t = 0; t < 40; ++t)
                    {
                        char[] text = new char[random.Next(1, 60)];
                        for (int i = 0; i < text.Length; ++i)
                            text[i] = random.Next(8) == 0 ? (char)random.Next(0, 300) : (char)ids[random.Next(40)];
                        string s = new string(text);
                        Assert.AreEqual(WidthFromMaps(font, s, 0, s.Length - 1), font.GetWidth(s), s);
                        int from = random.Next(s.Length), last = from + random.Next(20);
                        Assert.AreEqual(WidthFromMaps(font, s, from, last), font.GetWidth(s, from, last), s);
                    }
                    foreach (int id in ids)
                    {
                        BitmapFontChar c = font.GetChar((char)id);
                        for (int first = 0; first < 300; ++first)
                        {
                            float amount = 0;
                            if (c.kerning != null) c.kerning.TryGetValue((char)first, out amount);
                            Assert.AreEqual(amount, c.GetKerning((char)first), id + " after " + first);
                        }
                    }
                }
            }
        }

        [Test]
        public void MalformedDescriptorsAreRefusedWithTheirLine()
        {
            // (change, the message's end, its line)
            object[][] cases = {
                new object[] { kDescriptor.Replace(" size=-16", ""), "missing key size", 1 },
                new object[] { kDescriptor.Replace("char id=66", "char id=65"), "character id 65 twice", 6 },
                new object[] { kDescriptor.Replace("char id=66", "char id=70000"),
                               "character id 70000 is beyond 16 bits", 6 },
                new object[] { kDescriptor.Replace("x=10 y=0", "x=1,5 y=0"), "x: expected a number, not 1,5", 6 },
                new object[] { kDescriptor.Replace("chars count=4", "chars count=-4"), "a negative character count -4",
                               4 },
                new object[] { kDescriptor.Replace("kerning first=65 second=90", "kerning first=65 second=86"),
                               "kerning pair 65, 86 twice", 11 },
            };
            foreach (object[] c in cases)
            {
                BitmapFontFormatException e = Assert.Throws<BitmapFontFormatException>(() => Font((string)c[0]));
                StringAssert.EndsWith((string)c[1], e.Message);
                StringAssert.StartsWith("bitmap font test.fnt, line " + c[2] + ":", e.Message);
            }
            // a huge count takes no more slots than there are lines after it
            BitmapFont huge = Font(kDescriptor.Replace("chars count=4", "chars count=2147483647"));
            Assert.AreEqual(9, huge.CharSlots);  // the 8 lines after the chars line, plus one
            Assert.IsTrue(huge.HasChar('V'));
            // a chars line without "=" leaves no table: its char lines are refused
            Assert.Throws<BitmapFontFormatException>(() => Font(kDescriptor.Replace("chars count=4", "chars count 4")));
            // two pages: logged, the rest loads
            Assert.IsTrue(Font(kDescriptor.Replace("pages=1", "pages=2")).HasChar('A'));
        }
    }
}
