// The font registry on text assets korva-mkdata wrote: one font per asset, and a bad descriptor
// reported once with its asset and line, registering nothing (bundle only: scripts cannot make
// text assets).
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class FontRegistryTests
    {

        [Test]
        public void OneFontPerAssetAndNoneForABadOne()
        {
            if (!EngineHost.hasBundle) return;
            TextAsset good = (TextAsset)Resources.Load("fonts/good"),
                      bad = (TextAsset)Resources.Load("fonts/duplicate");
            Assert.IsNotNull(good);
            Assert.IsNull(BitmapFontRegistry.GetFont(null));
            BitmapFont font = BitmapFontRegistry.GetFont(good);
            Assert.AreSame(font, BitmapFontRegistry.GetFont(good));
            Assert.AreEqual(12f, font.GetWidth("AB"));
            int count = BitmapFontRegistry.Count;
            EngineHost.ClearLog();
            Assert.IsNull(BitmapFontRegistry.GetFont(bad));
            StringAssert.Contains("bitmap font Duplicate Font, line 6: character id 65 twice", EngineHost.ReadLog());
            Assert.AreEqual(count, BitmapFontRegistry.Count);
            Assert.AreEqual(12f, BitmapFontRegistry.GetFont(good).GetWidth("AB"));
        }
    }
}
