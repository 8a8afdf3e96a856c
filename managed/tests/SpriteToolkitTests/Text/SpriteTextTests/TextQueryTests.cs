// What a text field asks of a SpriteText: the line of a character, caret positions under every
// anchor column and alignment, the caret nearest a point, and copying another text's settings.
using KorvaEngine;
using NUnit.Framework;

namespace SpriteTextTests
{
    [TestFixture]
    public class TextQueryTests
    {
        // index, line, first, last in "AB\nC"
        static readonly int[][] kLines = {
            new int[] { 0, 1, 0, 1 },
            new int[] { 1, 1, 0, 1 },
            new int[] { 2, 2, 3, 3 },  // the line feed belongs to the next line
            new int[] { 3, 2, 3, 3 },
            new int[] { 9, 2, 3, 3 },  // beyond the text: its last line
        };

        [Test]
        public void LinesOfCharacters()
        {
            SpriteText text = TextScene.Text("lines", "AB\nC");
            foreach (int[] c in kLines)
            {
                int line, first, last;
                Assert.AreEqual(2, text.GetLineOfChar(c[0], out line, out first, out last));
                Assert.AreEqual(c[1], line, "line of " + c[0]);
                Assert.AreEqual(c[2], first, "first of " + c[0]);
                if (c[1] == 1) Assert.AreEqual(c[3], last, "last of " + c[0]);
            }
            TextScene.Destroy(text);
        }

        [Test]
        public void CaretsFollowTheAnchorColumnAndTheAlignment()
        {
            SpriteText text = TextScene.Text("carets", "AB\nA");
            text.transform.position = new Vector3(50, 20, 0);
            text.SetAnchor(TextMeshAnchor.UpperCenter);
            text.SetAlignment(TextMeshAlignment.Right);
            float widest = 12;
            // after the last character of either line: the line's right end, 0.5 W from the origin
            TextScene.AreNear(new Vector3(50 + 0.5f * widest, 20 - 8, 0), text.CaretPosition(2), "end of line 1");
            TextScene.AreNear(new Vector3(50 + 0.5f * widest, 20 - 13.2f - 8, 0), text.CaretPosition(4),
                              "end of line 2");
            // before the second line's A: right-aligned, 5 in from the block's left
            TextScene.AreNear(new Vector3(50 - 6 + 5, 20 - 13.2f - 8, 0), text.CaretPosition(3), "start of line 2");
            text.SetAlignment(TextMeshAlignment.Center);
            TextScene.AreNear(new Vector3(50 - 6 + 2.5f, 20 - 13.2f - 8, 0), text.CaretPosition(3), "centred");
            text.SetAnchor(TextMeshAnchor.MiddleRight);
            text.SetAlignment(TextMeshAlignment.Left);
            float middle = 0.5f * text.BlockHeight(2);
            // before B: A's advance (the caret does not follow the pair's kerning)
            TextScene.AreNear(new Vector3(50 - 12 + 7, 20 - 8 + middle, 0), text.CaretPosition(1), "before B");
            text.SetAnchor(TextMeshAnchor.UpperLeft);
            text.SetText("");
            TextScene.AreNear(new Vector3(50, 20 - 8, 0), text.CaretPosition(0), "an empty text: the first baseline");
            TextScene.Destroy(text);
        }

        [Test]
        public void TheNearestCaretIndex()
        {
            SpriteText text = TextScene.Text("nearest", "AB\nA B ");
            text.transform.position = new Vector3(-30, 0, 0);
            // rows: baselines -8 and -21.2, their middles 4 above
            Assert.AreEqual(0, text.NearestCaretIndex(new Vector3(-30 + 2, -4, 0)), "left of A's centre");
            Assert.AreEqual(1, text.NearestCaretIndex(new Vector3(-30 + 4, -4, 0)), "right of A's centre");
            Assert.AreEqual(2, text.NearestCaretIndex(new Vector3(-30 + 40, -4, 0)), "right of line 1: after B");
            Assert.AreEqual(3, text.NearestCaretIndex(new Vector3(-30 + 1, -16, 0)), "line 2");
            Assert.AreEqual(6, text.NearestCaretIndex(new Vector3(-30 + 40, -400, 0)),
                            "below the last line, right of it: after its last non-white character");
            Vector3 caret;
            int index;
            caret = text.NearestCaretPosition(new Vector3(-30 + 40, -4, 0), out index);
            Assert.AreEqual(2, index);
            TextScene.AreNear(text.CaretPosition(2), caret, "the caret of the nearest index");
            TextScene.Destroy(text);
        }

        [Test]
        public void CopyTakesTheSettingsButNotSpacingSharePersistenceClipOrParent()
        {
            SpriteText source = TextScene.Text("source", "AB");
            source.depthOffset = 2;
            source.SetLineSpacing(2);
            source.SetAnchor(TextMeshAnchor.BottomCenter);
            source.alignment = TextMeshAlignment.Right;
            source.tabSize = 2;
            source.multiline = false;
            source.maxWidth = 50;
            source.password = true;
            source.maskString = "#";
            source.copiedFlag = true;
            source.SetCharacterSpacing(3);
            source.maxWidthScreenShare = 40;
            source.ClipArea = new Rect3D(new Rect(0, -100, 3, 200));
            source.Parent = source;
            source.SetColor(new Color(1, 0, 0, 1));
            source.Hide(true);
            SpriteText copy = TextScene.Holder("copy").AddComponent<SpriteText>();
            copy.Copy(source);
            Assert.AreEqual(2f, copy.depthOffset);
            Assert.AreEqual(2f, copy.lineSpacing);
            Assert.AreEqual(2f * 12, copy.LineSpan, 1e-4f);
            Assert.AreEqual(TextMeshAnchor.BottomCenter, copy.Anchor);
            Assert.AreEqual(TextMeshAlignment.Right, copy.alignment);
            Assert.AreEqual(2, copy.tabSize);
            Assert.IsFalse(copy.multiline);
            Assert.AreEqual(50f, copy.maxWidth);
            Assert.IsTrue(copy.password && copy.copiedFlag);
            Assert.AreEqual("#", copy.maskString);
            Assert.AreSame(source.Font, copy.Font);
            Assert.AreEqual(new Color(1, 0, 0, 1), copy.Color);
            Assert.AreEqual("AB", copy.Text);
            Assert.AreEqual("##", copy.DisplayText, "laid out with the copied settings");
            Assert.IsTrue(copy.IsHidden);
            Assert.IsFalse(copy.GetComponent<MeshRenderer>().enabled);
            Assert.AreEqual(1f, copy.CharacterSpacing, "spacing is not copied");
            Assert.AreEqual(0f, copy.maxWidthScreenShare);
            Assert.IsFalse(copy.Clipped);
            Assert.IsNull(copy.Parent);
            Assert.IsFalse(copy.Persistent);
            TextScene.Destroy(source, copy);
        }
    }
}
