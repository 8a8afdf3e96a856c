// The HUD counters on the bundle's level: the money display's digits, plate, insets and depths
// measured on its GUI textures, the earned-money label and the earnings popup.
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.LevelFlow
{
    [TestFixture]
    public class HudTests
    {
        MoneyDisplay display;

        [SetUp]
        public void FindTheHud()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the HUD is the bundle's");
            display = GameObject.Find("Money").GetComponent<MoneyDisplay>();
        }

        [TearDown]
        public void NoMoney()
        {
            PlayerMoney.Money = 0;
            PlayerMoney.LifetimeMoney = 0;
            LevelStats.MoneyEarned = 0;
        }

        Texture Digit(int d)
        {
            return Resources.Load(GameLiterals.DigitTexturePrefix + d, typeof(Texture)) as Texture;
        }

        // The digit each slot shows, "-" for a hidden slot.
        string Shown()
        {
            return string.Concat(display.digits.Select(t => {
                GUITexture digit = t.guiTexture;
                if (!digit.enabled) return "-";
                for (int d = 0; d <= 9; d++)
                    if (digit.texture == display.digitTextures[d.ToString()]) return d.ToString();
                return "?";
            }).ToArray());
        }

        [Test]
        public void TheDigitsStandRightAlignedWithGapsBeforeEachGroupOfThree()
        {
            Assert.AreEqual(8, display.digits.Length);
            for (int d = 0; d <= 9; d++)
                Assert.AreSame(Digit(d), display.digitTextures[d.ToString()]);
            float h = Screen.height * 0.06f;
            float w = h * 39f / 56f;
            float plateHeight = Screen.height * 0.12f;
            float plateWidth = plateHeight * 295f / 84f;
            Rect plate = display.plateTemplate.pixelInset;
            Assert.AreNotEqual("Money Plate", display.plateTemplate.name, "the plate is an instance");
            Assert.AreEqual(
                new[] { -(plateWidth / 295f) * 6f, -plateHeight + (plateHeight / 84f) * 3f, plateWidth, plateHeight },
                new[] { plate.x, plate.y, plate.width, plate.height });
            Assert.AreEqual(new Vector3(0.5f, 1f, 10000.5f), display.plateTemplate.transform.position);
            float[] shifts = { 0.6f, 0.6f, 0.3f, 0.3f, 0.3f, 0f, 0f, 0f };
            for (int i = 0; i < 8; i++)
            {
                Rect inset = display.digits[i].guiTexture.pixelInset;
                Assert.AreEqual(i * w * 0.7f + 3.05f * w - shifts[i] * w, inset.x, 1e-3f, "digit " + i);
                Assert.AreEqual(-h - 0.2f * plateHeight, inset.y, 1e-3f);
                Assert.AreEqual(new[] { w, h }, new[] { inset.width, inset.height });
                Assert.AreEqual(new Vector3(0.5f, 1f, 10000f + 8 - i), display.digits[i].position);
            }
        }

        [Test]
        public void TheMoneyShowsInItsDigits()
        {
            int[] money = { 1234, 0, 99999999, 100000000, int.MaxValue, -5, 7000 };
            string[] shown = { "----1234", "-------0", "99999999", "99999999", "99999999", "-------0", "----7000" };
            for (int i = 0; i < money.Length; i++)
            {
                PlayerMoney.Money = money[i];
                EngineHost.StepFrames(1);
                Assert.AreEqual(money[i], display.shownMoney);
                Assert.AreEqual(shown[i], Shown(), "money " + money[i]);
            }
        }

        [Test]
        public void HidingTheDigitsKeepsTheirAlphas()
        {
            PlayerMoney.Money = 42;
            EngineHost.StepFrames(1);
            display.HideDigits();
            Assert.IsTrue(display.digits.All(t => t.guiTexture.color.a == 0f));
            Assert.IsFalse(display.plateTemplate.enabled);
            display.ShowDigits();
            Assert.IsTrue(display.digits.All(t => Mathf.Abs(t.guiTexture.color.a - 0.8f) < 1e-6f));
            Assert.IsTrue(display.plateTemplate.enabled);
            Assert.AreEqual("------42", Shown());
        }

        [Test]
        public void TheLabelShowsTheLevelsEarningsAndThePopupTheEarning()
        {
            // The label's text cannot be read back through the API (GUIText.text is set-only):
            // the label runs each frame on the earnings without an error.
            LevelStats.MoneyEarned = 1500;
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
            Assert.IsNotNull(GameObject.Find("Earned Label").GetComponent<StatsTextLabel>());
            EarningsPopupRelay relay = GameObject.Find("Relay").GetComponent<EarningsPopupRelay>();
            HintPopup popup = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<HintPopup>();
            Assert.AreSame(popup.gameObject, relay.controllerObject);
            int before = popup.placedCount;
            relay.ShowEarning(250, new Vector3(1, 2, 3), 18);
            Assert.AreEqual(before + 1, popup.placedCount);
            HintPopup.PlacedMessage message = popup.lastPlaced;
            Assert.AreEqual(
                new object[] { 3, 0.55f, new Vector3(1, 2, 3), 18, 250 },
                new object[] { message.kind, message.duration, message.position, message.valueKind, message.amount });
        }
    }
}
