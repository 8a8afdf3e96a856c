// The two message panels on their generated screen: each kind's copy read right after the show
// (prefab, text or picture, placement, timing), the queue's cooldown as a timeline on the manual
// clock (a later request overtaking an earlier one), the header and list forms, a screen without
// the anchor, and a captured frame with a picture popup and a text popup where they belong.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class HudPanelTests
    {
        HintPopup hints;
        HudTexturePanel pictures;
        HashSet<int> seen = new HashSet<int>();

        [SetUp]
        public void OpenHud()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the message panels' screen is in the bundle run");
            EngineHost.SetTimeScale(1);
            Assert.IsTrue(EngineHost.LoadLevel("Hud"));
            EngineHost.StepFrames(2);
            GameObject controller = GameObject.Find("Controller");
            hints = controller.GetComponent<HintPopup>();
            pictures = controller.GetComponent<HudTexturePanel>();
            seen.Clear();
            Fresh<WorldToScreenFollower>();
            Fresh<GuiTextureTracker>();
        }

        // The copies made since the last call, oldest first.
        T[] Fresh<T>() where T : Component
        {
            T[] made = Object.FindObjectsOfType(typeof(T)).Cast<T>().Where(c => seen.Add(c.GetInstanceID()))
                .OrderBy(c => Mathf.Abs(c.GetInstanceID())).ToArray();
            return made;
        }

        static string Key(string key)
        {
            return LocalizedText.Get(key);
        }

        static Vector3 OnScreen(float x, float y)
        {
            return new Vector3(Screen.width * x, Screen.height * y, 0);
        }

        [Test]
        public void EachTextKindPicksItsPrefabTextAndPlacement()
        {
            Assert.AreEqual(4.5f, hints.messageInterval, 1e-5);
            GameObject.Find("Anchor").transform.rotation = Quaternion.Euler(0, 0, 30);
            Vector3 copyAt = GameObject.Find("Anchor").transform.position + new Vector3(0, 0, 60);
            Vector3 point = new Vector3(0.25f, 0.75f, 0);
            // kind, variant, prefab, text, placed at a world point
            object[][] table = {
                new object[] { 0, 3, "Main Text", Key("hint_variant_3"), false },
                new object[] { 0, 10, "Main Text", "OK!", false },
                new object[] { 0, 11, "Main Text", "", false },
                new object[] { 9, 2, "Main Text", Key("hint_variant_2"), false },
                new object[] { 9, 11, "Alt Text", Key("hint_kind_9"), false },
                new object[] { 10, 11, "Alt Text", Key("hint_kind_10"), false },
                new object[] { 15, 11, "Big Text", Key("hint_kind_15"), false },
                new object[] { 16, 11, "Big Text", Key("hint_kind_16"), false },
                new object[] { 17, 11, "Main Text", Key("hint_kind_17"), false },
                new object[] { 1, 11, "Main Text", Key("hint_kind_1"), false },
                new object[] { 2, 11, "Big Text", Key("hint_kind_2"), false },
                new object[] { 4, 11, "Label Text", Key("hint_kind_4"), true },
                new object[] { 13, 11, "Label Text", Key("hint_kind_13"), true },
                new object[] { 14, 11, "Label Text", Key("hint_kind_14"), true },
                new object[] { 21, 11, "Label Text", Key("hint_kind_21"), true },
                new object[] { 18, 11, "Big Text", Key("hint_kind_18") + " 7", false },
                new object[] { 20, 11, "Big Text", Key("hint_kind_20"), false },
                new object[] { 23, 11, "Big Text", Key("hint_kind_23"), false },
                new object[] { 24, 11, "Big Text", Key("hint_kind_24") + " -7", false },
            };
            foreach (object[] row in table)
            {
                int kind = (int)row[0];
                string why = "kind " + kind + " variant " + row[1];
                hints.Show(kind, 2f, point, 17, 0, (int)row[1], 0, 0.7f, 3, 7, "");
                WorldToScreenFollower copy = Fresh<WorldToScreenFollower>().Single();
                Assert.That(copy.name, Is.StringStarting((string)row[2]), why);
                Assert.AreEqual((string)row[3], copy.text, why);
                Assert.AreEqual(3, copy.mode, why);
                Assert.AreEqual(2f, copy.holdTime, why);
                Assert.AreEqual(copyAt, copy.transform.position, why);
                if ((bool)row[4]) Assert.AreEqual(point, copy.worldPosition, why);
                else Assert.AreEqual(OnScreen(0.25f, 0.75f), copy.screenPosition, why);
                Assert.AreEqual(kind == 0 || kind == 17 ? 0.7f : 0f, copy.slideDelay, why);
                bool turned = (string)row[2] == "Main Text";
                Assert.That(Quaternion.Angle(turned ? Quaternion.Euler(0, 0, 30) : Quaternion.identity,
                                             copy.transform.rotation),
                            Is.LessThan(0.01f), why);
            }
            foreach (int nothing in new[] { 7, 8, 11, 12, 25, -1 })
            {
                hints.Show(nothing, 2f, point, 17, 0, 3, 0, 0f, 0, 0, "");
                CollectionAssert.IsEmpty(Fresh<WorldToScreenFollower>(), "kind " + nothing);
            }
            // A chosen charge type's line names the type (0 to 2); another number shows nothing.
            for (int type = -1; type <= 3; type++)
            {
                hints.Show(22, 2f, point, 17, 0, 3, 0, 0f, 0, type, "");
                WorldToScreenFollower[] made = Fresh<WorldToScreenFollower>();
                if (type < 0 || type > 2)
                {
                    CollectionAssert.IsEmpty(made, "charge type " + type);
                    continue;
                }
                Assert.That(made.Single().name, Is.StringStarting("Big Text"), "charge type " + type);
                Assert.AreEqual(Key("hint_kind_22_" + type), made.Single().text, "charge type " + type);
            }
            // Items: the count (or none), and for the special items their name above it.
            Vector3 world = new Vector3(1, 2, 3);
            hints.ShowAtWithItem(3, 2f, world, 5, 4);
            WorldToScreenFollower count = Fresh<WorldToScreenFollower>().Single();
            Assert.That(count.name, Is.StringStarting("Count Text"));
            Assert.AreEqual("4", count.text);
            Assert.AreEqual(2f, count.holdTime);
            Assert.AreEqual(1, count.mode);
            Assert.AreEqual(world, count.worldPosition);
            Assert.AreEqual(Camera.main.WorldToScreenPoint(world), count.screenPosition);
            hints.ShowAtWithItem(3, 2f, world, 5, 0);
            Assert.That(Fresh<WorldToScreenFollower>().Single().name, Is.StringStarting("No Count Text"));
            foreach (int special in new[] { 13, 15, 16, 18, 21, 30 })
            {
                hints.ShowAtWithItem(3, 2f, world, special, 1);
                WorldToScreenFollower[] made = Fresh<WorldToScreenFollower>();
                Assert.AreEqual(2, made.Length, "item " + special);
                Assert.AreEqual(2f * 1.8f, made[0].holdTime, 1e-5);
                Assert.That(made[1].name, Is.StringStarting("Label Text"));
                Assert.AreEqual(Key(special == 15 || special == 18 ? "hint_item_13" : "hint_item_" + special),
                                made[1].text);
                Assert.AreEqual(2f * 2.6f, made[1].holdTime, 1e-5);
                Assert.AreEqual(Screen.height * 0.06f, made[1].screenRaise, 1e-4);
            }
        }

        [Test]
        public void EachPictureKindPicksItsPictureSizeAndDepth()
        {
            Assert.AreEqual(4.5f, pictures.messageInterval, 1e-5);
            Vector3 point = new Vector3(0.25f, 0.75f, 0);
            float h = Screen.height;
            // kind, variant, extra, picture ("" bare), height factor, depth, world, slide delay
            object[][] table = {
                new object[] { 0, 3, 0, "HudVariant3", 0.1f, 9500f, false, 0.7f },
                new object[] { 0, 8, 0, "HudVariant8", 0.08f, 9500f, false, 0.7f },
                new object[] { 0, 11, 0, "", 0f, 0f, false, 0f },
                new object[] { 9, 11, 0, "HudKind9", 0.1f, 9500f, false, 0f },
                new object[] { 17, 11, 0, "HudKind17", 0.1f, 9500f, false, 0.7f },
                new object[] { 16, 2, 0, "HudVariant2", 0.1f, 9500f, false, 0.7f },
                new object[] { 1, 11, 0, "HudKind1", 0.1f, 9500f, false, 0f },
                new object[] { 5, 11, 0, "HudKind5", 0.025f, 9500f, true, 0f },
                new object[] { 14, 11, 0, "HudKind5", 0.025f, 9500f, true, 0f },
                new object[] { 13, 11, 0, "HudKind13", 0.03f, 9500f, true, 0f },
                new object[] { 11, 11, 4, "HudMarker4", 0.025f, 9100f, true, 0f },
                new object[] { 7, 11, 0, "", 0f, 0f, false, 0f },
                new object[] { 18, 11, 0, "", 0f, 0f, false, 0f },
                new object[] { 20, 11, 0, "", 0f, 0f, false, 0f },
            };
            foreach (object[] row in table)
            {
                int kind = (int)row[0];
                string why = "kind " + kind + " variant " + row[1];
                pictures.Show(kind, 2f, point, 17, 0, (int)row[1], (int)row[2], 0.7f, 3);
                GuiTextureTracker copy = Fresh<GuiTextureTracker>().Single();
                GUITexture shown = copy.guiTexture;
                if ((string)row[3] == "")
                {
                    Assert.AreEqual("NoticeIconLook", shown.texture.name, why + ": the bare copy");
                    Assert.AreEqual(new Rect(-8, -8, 16, 16), shown.pixelInset, why);
                    Assert.AreEqual(0, copy.mode, why);
                    continue;
                }
                float height = h * (float)row[4];
                Assert.AreEqual((string)row[3], shown.texture.name, why);
                Assert.AreEqual(new Rect(-height / 2, -height / 2, height, height), shown.pixelInset, why);
                Assert.AreEqual(new Vector3(point.x, point.y, (float)row[5]), copy.transform.position, why);
                Assert.AreEqual(3, copy.mode, why);
                Assert.AreEqual(2f, copy.holdTime, why);
                Assert.AreEqual((bool)row[6] ? point : Vector3.zero, copy.worldPosition, why);
                Assert.AreEqual((float)row[7], copy.slideDelay, why);
            }
            Vector3 world = new Vector3(1, 2, 3);
            pictures.ShowAtWithItem(3, 2f, world, 5, 2);
            GuiTextureTracker count = Fresh<GuiTextureTracker>().Single();
            Assert.AreEqual("HudItem2", count.guiTexture.texture.name);
            Assert.AreEqual(9100f, count.transform.position.z);
            Assert.AreEqual(h * 0.025f, count.guiTexture.pixelInset.height, 1e-3);
            pictures.ShowAtWithItem(3, 2f, world, 16, 1);
            GuiTextureTracker[] named = Fresh<GuiTextureTracker>();
            Assert.AreEqual(new[] { "HudItem1", "HudName16" }, named.Select(c => c.guiTexture.texture.name).ToArray());
            Assert.AreEqual(new[] { 2f * 1.8f, 2f * 2.6f }, named.Select(c => c.holdTime).ToArray());
            Assert.AreEqual(4 * h * 0.02f, named[1].screenYOffset, 1e-3);
            pictures.ShowAtWithItem(3, 2f, world, 27, 1);
            Assert.AreEqual("NoticeIconLook", Fresh<GuiTextureTracker>().Single().guiTexture.texture.name,
                            "no picture for item 27");
            Assert.AreEqual(new Rect(-5, -10, 10, 20), HudTexturePanel.InsetForHeight(20, 2),
                            "width = height / aspect, centred");
        }

        string[] Texts(WorldToScreenFollower[] copies)
        {
            return copies.Select(c => c.text).ToArray();
        }

        [Test]
        public void QueuedMessagesWaitTheCooldownOfTheirCall()
        {
            string v2 = Key("hint_variant_2"), v4 = Key("hint_variant_4");
            Assert.That(hints.cooldown, Is.LessThan(0f));
            hints.ShowWithHeader(0, 1f, 2);  // waits nothing; the cooldown becomes the interval
            WorldToScreenFollower[] header = Fresh<WorldToScreenFollower>();
            Assert.AreEqual(new[] { Key("hint_kind_9"), v2 }, Texts(header));
            Assert.AreEqual(new[] { OnScreen(0.5f, 0.6f), OnScreen(0.5f, 0.45f) },
                            header.Select(c => c.screenPosition).ToArray());
            Assert.AreEqual(4.5f, hints.cooldown, 1e-5);
            hints.ShowNext(0, 1f, 4);              // waits 4.5; the cooldown grows by the interval
            Assert.AreEqual(9.0f, hints.cooldown, 1e-5);
            hints.ShowQueued(1, 1f);               // waits 9.0; the cooldown becomes 1 + 1.5
            Assert.AreEqual(2.5f, hints.cooldown, 1e-5);
            hints.ShowQueued(19, 1f);              // waits 2.5: before the earlier request
            hints.ShowQueued(1, 1f);               // waits 2.5 too, and does not grow
            EngineHost.StepFrames(2 * 30 + 14);    // 2.47 s
            CollectionAssert.IsEmpty(Fresh<WorldToScreenFollower>());
            EngineHost.StepFrames(3);              // 2.57 s
            WorldToScreenFollower[] overtaking = Fresh<WorldToScreenFollower>();
            Assert.AreEqual(new[] { Key("hint_kind_19"), Key("hint_kind_1") }, Texts(overtaking),
                            "the later requests (both waiting 2.5 s) show before the earlier one");
            Assert.AreEqual(new[] { 0, 0 }, overtaking.Select(c => c.mode).ToArray(),
                            "a later kind-1 message does not grow");
            EngineHost.StepFrames(60);             // 4.57 s
            Assert.AreEqual(new[] { v4 }, Texts(Fresh<WorldToScreenFollower>()));
            EngineHost.StepFrames(135);            // 9.07 s
            WorldToScreenFollower[] late = Fresh<WorldToScreenFollower>();
            Assert.AreEqual(new[] { Key("hint_kind_1") }, Texts(late));
            Assert.AreEqual(2, late[0].mode, "the first kind-1 message grows");
            Assert.AreEqual(OnScreen(0.5f, 0.5f), late[0].screenPosition);
            EngineHost.StepFrames(10);
            Assert.That(hints.cooldown, Is.LessThan(0f).And.GreaterThan(-0.05f), "counts down while 0 or more only");
        }

        [Test]
        public void TheListStaggersItsEntriesBelowAScaledHeader()
        {
            float[] scales = { 1.0f, 0.71f, 0.86f, 1.0f, 1.0f };
            for (int n = 0; n <= 4; n++)
            {
                hints.ShowList(0, 2f, Enumerable.Range(0, n).ToArray());
                WorldToScreenFollower[] made = Fresh<WorldToScreenFollower>();
                Assert.AreEqual(n + 1, made.Length);
                Assert.That(made[0].name, Is.StringStarting("Alt Text"), "the kind-10 header");
                Assert.AreEqual(Key("hint_kind_10"), made[0].text);
                Assert.AreEqual(2f * scales[n], made[0].holdTime, 1e-5, n + " entries");
                Assert.AreEqual(OnScreen(0.5f, 0.6f), made[0].screenPosition);
                for (int i = 0; i < n; i++)
                {
                    WorldToScreenFollower entry = made[i + 1];
                    Assert.AreEqual(Key("hint_variant_" + i), entry.text);
                    Assert.AreEqual(3, entry.mode);
                    Assert.AreEqual(2f, entry.holdTime);
                    Assert.AreEqual(i * 0.8f, entry.slideDelay, 1e-5);
                    Assert.AreEqual(OnScreen(-0.5f, 0.6f - 0.15f * (i + 1)).y, entry.screenPosition.y, 1e-2);
                    Assert.AreEqual(OnScreen(-0.5f, 0f).x, entry.screenPosition.x, 1e-3);
                }
            }
            Assert.AreEqual(4.5f, hints.cooldown, 1e-5);
            pictures.ShowList(0, 2f, new[] { 1, 2 });
            GuiTextureTracker[] shown = Fresh<GuiTextureTracker>();
            Assert.AreEqual(new[] { "HudKind10", "HudVariant1", "HudVariant2" },
                            shown.Select(c => c.guiTexture.texture.name).ToArray());
            Assert.AreEqual(2f * 0.86f, shown[0].holdTime, 1e-5);
            float[] ys = { 0.6f, 0.6f - 80f / Screen.height, 0.6f - 160f / Screen.height };
            for (int i = 0; i < 3; i++) Assert.AreEqual(ys[i], shown[i].transform.position.y, 1e-5);
            Assert.AreEqual(new[] { 0.5f, 0.5f, 0.5f }, shown.Select(c => c.transform.position.x).ToArray());
            Assert.AreEqual(0.8f, shown[2].slideDelay, 1e-5);
        }

        [Test]
        public void AScreenWithoutTheAnchorSaysSoAndShowsNothingUntilItHasOne()
        {
            GameObject anchor = GameObject.Find("Anchor");
            anchor.tag = "Untagged";
            HintPopup fresh = GameObject.Find("Controller").AddComponent<HintPopup>();
            fresh.mainPrefab = hints.mainPrefab;
            EngineHost.ClearLog();
            fresh.ShowCentered(0, 1f);
            fresh.ShowCentered(0, 1f);
            string log = EngineHost.ReadLog();
            Assert.AreEqual(2, log.Split('\n').Count(
                                   l => l.Contains(GameLiterals.MissingHudAnchorError + GameLiterals.HudAnchorTag)));
            CollectionAssert.IsEmpty(Fresh<WorldToScreenFollower>());
            anchor.tag = GameLiterals.HudAnchorTag;
            fresh.ShowCentered(0, 1f);
            Assert.AreEqual(1, Fresh<WorldToScreenFollower>().Length, "looked up again");
        }

        [Test]
        public void ZCapturedFrameShowsAPictureAndATextPopup()
        {
            pictures.Show(1, 5f, new Vector3(0.25f, 0.5f, 0), 17, 0, 11, 0, 0f, 0);
            hints.Show(20, 5f, new Vector3(0.7f, 0.5f, 0), 17, 0, 11, 0, 0f, 0, 0, "");
            EngineHost.StepFrames(20);  // both faded in
            GuiTextureTracker[] shown = Fresh<GuiTextureTracker>();
            Assert.AreEqual(1, shown.Length);
            Assert.AreEqual(0.4f, shown[0].guiTexture.color.a, 1e-4f, "faded in from transparent to its alpha");
            string path =
                System.IO.Path.Combine(System.IO.Path.GetTempPath(),
                                       "korva-hud-" + System.Diagnostics.Process.GetCurrentProcess().Id + ".png");
            EngineHost.CaptureFrame(path);
            // The picture: its colour (the kind-1 picture of icons.txt, 45 229 86) blended over the
            // black background at its centre, black beside its inset. A GUI texture doubles its
            // colour (0.5 grey at alpha 0.5 draws the picture as it is), so alpha 0.4 covers 0.8.
            Color32 centre = Pixel(path, 0.25f, 0.5f);
            string got = centre.r + " " + centre.g + " " + centre.b;
            const float cover = 2 * 0.4f;
            Assert.AreEqual(45 * cover, centre.r, 6, got);
            Assert.AreEqual(229 * cover, centre.g, 6, got);
            Assert.AreEqual(86 * cover, centre.b, 6, got);
            Color32 beside = Pixel(path, 0.25f, 0.6f);  // the inset is 0.1 of the height tall, centred
            Assert.That(beside.r + beside.g + beside.b, Is.LessThan(20), "black beside the picture");
            // The text: glyph pixels around its screen point, none far from it.
            Assert.That(LitPixels(path, 0.7f, 0.5f, 60), Is.GreaterThan(20), "glyphs at the text's place");
            Assert.AreEqual(0, LitPixels(path, 0.7f, 0.85f, 30), "nothing far above it");
            System.IO.File.Delete(path);
        }

        static Color32 Pixel(string path, float x, float y)
        {
            return EngineHost.PixelOfScreen(path, (int)(Screen.width * x), (int)(Screen.height * y));
        }

        static int LitPixels(string path, float x, float y, int half)
        {
            int cx = (int)(Screen.width * x), cy = (int)(Screen.height * y), lit = 0;
            for (int dx = -half; dx <= half; dx += 3)
                for (int dy = -half / 2; dy <= half / 2; dy += 3)
                {
                    Color32 p = EngineHost.PixelOfScreen(path, cx + dx, cy + dy);
                    if (p.r + p.g + p.b > 120) lit++;
                }
            return lit;
        }
    }
}
