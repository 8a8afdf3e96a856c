// The mesh of a SpriteText on the engine's own mesh: glyph quads and UVs at the kerned pen
// positions, anchors and alignment, the block height, arrays that only grow with spare slots
// collapsed, a start on demand, the defaults, and the owning control's hooks.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteTextTests
{
    // An owning control that records the text's calls and what it read from it.
    public class RecordingSpriteControl : UISpriteControl
    {
        public SpriteText owned;
        public int colliderUpdates;
        public int edgeUpdates;
        public Vector3 edgeTopLeft;
        public Vector3 edgeBottomRight;
        public AtlasAnimationSource[] states = new AtlasAnimationSource[0];
        public TransitionSet[] sets = new TransitionSet[0];

        public override AtlasAnimationSource[] States
        {
            get { return states; }
            set { states = value; }
        }

        public override TransitionSet[] TransitionSets
        {
            get { return sets; }
            set { sets = value; }
        }

        public override void RefitCollider()
        {
            ++colliderUpdates;
        }

        public override void ComputeOuterEdges()
        {
            ++edgeUpdates;
            edgeTopLeft = owned.FullTopLeft;
            edgeBottomRight = owned.FullBottomRight;
        }
    }

    public class RecordingMeshControl : UIMeshControl
    {
        public int colliderUpdates;
        public TransitionSet[] sets = new TransitionSet[0];

        public override string[] GetStateNames()
        {
            return new string[0];
        }

        public override TransitionSet TransitionsOf(int index)
        {
            return null;
        }

        public override TransitionSet[] TransitionSets
        {
            get { return sets; }
            set { sets = value; }
        }

        public override void RefitCollider()
        {
            ++colliderUpdates;
        }
    }

    [TestFixture]
    public class SpriteTextLayoutTests
    {
        [Test]
        public void GlyphQuadsAndUVsSitAtTheKernedPen()
        {
            SpriteText text = TextScene.Text("kerned", "AB");
            // A: pen 0, offset (0, -2), 6 x 8 texels
            Vector3[] a = TextScene.Quad(text, 0);
            TextScene.AreNear(new Vector3(0, -2, 0), a[0], "A top-left");
            TextScene.AreNear(new Vector3(0, -10, 0), a[1], "A bottom-left");
            TextScene.AreNear(new Vector3(6, -10, 0), a[2], "A bottom-right");
            TextScene.AreNear(new Vector3(6, -2, 0), a[3], "A top-right");
            // B: pen 7 - 1 (kerning after A), offset (1, -2), 5 texels wide
            Vector3[] b = TextScene.Quad(text, 1);
            TextScene.AreNear(new Vector3(7, -2, 0), b[0], "B top-left");
            TextScene.AreNear(new Vector3(12, -10, 0), b[2], "B bottom-right");
            Vector2[] uv = TextScene.MeshOf(text).uv;
            Assert.AreEqual(new Vector2(8 / 64f, 1), uv[4], "B's top-left UV");
            Assert.AreEqual(new Vector2(8 / 64f, 56 / 64f), uv[5], "B's bottom-left UV");
            Assert.AreEqual(new Vector2(13 / 64f, 56 / 64f), uv[6], "B's bottom-right UV");
            Assert.AreEqual(new Vector2(13 / 64f, 1), uv[7], "B's top-right UV");
            CollectionAssert.AreEqual(new int[] { 0, 3, 1, 3, 2, 1, 4, 7, 5, 7, 6, 5 },
                                      TextScene.MeshOf(text).triangles);
            Assert.AreEqual(12f, text.TotalWidth, 1e-5f);
            // spacing multiplies advances and kerning: pen of B = (7 - 1) x 2
            text.SetCharacterSpacing(2);
            TextScene.AreNear(new Vector3(13, -2, 0), TextScene.Quad(text, 1)[0], "B top-left, spacing 2");
            Assert.AreEqual(24f, text.TotalWidth, 1e-5f);
            // a character size of 5 halves every length
            text.SetCharacterSpacing(1);
            text.SetCharacterSize(5);
            TextScene.AreNear(new Vector3(3.5f, -1, 0), TextScene.Quad(text, 1)[0], "B top-left, size 5");
            TextScene.Destroy(text);
        }

        [Test]
        public void AnchorsPlaceTheBlock()
        {
            SpriteText text = TextScene.Text("anchored", "AB");
            // one line, w = 12, h = the font size, 10
            text.SetAnchor(TextMeshAnchor.MiddleCenter);
            TextScene.AreNear(new Vector3(-6, 5, 0), text.TopLeft, "middle centre, top-left");
            TextScene.AreNear(new Vector3(6, -5, 0), text.BottomRight, "middle centre, bottom-right");
            TextScene.AreNear(new Vector3(-6, 3, 0), TextScene.Quad(text, 0)[0], "middle centre, A's corner");
            TextScene.AreNear(new Vector3(0, 0, 0), text.GetCenterPoint(), "centre point");
            // three lines: lineSpan 1.1 x 12, H = 10 x 3 + (13.2 - 10) x 2
            text.SetText("A\nB\nC");
            text.SetAnchor(TextMeshAnchor.BottomRight);
            float span = 13.2f, height = 36.4f;
            Assert.AreEqual(span, text.LineSpan, 1e-4f);
            Assert.AreEqual(height, text.BlockHeight(3), 1e-4f);
            TextScene.AreNear(new Vector3(-7, height, 0), text.TopLeft, "bottom right, top-left");
            TextScene.AreNear(new Vector3(0, 0, 0), text.BottomRight, "bottom right, bottom-right");
            Assert.AreEqual(-2 * span - 8 + height, text.LineBaselineY(3, 3), 1e-4f, "last baseline");
            // C's glyph top lies 2 texels under its line's top, its bottom on the baseline - 2 + 2
            TextScene.AreNear(new Vector3(-7, height - 2 * span - 2, 0), TextScene.Quad(text, 4)[0], "C's corner");
            Assert.IsTrue(TextScene.Collapsed(text, 1) && TextScene.Collapsed(text, 3), "line feeds draw nothing");
            TextScene.Destroy(text);
        }

        [Test]
        public void LinesAlignWithinTheBlock()
        {
            SpriteText text = TextScene.Text("aligned", "AB\nA");
            float[] wantX = { 0, 2.5f, 5 };  // W = 12, the second line 7 wide
            TextMeshAlignment[] kinds = { TextMeshAlignment.Left, TextMeshAlignment.Center, TextMeshAlignment.Right };
            for (int i = 0; i < 3; ++i)
            {
                text.SetAlignment(kinds[i]);
                TextScene.AreNear(new Vector3(wantX[i], -13.2f - 2, 0), TextScene.Quad(text, 3)[0],
                                  kinds[i] + ": second line");
                TextScene.AreNear(new Vector3(0, -2, 0), TextScene.Quad(text, 0)[0], kinds[i] + ": the widest line");
            }
            // a single line ignores the alignment
            text.SetText("A");
            TextScene.AreNear(new Vector3(0, -2, 0), TextScene.Quad(text, 0)[0], "single line, right alignment");
            TextScene.Destroy(text);
        }

        [Test]
        public void ArraysOnlyGrowAndSpareSlotsCollapse()
        {
            SpriteText text = TextScene.Text("growing", "ABC");
            Mesh mesh = TextScene.MeshOf(text);
            Assert.AreEqual(12, mesh.vertices.Length);
            Assert.AreEqual(18, mesh.triangles.Length);
            text.SetText("A");
            Assert.AreEqual(12, mesh.vertices.Length, "a shorter text keeps the arrays");
            Assert.IsFalse(TextScene.Collapsed(text, 0));
            Assert.IsTrue(TextScene.Collapsed(text, 1) && TextScene.Collapsed(text, 2), "spare slots collapse");
            text.SetText("ABCAB");
            Assert.AreEqual(20, mesh.vertices.Length, "exactly four vertices a character");
            Assert.AreEqual(30, mesh.triangles.Length, "and six indices");
            Assert.AreEqual(20, mesh.uv.Length);
            Assert.AreEqual(20, mesh.colors.Length);
            text.SetText("");
            for (int k = 0; k < 5; ++k) Assert.IsTrue(TextScene.Collapsed(text, k), "empty text, slot " + k);
            Assert.AreEqual(Vector3.zero, text.TopLeft);
            Assert.AreEqual(Vector3.zero, text.BottomRight);
            TextScene.Destroy(text);
        }

        // A character the font lacks that the glyph filter keeps (the markup's "(") must not show
        // the geometry an earlier, longer text left in its slot.
        [Test]
        public void AKeptCharacterWithoutGlyphShowsNothingOfAnEarlierText()
        {
            SpriteText text = TextScene.Text("stale", "ABCAB");
            Assert.IsFalse(TextScene.Collapsed(text, 1));
            text.SetText("A(B");
            Assert.AreEqual("A(B", text.DisplayText);
            Assert.IsTrue(TextScene.Collapsed(text, 1), "the glyph-less slot");
            TextScene.AreNear(new Vector3(8, -2, 0), TextScene.Quad(text, 2)[0], "B after A, no advance for (");
            TextScene.Destroy(text);
        }

        [Test]
        public void DefaultsAndTextsWithoutFont()
        {
            SpriteText text = TextScene.Holder("defaults").AddComponent<SpriteText>();
            Assert.AreEqual(1.1f, text.lineSpacing);
            Assert.AreEqual(1f, text.characterSize);
            Assert.AreEqual(1f, text.CharacterSpacing);
            Assert.AreEqual(4, text.tabSize);
            Assert.AreEqual(TextMeshAnchor.UpperLeft, text.Anchor);
            Assert.AreEqual(TextMeshAlignment.Left, text.alignment);
            Assert.IsTrue(text.multiline && text.dropMissingGlyphs && text.colorTagsEnabled);
            Assert.IsFalse(text.password || text.pixelExact || text.IsHidden || text.Persistent);
            Assert.AreEqual(Color.white, text.Color);
            Assert.AreEqual(11, text.Text.Length);
            Assert.AreEqual(1, text.maskString.Length);
            Assert.AreEqual(4, text.tabSpaces.Length);
            Assert.AreEqual((int)TextMeshAnchor.BottomRight, 8);
            Assert.AreEqual((int)TextMeshAlignment.Right, 2);
            // no font: the text is dropped and nothing is laid out
            text.SetText("AB");
            Assert.AreEqual(SpriteText.DefaultText, text.Text);
            Assert.AreEqual("", text.DisplayText);
            Assert.AreEqual(0f, text.GetWidth("AB"));
            Assert.AreEqual(0f, text.BaselineHeight);
            Assert.AreEqual(Vector3.zero, text.CaretPosition(1));
            TextScene.Destroy(text);
        }

        [Test]
        public void SetTextBeforeTheEngineStartsTheTextLaysItOut()
        {
            GameObject holder = TextScene.Holder("on demand");
            holder.active = false;  // the engine runs neither Awake nor Start
            SpriteText text = holder.AddComponent<SpriteText>();
            text.text = "";
            text.characterSize = 10;
            text.SetFont(TextScene.FixtureFont, TextScene.FixtureMaterial);
            text.SetText("AB");
            Assert.AreEqual("AB", text.DisplayText);
            Mesh mesh = holder.GetComponent<MeshFilter>().sharedMesh;
            Assert.IsNotNull(mesh, "Awake made the text's mesh");
            Assert.AreEqual(8, mesh.vertices.Length);
            TextScene.AreNear(new Vector3(7, -2, 0), mesh.vertices[4], "B's corner");
            holder.active = true;
            EngineHost.StepFrames(1);  // the engine's own Awake and Start change nothing
            Assert.AreEqual("AB", text.DisplayText);
            Assert.AreSame(mesh, holder.GetComponent<MeshFilter>().sharedMesh);
            TextScene.Destroy(text);
        }

        [Test]
        public void OwningControlsFollowEveryUpload()
        {
            SpriteText text = TextScene.Text("owned", "A");
            // The control draws a sprite of its own: on an object beside the text's.
            RecordingSpriteControl sprite = new GameObject("owning control").AddComponent<RecordingSpriteControl>();
            sprite.fitColliderToText = false;
            sprite.owned = text;
            text.Parent = sprite;
            text.SetText("AB");
            Assert.AreEqual(0, sprite.colliderUpdates, "the label is not part of the collider");
            Assert.AreEqual(1, sprite.edgeUpdates);
            TextScene.AreNear(new Vector3(12, -10, 0), sprite.edgeBottomRight, "the edges read the new extents");
            sprite.fitColliderToText = true;
            text.SetText("ABC");
            Assert.AreEqual(1, sprite.colliderUpdates);
            Assert.AreEqual(2, sprite.edgeUpdates);
            RecordingMeshControl meshControl = text.gameObject.AddComponent<RecordingMeshControl>();
            text.Parent = meshControl;
            text.SetText("A");
            Assert.AreEqual(0, meshControl.colliderUpdates);
            meshControl.fitColliderToText = true;
            text.SetText("B");
            Assert.AreEqual(1, meshControl.colliderUpdates);
            TextScene.Destroy(text);
            Object.Destroy(sprite.gameObject);
        }
    }
}
