// The notice popup from the resources on the barracks scene: the kind table (position, text
// arguments, icon) read on each fresh popup, the text put on a label whose mesh takes it, and the
// close control pressed through the sprite toolkit; notices shown together come one by one.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Barracks
{
    [TestFixture]
    public class NoticeTests
    {
        [SetUp]
        public void OpenBarracks()
        {
            if (!EngineHost.hasBundle) Assert.Ignore("the notice prefab is in the bundle run");
            BarracksState.Fresh();
            NoticeFlags.IntroShown = true;
            EngineHost.SetTimeScale(1);
            Assert.IsTrue(EngineHost.LoadLevel(GameLiterals.BarracksSceneName));
            EngineHost.StepFrames(2);
            BarracksState.CloseNotices();
        }

        static GameObject ShowOne(string text, int kind)
        {
            IconLoader.Show(text, kind);
            return BarracksState.Notices().Last();
        }

        [Test]
        public void EachKindPlacesTheTextAndPicksTheIcon()
        {
            // kind, z, icon texture ("" none, "prefab" the prefab's own)
            object[][] table = {
                new object[] { 0, -5f, "" },
                new object[] { 1, -5f, "NoticeIconLook" },
                new object[] { 2, -5f, "NoticeIcon0" },
                new object[] { 3, -5f, "NoticeIcon1" },
                new object[] { 4, -5f, "NoticeIcon2" },
                new object[] { 5, -5f, "NoticeIcon3" },
                new object[] { 6, -10f, "NoticeIcon4" },
                new object[] { 7, -5f, "NoticeIcon5" },
                new object[] { 8, -5f, "NoticeIconLook" },
                new object[] { -1, -5f, "NoticeIconLook" },
            };
            foreach (object[] row in table)
            {
                int kind = (int)row[0];
                GameObject notice = ShowOne("Two{0}lines", kind);
                EngineHost.StepFrames(1);  // a destroyed icon goes at the end of the frame
                string why = "kind " + kind;
                Assert.AreEqual(new Vector3(0, 0, (float)row[1]), notice.transform.position, why);
                Assert.AreEqual(Quaternion.identity, notice.transform.rotation, why);
                Assert.AreEqual("Two\nlines", BarracksState.NoticeText(notice), why);
                Transform icon = notice.transform.Find(GameLiterals.NoticeIconChildName);
                Assert.AreEqual((string)row[2], icon == null ? "" : icon.renderer.sharedMaterial.mainTexture.name, why);
            }
            Assert.AreEqual(table.Length, BarracksState.Notices().Length, "each show makes a popup of its own");
        }

        [Test]
        public void TheBonusNoticeNamesTheAmountAndTheLabelShowsTheText()
        {
            GameObject notice = ShowOne("{0}{1}", 6);
            Assert.AreEqual("\n50000", BarracksState.NoticeText(notice));
            IconLoader.Show("Plain notice");
            GameObject plain = BarracksState.Notices().Last();
            EngineHost.StepFrames(3);
            Assert.IsNull(plain.transform.Find(GameLiterals.NoticeIconChildName), "the one-argument form has no icon");
            Assert.AreEqual("Plain notice",
                            plain.transform.Find(GameLiterals.NoticeLabelChildName).GetComponent<SpriteText>().Text);
            Assert.AreEqual("\n50000",
                            notice.transform.Find(GameLiterals.NoticeLabelChildName).GetComponent<SpriteText>().Text);
        }

        // A tap on the close control of the notice on view, through the sprite toolkit.
        static void TapClose()
        {
            Vector3 at = Camera.main.WorldToScreenPoint(GameObject.Find("Notice Close").transform.position);
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(at.x, at.y), 1);
            EngineHost.StepFrames(2);
        }

        // With KORVA_FRAMES_DIR set, the frame now is kept there, to be looked at.
        static void Keep(string name)
        {
            string frames = System.Environment.GetEnvironmentVariable("KORVA_FRAMES_DIR");
            if (!string.IsNullOrEmpty(frames)) EngineHost.CaptureFrame(System.IO.Path.Combine(frames, name + ".png"));
        }

        // Notices shown together (the welcome and the recruits on a first visit) come one after the
        // other in the order shown: they lie at one place, so on view together their texts ran into
        // each other and one tap on the close control closed both.
        [Test]
        public void NoticesShownTogetherComeOneAfterTheOther()
        {
            string joined = BarracksScreen.RecruitsText(new List<string> { "Berg", "Carter" });
            GameObject intro = ShowOne(LocalizedText.Get(GameLiterals.IntroNoticeKey), BarracksScreen.IntroNoticeKind);
            GameObject recruits = ShowOne(joined, BarracksScreen.RecruitsNoticeKind);
            EngineHost.StepFrames(3);
            Keep("notices-first");
            Assert.AreEqual(new[] { intro, recruits }, BarracksState.Notices(), "both open, in the order shown");
            Assert.IsTrue(intro.active && !recruits.active, "the first on view, the second waiting");
            Assert.AreEqual(new Vector3(0, 0, -5), recruits.transform.position, "the waiting one at its place");
            TapClose();
            Assert.IsTrue(intro == null, "a tap closes the one on view");
            Assert.IsTrue(recruits != null && recruits.active, "and the next comes");
            EngineHost.StepFrames(2);
            Keep("notices-second");
            Assert.AreEqual(joined,
                            recruits.transform.Find(GameLiterals.NoticeLabelChildName).GetComponent<SpriteText>().Text);
            TapClose();
            Assert.IsTrue(recruits == null, "closed");
            Assert.IsEmpty(BarracksState.Notices());
        }
    }
}
