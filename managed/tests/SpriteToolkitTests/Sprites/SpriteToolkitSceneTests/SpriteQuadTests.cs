// The sprite quad on real meshes: corners for every plane, anchor and winding, trimming,
// clipping, bleed, pixel conversions and sizing against a real camera.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class SpriteQuadTests
    {
        Material material;

        [TestFixtureSetUp]
        public void Open()
        {
            material = SpriteScene.Textured(256, 256);
        }

        [TearDown]
        public void Clear()
        {
            EngineHost.ClearLog();
        }

        static void Near(Vector3 expected, Vector3 actual, string what)
        {
            PlacementScene.AssertNear(expected, actual, 1e-5f, what);
        }

        static void Near(Rect expected, Rect actual, string what)
        {
            Assert.AreEqual(expected.x, actual.x, 1e-6f, what + " x");
            Assert.AreEqual(expected.y, actual.y, 1e-6f, what + " y");
            Assert.AreEqual(expected.width, actual.width, 1e-6f, what + " width");
            Assert.AreEqual(expected.height, actual.height, 1e-6f, what + " height");
        }

        [Test]
        public void CornersFollowPlaneAnchorAndWinding()
        {
            SingleFrameSprite sprite = SpriteScene.Sprite("corners", material);
            Vector3 o = new Vector3(0.25f, -0.5f, 1);
            sprite.QuadOffset = o;
            // top-left and bottom-right corners as multiples of (width, height), by anchor
            float[,] corners = {
                { 0, 0, 1, -1 }, { -0.5f, 0, 0.5f, -1 }, { -1, 0, 0, -1 },
                { 0, 0.5f, 1, -0.5f }, { -0.5f, 0.5f, 0.5f, -0.5f }, { -1, 0.5f, 0, -0.5f },
                { 0, 1, 1, 0 }, { -0.5f, 1, 0.5f, 0 }, { -1, 1, 0, 0 },
                { -0.5f, 0.5f, 0.5f, -0.5f },  // FromFrame with the default frame factors
            };
            const float w = 2, h = 1;
            foreach (QuadPlane plane in new[] { QuadPlane.XYPlane, QuadPlane.XZPlane, QuadPlane.ZYPlane })
                foreach (QuadWinding winding in new[] { QuadWinding.Clockwise, QuadWinding.CounterClockwise })
                    for (int a = 0; a <= 9; ++a)
                    {
                        sprite.winding = winding;
                        sprite.plane = plane;
                        sprite.anchor = (QuadAnchor)a;
                        sprite.Resize(w, h);
                        float mirror = winding == QuadWinding.CounterClockwise ? -1 : 1;
                        float l = mirror * corners[a, 0] * w, t = corners[a, 1] * h;
                        float r = mirror * corners[a, 2] * w, b = corners[a, 3] * h;
                        // in-plane (x, y) of vertices 0..3: TL, BL, BR, TR
                        float[,] quad = { { l, t }, { l, b }, { r, b }, { r, t } };
                        Vector3[] stored = sprite.MeshImpl.VertexArray;
                        Vector3[] uploaded = sprite.GetVertices();
                        for (int i = 0; i < 4; ++i)
                        {
                            float x = quad[i, 0], y = quad[i, 1];
                            Vector3 expected = plane == QuadPlane.XYPlane ? new Vector3(o.x + x, o.y + y, o.z)
                                             : plane == QuadPlane.XZPlane ? new Vector3(o.x + x, o.y, o.z + y)
                                                                          : new Vector3(o.x, o.y + y, o.z + x);
                            string what = plane + " " + winding + " " + (QuadAnchor)a + " vertex " + i;
                            Near(expected, stored[i], what);
                            Near(expected, uploaded[i], what + " uploaded");
                        }
                    }
            // the default sprite: 2 x 1, FromFrame, XYPlane
            sprite.QuadOffset = Vector3.zero;
            sprite.plane = QuadPlane.XYPlane;
            sprite.anchor = QuadAnchor.FromFrame;
            sprite.winding = QuadWinding.Clockwise;
            sprite.Resize(2, 1);
            Assert.AreEqual(new[] { new Vector3(-1, 0.5f, 0), new Vector3(-1, -0.5f, 0), new Vector3(1, -0.5f, 0),
                                    new Vector3(1, 0.5f, 0) },
                            sprite.GetVertices());
            // the standalone triangles do not follow the winding
            sprite.TriangleWinding = QuadWinding.CounterClockwise;
            Mesh mesh = ((StandaloneSpriteMesh)sprite.MeshImpl).Mesh;
            Assert.AreEqual(new[] { 0, 3, 1, 3, 2, 1 }, mesh.triangles);
            // the UVs are the UV area's corners in vertex order
            sprite.SetUVArea(new Rect(0.25f, 0.5f, 0.5f, 0.25f));
            Assert.AreEqual(new[] { new Vector2(0.25f, 0.75f), new Vector2(0.25f, 0.5f), new Vector2(0.75f, 0.5f),
                                    new Vector2(0.75f, 0.75f) },
                            mesh.uv);
            SpriteScene.Destroy(sprite);
        }

        [Test]
        public void TrimsKeepOneSidePerAxis()
        {
            SingleFrameSprite sprite = SpriteScene.Sprite("trimmed", material);
            sprite.anchor = QuadAnchor.UpperLeft;
            sprite.SetUVArea(new Rect(0.25f, 0.5f, 0.5f, 0.25f));
            sprite.Resize(100, 50);
            // (steps, top-left, bottom-right, trimmed)
            var cases = new List<KeyValuePair<System.Action, Vector3[]>>();
            cases.Add(new KeyValuePair<System.Action, Vector3[]>(() => sprite.TrimRight(0.5f),
                                                                 new[] { new Vector3(0, 0), new Vector3(50, -50) }));
            cases.Add(new KeyValuePair<System.Action, Vector3[]>(() => sprite.TrimTop(0.5f),
                                                                 new[] { new Vector3(0, -25), new Vector3(50, -50) }));
            cases.Add(new KeyValuePair<System.Action, Vector3[]>(
                () => sprite.TrimLeft(0.5f), new[] { new Vector3(50, -25), new Vector3(100, -50) }));
            foreach (var c in cases)
            {
                c.Key();
                Near(c.Value[0], sprite.CornerTopLeft, "top left");
                Near(c.Value[1], sprite.CornerBottomRight, "bottom right");
            }
            sprite.RemoveTrim();
            sprite.TrimRight(0.5f);
            // the UVs run from the frame's left to its middle
            Near(new Rect(0.25f, 0.5f, 0.25f, 0.25f), sprite.UVArea, "trimmed UVs");
            sprite.TrimRight(1);  // the only trim removed: no trim at all
            Assert.IsFalse(sprite.IsTrimmed);
            Near(new Vector3(100, -50), sprite.CornerBottomRight, "untrimmed");
            Near(new Rect(0.25f, 0.5f, 0.5f, 0.25f), sprite.UVArea, "untrimmed UVs");
            SpriteScene.Destroy(sprite);
        }

        [Test]
        public void ClipsCollapseOrKeepTheQuad()
        {
            SingleFrameSprite sprite = SpriteScene.Sprite("clipped", material);
            sprite.anchor = QuadAnchor.UpperLeft;
            sprite.Resize(100, 50);
            sprite.ClipArea = new Rect3D(new Rect(-10, -60, 200, 100));  // holds the quad
            Assert.IsTrue(sprite.IsClipped);
            Assert.AreEqual(new Vector4(1, 1, 1, 1), sprite.ClipFactors);
            Near(new Vector3(100, -50), sprite.CornerBottomRight, "inside");
            sprite.ClipArea = new Rect3D(new Rect(200, -60, 50, 80));  // wholly to the right
            Assert.LessOrEqual(sprite.ClipFactors.x, 0f);
            foreach (Vector3 v in sprite.GetVertices()) Assert.AreEqual(200f, v.x, "collapsed onto the clip edge");
            sprite.ClipArea = new Rect3D(new Rect(25, -60, 50, 80));  // the middle half
            Near(new Vector3(25, 0), sprite.CornerTopLeft, "left edge");
            Near(new Vector3(75, -50), sprite.CornerBottomRight, "right edge");
            sprite.ClipEnabled = true;
            sprite.ClipEnabled = true;
            Assert.IsTrue(sprite.IsClipped);
            sprite.ClipEnabled = false;
            Assert.IsFalse(sprite.IsClipped);
            Near(new Vector3(100, -50), sprite.CornerBottomRight, "unclipped");
            sprite.ClipEnabled = false;
            Assert.IsFalse(sprite.IsClipped);
            sprite.clipExempt = true;
            sprite.ClipArea = new Rect3D(new Rect(200, -60, 50, 80));
            sprite.ClipEnabled = true;
            Assert.IsFalse(sprite.IsClipped, "an exempt sprite ignores clipping");
            SpriteScene.Destroy(sprite);
        }

        [Test]
        public void BleedInsetsEachEdgeOnceWhateverTheFactors()
        {
            SingleFrameSprite sprite = SpriteScene.Sprite("bleeding", material);
            sprite.anchor = QuadAnchor.UpperLeft;
            sprite.Resize(100, 50);
            Rect frame = new Rect(0.25f, 0.5f, 0.5f, 0.25f);
            sprite.SetUVArea(frame);
            sprite.SetBleedPixels(new Vector2(2, 4));
            float ox = 2f / 256, oy = 4f / 256;
            Rect bled = new Rect(frame.x + ox, frame.y + oy, frame.width - 2 * ox, frame.height - 2 * oy);
            Near(bled, sprite.UVArea, "bleed");
            // clipping with every factor at 1 gives the same UVs
            sprite.ClipArea = new Rect3D(new Rect(-10, -60, 200, 100));
            Near(bled, sprite.UVArea, "clipped with factors 1");
            sprite.RemoveClipping();
            // a trim moves its own edge only; the far edges stay inset by one offset
            sprite.TrimRight(0.5f);
            Rect r = sprite.UVArea;
            Assert.AreEqual(frame.x + ox, r.x, 1e-6f);
            Assert.AreEqual(frame.x + 0.5f * frame.width - ox, r.x + r.width, 1e-6f);
            Assert.AreEqual(frame.y + frame.height - oy, r.y + r.height, 1e-6f);
            SpriteScene.Destroy(sprite);
        }

        [Test]
        public void PixelConversionsAndSizing()
        {
            SingleFrameSprite bare = SpriteScene.Sprite("no texture", null);
            Assert.AreEqual(Vector2.zero, bare.PixelPointToUV(0, 0));
            Assert.AreEqual(Vector2.zero, bare.PixelSizeToUV(1, 1));
            SingleFrameSprite sprite = SpriteScene.Sprite("pixels", material);
            Assert.AreEqual(new Vector2(256, 256), sprite.TexturePixels);
            Assert.AreEqual(new Vector2(0, 1), sprite.PixelPointToUV(0, 0));
            Assert.AreEqual(new Vector2(1f / 256, 1f / 256), sprite.PixelSizeToUV(1, 1));
            sprite.SetUVAreaFromPixels(new Rect(0, 0, 64, 64));
            Rect uv = sprite.UVArea;
            Assert.AreEqual(0f, uv.x);
            Assert.AreEqual(1 - 64f / 255, uv.y, 1e-6f);
            Assert.AreEqual(64f / 255, uv.x + uv.width, 1e-6f);
            Assert.AreEqual(1f, uv.y + uv.height, 1e-6f);
            // a zero UV side becomes the smallest size
            sprite.SetUVArea(new Rect(0.5f, 0.5f, 0, 0));
            sprite.ComputeSize();
            Assert.AreEqual(SpriteRoot.MinimumUVSize, sprite.UVArea.width);
            Assert.AreEqual(SpriteRoot.MinimumUVSize, sprite.UVArea.height);
            // one screen pixel of an orthographic camera 10 units high on the 960-pixel screen
            Camera camera = new GameObject("Sprite Camera").AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 5;
            sprite.pixelExact = true;
            sprite.SetUVAreaFromPixels(new Rect(0, 0, 64, 32));
            sprite.SetCamera(camera);
            float unit = 10f / Screen.height;
            Assert.AreEqual(unit, sprite.UnitsPerScreenPixel, 1e-6f);
            Assert.AreEqual(64 * unit * 256 / 255, sprite.width, 1e-4f);
            Assert.AreEqual(sprite.UVArea.width * 256 * sprite.UnitsPerScreenPixel, sprite.width, 1e-6f);
            // Resize without a back-end keeps nothing and calls nobody
            SingleFrameSprite orphan = SingleFrameSprite.Create("orphan", Vector3.zero);
            orphan.IsManaged = true;
            Assert.IsNull(orphan.MeshImpl);
            int calls = 0;
            orphan.ResizeDelegate = (w, h, s) => ++calls;
            orphan.Resize(5, 5);
            Assert.AreEqual(0f, orphan.width);
            Assert.AreEqual(0, calls);
            sprite.ResizeDelegate = (w, h, s) => ++calls;
            sprite.Resize(3, 4);
            Assert.AreEqual(1, calls);
            SpriteScene.Destroy(bare, sprite, orphan, camera);
        }
    }
}
