// Bitmap fonts as our writer makes them (tools/fontbake/bitmap_font.py over the baked DejaVu Sans):
// the reader's characters and kerning equal the descriptor's own record, as an independent parse
// computes it, and HarfBuzz (hb-shape on the same face and size) gives the same advances, kerning
// pairs and string widths; the CR-LF copy unix2dos makes loads the same, and scale 2 doubles
// advances and kerning only. The test run names the folder and the face
// (SpriteToolkitTests.GeneratedFont); without them the fixture is skipped.
using KorvaTestHost;
using System;
using System.Collections.Generic;
using System.IO;
using KorvaEngine;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class GeneratedFontTests
    {
        const string kOracle = @"
import re, subprocess, sys
path, face = sys.stdin.readline().strip(), sys.stdin.readline().strip()
lines = open(path, newline='').read().split('\n')
common = dict(kv.split('=', 1) for kv in [l for l in lines if l.startswith('common ')][0].split()[1:])
info = dict(kv.split('=', 1) for kv in re.findall(r'(\w+=""[^""]*""|\w+=\S+)', [l for l in lines if l.startswith('info ')][0]))
W, H, size = float(common['scaleW']), float(common['scaleH']), abs(int(info['size']))
chars = []
for l in lines:
    fields = dict(kv.split('=') for kv in l.split()[1:]) if l.startswith(('char ', 'kerning ')) else {}
    if l.startswith('char '):
        x, y, w, h = (float(fields[k]) for k in ('x', 'y', 'width', 'height'))
        chars.append(int(fields['id']))
        print('char %s %.9g %.9g %.9g %.9g %s %d %s' % (fields['id'], x / W, 1 - y / H - h / H, w / W, h / H,
              fields['xoffset'], -int(fields['yoffset']), fields['xadvance']))
    elif l.startswith('kerning '):
        print('kern %s %s %s' % (fields['first'], fields['second'], fields['amount']))
def shape(texts, features):
    out = subprocess.run(['hb-shape', face, '--font-size=%d' % size, '--no-glyph-names', '--no-clusters',
                          '--text-file=/dev/stdin'] + features, input='\n'.join(texts) + '\n',
                         capture_output=True, text=True, check=True).stdout
    return [[int(a) for a in re.findall(r'\+(-?\d+)', l)] for l in out.splitlines()]
printable = [chr(c) for c in chars if c > 32]
for c, advances in zip(chars, shape([chr(c) for c in chars], [])):
    print('hbadv %d %d' % (c, advances[0]))
pairs = [a + b for a in printable for b in printable]
for p, kerned, plain in zip(pairs, shape(pairs, []), shape(pairs, ['--features=-kern'])):
    if kerned[0] != plain[0]:
        print('hbkern %d %d %d' % (ord(p[0]), ord(p[1]), kerned[0] - plain[0]))
for s in sys.stdin.read().split('\n'):
    if s:
        print('hbwidth %d %s' % (sum(shape([s], ['--features=-liga'])[0]), s))  # a bitmap font has no ligatures
";
        static readonly string[] kSentences = { "AVATAR Tower", "Yo, LT! \"Wolf\" (7.5 kg)", "fi ff Te Vo P." };

        string folder;
        string face;

        [TestFixtureSetUp]
        public void Open()
        {
            folder = Environment.GetEnvironmentVariable("KORVA_GENERATED_FONTS");
            face = Environment.GetEnvironmentVariable("KORVA_FONT_FACE");
        }

        BitmapFont Load(string file, out string path)
        {
            if (folder == null || face == null) Assert.Ignore("run by SpriteToolkitTests.GeneratedFont");
            path = Path.Combine(folder, file);
            return BitmapFont.FromText(File.ReadAllText(path), file);
        }

        [Test]
        public void TheReaderAndHarfBuzzAgreeWithTheWriter()
        {
            string path;
            BitmapFont font = Load("dejavu.fnt", out path);
            string[] answers =
                PythonOracle.Run(kOracle, path + "\n" + face + "\n" + string.Join("\n", kSentences) + "\n");
            int chars = 0, pairs = 0, hbPairs = 0, widths = 0;
            foreach (string answer in answers)
            {
                string[] w = answer.Split(new[] { ' ' }, 3);
                string[] v = answer.Split(' ');
                switch (w[0])
                {
                    case "char":
                    {
                        BitmapFontChar c = font.GetChar((char)int.Parse(v[1]));
                        Assert.IsNotNull(c, answer);
                        Assert.AreEqual(F(v[2]), c.uvRect.x, 1e-6f, answer);
                        Assert.AreEqual(F(v[3]), c.uvRect.y, 1e-6f, answer);
                        Assert.AreEqual(F(v[4]), c.uvRect.width, 1e-6f, answer);
                        Assert.AreEqual(F(v[5]), c.uvRect.height, 1e-6f, answer);
                        Assert.AreEqual(new Vector2(F(v[6]), F(v[7])), c.offset, answer);
                        Assert.AreEqual(F(v[8]), c.xAdvance, answer);
                        ++chars;
                        break;
                    }
                    case "kern":
                        Assert.AreEqual(F(v[3]), font.GetChar((char)int.Parse(v[2])).GetKerning((char)int.Parse(v[1])),
                                        answer);
                        ++pairs;
                        break;
                    case "hbadv":
                        Assert.AreEqual(F(v[2]), font.GetAdvance((char)int.Parse(v[1])), answer);
                        break;
                    case "hbkern":
                        Assert.AreEqual(F(v[3]), font.GetChar((char)int.Parse(v[2])).GetKerning((char)int.Parse(v[1])),
                                        answer);
                        ++hbPairs;
                        break;
                    case "hbwidth":
                        Assert.AreEqual(F(v[1]), font.GetWidth(w[2]), answer);
                        ++widths;
                        break;
                }
            }
            Assert.AreEqual(95, chars);
            Assert.Greater(pairs, 100, "the face's real kerning pairs");
            Assert.AreEqual(pairs, font.KerningCount);
            Assert.AreEqual(pairs, hbPairs, "HarfBuzz kerns the same pairs, no more");
            Assert.AreEqual(kSentences.Length, widths);
        }

        static float F(string s)
        {
            return float.Parse(s, System.Globalization.CultureInfo.InvariantCulture);
        }

        [Test]
        public void TheCrLfCopyAndTheDoubledScaleLoadAsExpected()
        {
            string path, crlfPath;
            BitmapFont font = Load("dejavu.fnt", out path);
            BitmapFont crlf = Load("dejavu-crlf.fnt", out crlfPath);
            StringAssert.Contains("\r\n", File.ReadAllText(crlfPath));
            string text = File.ReadAllText(path);
            BitmapFont doubled = BitmapFont.FromText(text.Replace("info face=", "info scale=2 face="), "dejavu-2x.fnt");
            Assert.AreEqual(font.CharSlots, crlf.CharSlots);
            Assert.AreEqual(font.KerningCount, crlf.KerningCount);
            Assert.AreEqual(font.LineHeight, crlf.LineHeight);
            for (int id = 32; id < 127; ++id)
            {
                char c = (char)id;
                BitmapFontChar a = font.GetChar(c), b = crlf.GetChar(c), d = doubled.GetChar(c);
                Assert.AreEqual(a.uvRect, b.uvRect, c.ToString());
                Assert.AreEqual(a.offset, b.offset, c.ToString());
                Assert.AreEqual(a.xAdvance, b.xAdvance, c.ToString());
                Assert.AreEqual(a.uvRect, d.uvRect, c.ToString());
                Assert.AreEqual(a.offset, d.offset, c.ToString());
                Assert.AreEqual(2 * a.xAdvance, d.xAdvance, c.ToString());
                for (int p = 32; p < 127; ++p)
                {
                    Assert.AreEqual(a.GetKerning((char)p), b.GetKerning((char)p));
                    Assert.AreEqual(2 * a.GetKerning((char)p), d.GetKerning((char)p));
                }
            }
            foreach (string s in kSentences) Assert.AreEqual(2 * font.GetWidth(s), doubled.GetWidth(s), s);
        }
    }
}
