// The behaviours that write into bitmap-font texts, on real SpriteTexts: the text holder, the
// rolling HUD counter (right-aligned digit rows, the roll steps on the seeded generator, the
// clamps, the menu hiding), the language font switch and the button label tint.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.LevelFlow
{
    [TestFixture]
    public class TextBehaviourTests
    {
        // Ten digits and "A", each 6 x 8 texels with an advance of 7, in a 64 x 64 atlas.
        const string kDigitFont =
            "info face=\"Digits\" size=10\ncommon lineHeight=12 base=8 scaleW=64 scaleH=64 pages=1\nchars count=11\n" +
            "char id=48 x=0 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\nchar id=49 x=6 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\n" +
            "char id=50 x=12 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\nchar id=51 x=18 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\n" +
            "char id=52 x=24 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\nchar id=53 x=30 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\n" +
            "char id=54 x=36 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\nchar id=55 x=42 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\n" +
            "char id=56 x=48 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\nchar id=57 x=54 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\n" +
            "char id=65 x=0 y=8 width=6 height=8 xoffset=0 yoffset=2 xadvance=7\n";
        const string kShader =
            "Shader \"Tests/Label\" {\n  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n  SubShader { Pass {\n" +
            "    BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
            "    SetTexture [_MainTex] { combine texture * primary } } }\n}\n";

        BitmapFont font;
        Material material;

        [TestFixtureSetUp]
        public void Open()
        {
            font = BitmapFont.FromText(kDigitFont, "digits");
            material = new Material(kShader);
            material.mainTexture = new Texture2D(64, 64);
        }

        [TearDown]
        public void NoMoney()
        {
            PlayerMoney.Money = 0;
            CampaignProgress.Points = 0;
            LevelScore.Score = 0;
        }

        SpriteText Label(string name, Transform parent)
        {
            GameObject holder = new GameObject(name);
            if (parent != null) holder.transform.parent = parent;
            holder.AddComponent<MeshFilter>();
            holder.AddComponent<MeshRenderer>();
            SpriteText text = holder.AddComponent<SpriteText>();
            text.text = "";
            text.SetFont(font, material);
            return text;
        }

        [Test]
        public void TheHolderWritesUntilTheTextShowsIt()
        {
            SpriteText label = Label("held", null);
            TextHolder holder = label.gameObject.AddComponent<TextHolder>();
            holder.SetText("A12");
            EngineHost.StepFrames(1);
            Assert.AreEqual("A12", label.DisplayText);
            Assert.IsFalse(holder.applied, "the text showed something else when the frame began");
            EngineHost.StepFrames(1);
            Assert.IsTrue(holder.applied);
            label.SetText("9");
            EngineHost.StepFrames(1);
            Assert.AreEqual("9", label.DisplayText, "once it is applied, the holder writes no more");
            holder.SetText("7");
            EngineHost.StepFrames(2);
            Assert.AreEqual("7", label.DisplayText);
            Assert.IsTrue(holder.applied);
            Object.Destroy(label.gameObject);
        }

        RollingCounter counter;
        GameObject display;

        // A started counter of eight amount digits and two point digits under a display parent.
        RollingCounter Counter()
        {
            display = new GameObject("Counter Display");
            GameObject holder = new GameObject("Counter");
            holder.transform.parent = display.transform;
            holder.active = false;
            RollingCounter made = holder.AddComponent<RollingCounter>();
            made.amountDigits = new SpriteText[8];
            for (int i = 0; i < 8; ++i) made.amountDigits[i] = Label("amount " + i, display.transform);
            made.pointDigits =
                new SpriteText[] { Label("point 0", display.transform), Label("point 1", display.transform) };
            holder.active = true;
            EngineHost.StepFrames(1);
            return made;
        }

        static string Row(SpriteText[] digits)
        {
            string shown = "";
            foreach (SpriteText d in digits) shown += d.IsHidden ? "-" : d.Text;
            return shown;
        }

        [Test]
        public void TheCounterStartsOnTheMoneyAndClampsItsRows()
        {
            PlayerMoney.Money = 1234;
            CampaignProgress.Points = 150;
            counter = Counter();
            Assert.AreEqual("----1234", Row(counter.amountDigits), "right-aligned, no roll at the start");
            Assert.AreEqual("99", Row(counter.pointDigits), "points above 99");
            CampaignProgress.Points = 7;
            EngineHost.StepFrames(1);
            Assert.AreEqual("-7", Row(counter.pointDigits), "points follow every frame");
            counter.ShowAmount(-5);
            Assert.AreEqual("-------0", Row(counter.amountDigits), "below 0: a single 0 at once");
            Assert.AreEqual(0, counter.shownAmount);
            EngineHost.StepFrames(1);
            Assert.Greater(counter.shownAmount, 0, "then it rolls toward the money");
            counter.ShowAmount(123456789);
            Assert.AreEqual("99999999", Row(counter.amountDigits));
            Object.Destroy(display);
        }

        // The steps the counter takes toward target, one a roll.
        int[] Steps(int frames)
        {
            var steps = new System.Collections.Generic.List<int>();
            for (int f = 0; f < frames; ++f)
            {
                int before = counter.shownAmount;
                EngineHost.StepFrames(1);
                if (counter.shownAmount != before) steps.Add(counter.shownAmount - before);
            }
            return steps.ToArray();
        }

        [Test]
        public void TheCounterRollsInRandomStepsNeverPastTheTarget()
        {
            EngineHost.Seed(11);
            counter = Counter();
            PlayerMoney.Money = 500;
            int[] small = Steps(400);
            Assert.AreEqual(500, counter.shownAmount);
            Assert.AreEqual("-----500", Row(counter.amountDigits));
            for (int i = 0; i < small.Length - 1; ++i) Assert.That(small[i], Is.InRange(3, 16), "step " + i);
            Assert.That(small[small.Length - 1], Is.InRange(1, 16), "the last step stops at the target");
            // frames of 1/30 s, a roll every 0.01 s of countdown: a roll every other frame
            Assert.That(small.Length, Is.InRange(500 / 16, 500 / 3 + 1));
            counter.ShowAmount(0);
            PlayerMoney.Money = 100000;
            int[] large = Steps(2);
            Assert.That(large[0], Is.InRange(3000, 8999), "3 % to 9 % of the difference");
            // down to a negative amount: small negative steps, then a single 0
            PlayerMoney.Money = 0;
            counter.ShowAmount(20);
            PlayerMoney.Money = -50;
            int[] down = Steps(60);
            Assert.That(down[0], Is.InRange(-16, -3));
            Assert.AreEqual(-50, counter.shownAmount, "floored at the target");
            Assert.AreEqual("-------0", Row(counter.amountDigits));
            // above the largest row: eight nines
            PlayerMoney.Money = 200000000;
            counter.ShowAmount(99000000);
            Steps(2);
            Assert.Greater(counter.shownAmount, 99999999);
            Assert.AreEqual("99999999", Row(counter.amountDigits));
            // in the special squad mode it follows the level score
            counter.scoreMode = true;
            LevelScore.Score = 40;
            counter.ShowAmount(0);
            Steps(30);
            Assert.AreEqual(40, counter.shownAmount);
            Object.Destroy(display);
        }

        [Test]
        public void AnOpenMenuHidesTheDisplay()
        {
            counter = Counter();
            Assert.AreSame(display.transform, counter.transform.parent);
            counter.OnMenuOpened();
            Assert.IsTrue(counter.hiddenByMenu);
            Assert.IsFalse(display.active);
            Assert.IsFalse(counter.amountDigits[0].gameObject.active, "with its children");
            counter.OnMenuOpened();
            counter.OnMenuClosed();
            Assert.IsTrue(display.active);
            Assert.IsTrue(counter.gameObject.active);
            counter.OnMenuClosed();
            Assert.IsTrue(display.active);
            Object.Destroy(display);
        }

        [Test]
        public void TheFontSwitchLeavesOtherLanguagesAlone()
        {
            string was = LocalizedText.language;
            LocalizedText.language = GameLiterals.LanguageCodeA;
            SpriteText label = Label("other language", null);
            LanguageFontSwitch fontSwitch = label.gameObject.AddComponent<LanguageFontSwitch>();
            fontSwitch.highlighted = true;
            EngineHost.StepFrames(1);
            Assert.IsTrue(fontSwitch.applied);
            Assert.AreSame(font, label.Font);
            Assert.AreEqual(Color.white, label.Color);
            Assert.AreEqual(1f, label.CharacterSpacing);
            LocalizedText.language = was;
            Object.Destroy(label.gameObject);
        }

        [Test]
        public void TheLanguageWithItsOwnFontSwitchesOnce()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the font and its materials are the bundle's");
            string was = LocalizedText.language;
            LocalizedText.language = GameLiterals.LanguageCodeF;
            GameObject main = Camera.main.gameObject;
            main.tag = "Untagged";  // the labels start without a camera
            SpriteText plain = Label("plain label", null);
            SpriteText highlighted = Label("highlighted label", null);
            plain.SetColor(new Color(0, 1, 0, 1));
            plain.gameObject.AddComponent<LanguageFontSwitch>();
            highlighted.gameObject.AddComponent<LanguageFontSwitch>().highlighted = true;
            EngineHost.StepFrames(1);
            BitmapFont own =
                BitmapFontRegistry.GetFont((TextAsset)Resources.Load(GameLiterals.LanguageFontDefinitionPath));
            Assert.IsNotNull(own);
            Assert.AreSame(own, plain.Font);
            Assert.AreSame(own, highlighted.Font);
            Assert.AreSame(Resources.Load(GameLiterals.LanguageFontPlainMaterialPath), plain.renderer.sharedMaterial);
            Assert.AreSame(Resources.Load(GameLiterals.LanguageFontHighlightedMaterialPath),
                           highlighted.renderer.sharedMaterial);
            Assert.AreEqual(new Color(0, 1, 0, 1), plain.Color, "a plain text keeps its colour");
            Assert.AreEqual(new Color(0.96484375f, 0.56640625f, 0.1171875f, 1), highlighted.Color);
            Assert.AreEqual(0.9f, plain.CharacterSpacing, 1e-6f);
            Assert.AreEqual(0.9f, highlighted.CharacterSpacing, 1e-6f);
            Assert.AreSame(GameObject.FindWithTag(GameLiterals.TransitionCameraTag).camera, plain.ViewCamera,
                           "a text without a camera gets the transition camera");
            plain.SetCharacterSpacing(1);
            EngineHost.StepFrames(1);
            Assert.AreEqual(1f, plain.CharacterSpacing, "only once");
            LocalizedText.language = was;
            main.tag = "MainCamera";
            Object.Destroy(plain.gameObject);
            Object.Destroy(highlighted.gameObject);
        }

        [Test]
        public void TheLabelTintFollowsTheButtonsStateUnlessALevelRuns()
        {
            SpriteText label = Label("button label", null);
            UIPushButton button = label.gameObject.AddComponent<UIPushButton>();
            label.gameObject.AddComponent<ButtonLabelTint>();
            LevelStats.LevelInProgress = false;
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Color(0.97f, 0.95f, 0.905f, 1), label.Color);
            button.SetButtonState(UIPushButton.ButtonState.Disabled);
            EngineHost.StepFrames(1);
            Assert.AreEqual(Color.gray, label.Color);
            LevelStats.LevelInProgress = true;
            button.SetButtonState(UIPushButton.ButtonState.Normal);
            EngineHost.StepFrames(1);
            Assert.AreEqual(Color.gray, label.Color, "idle while the level runs");
            PauseController.paused = true;  // as Pause leaves it, without the bundle's sounds
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Color(0.97f, 0.95f, 0.905f, 1), label.Color, "a paused level tints again");
            PauseController.paused = false;
            LevelStats.LevelInProgress = false;
            Object.Destroy(label.gameObject);
        }
    }
}
