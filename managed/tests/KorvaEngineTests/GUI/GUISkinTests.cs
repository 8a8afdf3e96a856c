// Skins and their settings on the whole engine: slots and custom styles found by name in any
// case, the one red error style for a name no style has, activation, and the text fields'
// settings with the platform's flash speed.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUISkinTests
    {
        [Test]
        public void StylesAreFoundByNameInAnyCase()
        {
            GUISkin skin = new GUISkin();
            GUIStyle big = new GUIStyle();
            big.name = "BigTitle";
            GUIStyle later = new GUIStyle();
            later.name = "bigtitle";
            GUIStyle button = new GUIStyle();
            button.name = "Button";
            skin.customStyles = new[] { big, null, later, button };
            Assert.AreSame(later, skin.LookupStyle("BIGTITLE"), "the later of two names wins");
            Assert.AreSame(button, skin.LookupStyle("button"), "a custom style replaces the slot");
            Assert.IsNotNull(skin.box, "empty slots get styles");
            foreach (string name in new[] { "box", "BOX", "Box" })
                Assert.AreSame(skin.box, skin.LookupStyle(name));
            Assert.AreEqual("textfield", skin.textField.name);
            Assert.AreSame(skin.window, skin.LookupStyle("Window"));
            Assert.IsNull(skin.LookupStyle("nothing"));

            // Built once: a later slot change does not reach lookups.
            GUIStyle replaced = new GUIStyle();
            skin.label = replaced;
            Assert.AreNotSame(replaced, skin.LookupStyle("label"));
        }

        [Test]
        public void AMissingNameGivesTheRedErrorStyleWithAWarning()
        {
            GUISkin skin = GUIUtility.BuiltInSkin(0);
            EngineHost.ClearLog();
            GUIStyle first = skin.StyleOrError("no such style");
            string log = EngineHost.ReadLog();
            StringAssert.Contains("no such style", log);
            StringAssert.Contains("'GameSkin'", log, "the warning names the skin");
            StringAssert.Contains("outside OnGUI", log, "and that no event is being handled");
            Assert.AreSame(GUISkin.error, first);
            Assert.AreSame(first, skin.StyleOrError("another"));
            Assert.AreEqual(Color.red, first.normal.textColor);
            Assert.IsTrue(first.stretchHeight);

            // Inside a GUI pass the warning names the event being handled.
            GameObject holder = new GameObject("skin warning probe");
            GUIProbe probe = holder.AddComponent<GUIProbe>();
            probe.skin = new GUISkin();
            GUIStyle inRepaint = null;
            probe.draw = () =>
            {
                if (Event.current.type == EventType.Repaint)
                    inRepaint = skin.StyleOrError("missing in repaint");
            };
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            Object.DestroyImmediate(holder);
            log = EngineHost.ReadLog();
            Assert.AreSame(first, inRepaint);
            StringAssert.Contains("'missing in repaint' in skin 'GameSkin' Repaint", log);
        }

        [Test]
        public void ActivatingMakesTheSkinCurrentAndItsFontTheDefault()
        {
            GUISkin skin = new GUISkin();
            skin.Activate();
            Assert.AreSame(skin, GUISkin.current);
            // A skin without a font measures with the built-in one.
            float builtIn = new GUIStyle().lineHeight;
            Assert.Greater(builtIn, 0);
            Object[] fonts = Resources.FindObjectsOfTypeAll(typeof(Font));
            Assert.IsNotEmpty(fonts, "the built-in font is loaded");
            skin.font = (Font)fonts[0];
            skin.Activate();
            Assert.AreEqual(builtIn, new GUIStyle().lineHeight);
            new GUISkin().Activate();
            Assert.AreEqual(builtIn, new GUIStyle().lineHeight, "none selects the built-in font again");
        }

        [Test]
        public void SettingsDefaults()
        {
            GUISettings settings = new GUISettings();
            Assert.AreEqual(2.0f, settings.cursorFlashSpeed, "the platform's speed");
            settings.cursorFlashSpeed = 0;
            Assert.AreEqual(0f, settings.cursorFlashSpeed, "0 never flashes");
            Assert.AreEqual(Color.white, settings.cursorColor);
            Assert.AreEqual(new Color(0.5f, 0.5f, 1, 1), settings.selectionColor);
            Assert.IsNotNull(new GUISkin().settings);
        }

        [Test]
        public void NamesConvertThroughTheCurrentSkin()
        {
            GUISkin skin = new GUISkin();
            skin.Activate();
            GUIStyle byName = "Button";
            Assert.AreSame(skin.button, byName);
            GUIStyle missing = "nope";
            Assert.AreSame(GUISkin.error, missing);
            Assert.AreSame(GUIStyle.none, GUIStyle.none);
        }

        [Test]
        public void ContentTemporariesAndHints()
        {
            GUIContentItem a = GUIContentItem.Reuse("Fire");
            GUIContentItem b = GUIContentItem.Reuse("Hold");
            Assert.AreSame(a, b, "one shared text temporary");
            Assert.AreEqual("Hold", b.text);
            Assert.AreNotSame(a, GUIContentItem.Reuse((Texture)null));
            Assert.AreEqual("Hold".GetHashCode() * 37, b.GetHashCode());
            Assert.AreEqual(0, new GUIContentItem().GetHashCode());
            Assert.AreEqual(0, new GUIContentItem((string)null).GetHashCode());
            GUIContentItem[] items = GUIContentItem.Reuse(new[] { "a", "b" });
            Assert.AreNotSame(items[0], items[1]);
            Assert.AreEqual("", GUIContentItem.empty.text);
            GUIContentItem copy = new GUIContentItem(new GUIContentItem("t", "tip"));
            Assert.AreEqual("tip", copy.tooltip);
        }

        [Test]
        public void TheBuiltInGameSkinIsReadFromTheBuiltInResources()
        {
            GUISkin skin = GUIUtility.BuiltInSkin(0);
            Assert.IsNotNull(skin, "index 0 is the game skin");
            Assert.AreSame(skin, GUIUtility.BuiltInSkin(0), "loaded once");
            Assert.IsNull(GUIUtility.Internal_LoadSkin(1));
            Assert.AreEqual("GameSkin", skin.name);
            Texture button = skin.button.normal.background;
            Assert.IsNotNull(button);
            Assert.AreEqual("GameSkin/button.png", button.name);
            Assert.AreEqual(16, button.width);
            Assert.AreEqual("GameSkin/slidert humb hover.png", skin.horizontalSliderThumb.hover.background.name);
            Assert.AreEqual(6, skin.button.border.left);
            Assert.AreEqual(4, skin.button.alignment);
            Assert.AreEqual(12, skin.horizontalSliderThumb.fixedWidth);
            Assert.IsTrue(skin.label.wordWrap);
            // The one custom style fills the element a new skin starts with (korva-mkdata once
            // crashed setting a field of that empty element).
            Assert.AreEqual(1, skin.customStyles.Length);
            GUIStyle fit = skin.LookupStyle("Fit Button");
            Assert.AreSame(skin.customStyles[0], fit);
            Assert.IsTrue(fit.wordWrap, "the fit button wraps its label");
            Assert.AreSame(button, fit.normal.background);
            Assert.AreEqual(2, fit.padding.left);
            Assert.AreEqual(2.0f, skin.settings.cursorFlashSpeed);
            Assert.AreSame(skin.button, skin.LookupStyle("Button"));
        }
    }
}
