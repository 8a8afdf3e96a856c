// Screen-fit placement on a real orthographic camera 10 units wide on the 960 x 640 screen: the
// widened full share, width, height and aspect fits, percentage offsets and pivots, dependents,
// placing once and the camera fallbacks.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class ScreenFitPlacementTests
    {
        Camera fit;

        [TestFixtureSetUp]
        public void Open()
        {
            PlacementScene.Open();
            fit = new GameObject("Fit Camera").AddComponent<Camera>();
            fit.transform.position = new Vector3(0, 0, -10);
            fit.orthographic = true;
            fit.orthographicSize = 10f / 2 / 1.5f;  // 10 units wide at 960 x 640
            EngineHost.StepFrames(1);
        }

        [TestFixtureTearDown]
        public void Close()
        {
            Object.Destroy(fit.gameObject);
            PlacementScene.Close();
        }

        [TearDown]
        public void Clear()
        {
            EngineHost.ClearLog();
        }

        // A cube (a box collider of `size` units) with a placement, started.
        static ScreenFitPlacement Placed(string name, float size)
        {
            GameObject cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            cube.name = name;
            cube.GetComponent<BoxCollider>().size = new Vector3(size, size, size);
            ScreenFitPlacement placement = cube.AddComponent<ScreenFitPlacement>();
            placement.anchors = new FitAnchorReference(placement);
            EngineHost.StepFrames(1);
            return placement;
        }

        static void Destroy(params Component[] components)
        {
            foreach (Component c in components) Object.Destroy(c.gameObject);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void AFullShareIsWidenedWhenTheSizeIsCached()
        {
            ScreenFitPlacement full = Placed("full", 1);
            full.widthPercent = 100;
            full.heightPercent = 100;
            Assert.AreEqual(100f, full.widthPercent);
            full.SetCamera(fit);
            Assert.AreEqual(100.1f, full.widthPercent);
            Assert.AreEqual(100.1f, full.heightPercent);
            Assert.Greater(full.collider.bounds.size.x, 10f);  // overlaps the screen's edges
            Destroy(full);
        }

        [Test]
        public void FitsScaleTheColliderToShares()
        {
            // (width %, height %, swap y and z, expected local scale)
            object[][] cases = {
                new object[] { 50f, -1f, false, new Vector3(2.5f, 2.5f, 1) },
                new object[] { 50f, -1f, true, new Vector3(2.5f, 1, 2.5f) },
                // the screen is 6.667 units high: 30 % is 2 units, of a 2-unit collider
                new object[] { -1f, 30f, false, new Vector3(1, 1, 1) },
                new object[] { -1f, 60f, false, new Vector3(2, 2, 2) },
                new object[] { 50f, 60f, false, new Vector3(2.5f, 2, 2) },
            };
            foreach (object[] c in cases)
            {
                ScreenFitPlacement placement = Placed("fit", 2);
                placement.widthPercent = (float)c[0];
                placement.heightPercent = (float)c[1];
                placement.swapScaleYZ = (bool)c[2];
                placement.SetCamera(fit);
                Vector3 scale = placement.transform.localScale;
                Vector3 expected = (Vector3)c[3];
                string what = c[0] + "% wide, " + c[1] + "% high, swap " + c[2];
                Assert.AreEqual(expected.x, scale.x, 1e-4f, what);
                Assert.AreEqual(expected.y, scale.y, 1e-4f, what);
                Assert.AreEqual(expected.z, scale.z, 1e-4f, what);
                Destroy(placement);
            }
        }

        [Test]
        public void AspectFitsFollowTheTextureOrWarnWithoutOne()
        {
            ScreenFitPlacement wide = Placed("wide picture", 2);
            Texture2D picture = new Texture2D(64, 32);
            wide.renderer.material.SetTexture(ScreenFitPlacement.TextureProperty, picture);
            wide.widthPercent = 50;
            wide.keepTextureAspect = true;
            wide.SetCamera(fit);
            PlacementScene.AssertNear(new Vector3(2.5f, 1.25f, 1), wide.transform.localScale, 1e-4f, "width fit");
            wide.widthPercent = -1;
            wide.heightPercent = 60;
            wide.SetPosition();
            PlacementScene.AssertNear(new Vector3(4, 2, 1), wide.transform.localScale, 1e-4f, "height fit");
            // no texture: the aspect is left out (never an infinite or NaN scale) with a warning
            ScreenFitPlacement bare = Placed("bare", 2);
            bare.renderer.material.SetTexture(ScreenFitPlacement.TextureProperty, null);
            bare.widthPercent = 50;
            bare.keepTextureAspect = true;
            EngineHost.ClearLog();
            bare.SetCamera(fit);
            PlacementScene.AssertNear(new Vector3(2.5f, 2.5f, 1), bare.transform.localScale, 1e-4f, "without texture");
            StringAssert.Contains("ScreenFitPlacement of bare keeps the texture's aspect but has no texture",
                                  EngineHost.ReadLog());
            Destroy(wide, bare);
        }

        [Test]
        public void OffsetsAndPivotsPlaceTheCollidersEdge()
        {
            // LeftEdge, 10 % of the 960-pixel width: x 96; pivot Left puts the left edge there
            ScreenFitPlacement left = Placed("left", 1);
            left.offsetPercentX = 10;
            left.pivotX = HorizontalPivot.Left;
            left.anchors.vertical = FitVerticalAnchor.Center;
            left.SetCamera(fit);
            Assert.AreEqual(96, fit.WorldToScreenPoint(left.collider.bounds.min).x, 1e-2f);
            Assert.AreEqual(320, fit.WorldToScreenPoint(left.transform.position).y, 1e-2f);
            // 5 % of the 640-pixel height as the x offset, offsetPercentX ignored; pivot Top
            ScreenFitPlacement byHeight = Placed("by height", 1);
            byHeight.offsetPercentX = 10;
            byHeight.offsetPercentXOfHeight = 5;
            byHeight.offsetPercentY = -10;
            byHeight.pivotY = VerticalPivot.Top;
            byHeight.SetCamera(fit);
            Assert.AreEqual(32, fit.WorldToScreenPoint(byHeight.transform.position).x, 1e-2f);
            Assert.AreEqual(640 - 64, fit.WorldToScreenPoint(byHeight.collider.bounds.max).y, 1e-2f);
            // RightEdge and BottomEdge with the opposite pivots, a world offset and another
            // object's collider size
            ScreenFitPlacement corner = Placed("corner", 1);
            corner.anchors.horizontal = FitHorizontalAnchor.RightEdge;
            corner.anchors.vertical = FitVerticalAnchor.BottomEdge;
            corner.pivotX = HorizontalPivot.Right;
            corner.pivotY = VerticalPivot.Bottom;
            corner.SetCamera(fit);
            Assert.AreEqual(960, fit.WorldToScreenPoint(corner.collider.bounds.max).x, 1e-2f);
            Assert.AreEqual(0, fit.WorldToScreenPoint(corner.collider.bounds.min).y, 1e-2f);
            Vector3 plain = corner.transform.position;
            corner.worldOffset = new Vector3(0.5f, 0, 0);
            corner.offsetObject = left;  // a 1-unit collider: right 1, down 1
            corner.SetPosition();
            PlacementScene.AssertNear(plain + new Vector3(1.5f, -1, 0), corner.transform.position, 1e-4f, "offsets");
            Destroy(left, byHeight, corner);
        }

        [Test]
        public void DependentsArePrunedAndPlacedOnceMeansOnce()
        {
            ScreenFitPlacement owner = Placed("owner", 1);
            ScreenFitPlacement a = Placed("a", 1), b = Placed("b", 1), c = Placed("c", 1);
            foreach (ScreenFitPlacement p in new[] { a, b, c })
            {
                p.viewCamera = fit;
                p.anchors.horizontal = FitHorizontalAnchor.Center;
                p.anchors.vertical = FitVerticalAnchor.Center;
                owner.AddDependent(p);
            }
            owner.AddDependent(a);
            Assert.AreEqual(3, owner.dependents.Length);
            Object.Destroy(b.gameObject);
            EngineHost.StepFrames(1);
            owner.RepositionDependents();
            Assert.AreEqual(new[] { a, c }, owner.dependents);
            Assert.AreEqual(0, a.transform.position.x, 1e-4f);
            Assert.AreEqual(0, c.transform.position.y, 1e-4f);
            owner.RemoveDependent(a);
            Assert.AreEqual(new[] { c }, owner.dependents);
            owner.dependents = null;
            owner.RepositionDependents();
            Assert.AreEqual(0, owner.dependents.Length);
            // PlaceOnce places on its first call only
            c.transform.position = new Vector3(3, 3, 0);
            c.PlaceOnce();
            PlacementScene.AssertNear(Vector3.zero, c.transform.position, 1e-4f, "placed once");
            c.transform.position = new Vector3(3, 3, 0);
            c.PlaceOnce();
            Assert.AreEqual(new Vector3(3, 3, 0), c.transform.position);
            Assert.IsTrue(c.placedOnce);
            Destroy(owner, a, c);
        }

        [Test]
        public void TheCameraComesFromMarkersByNameThenTheMainCamera()
        {
            Camera ui = new GameObject(ScreenFitPlacement.CameraObjectName).AddComponent<Camera>();
            Camera main = new GameObject("Main").AddComponent<Camera>();
            main.tag = "MainCamera";
            GameObject hud = new GameObject("Game HUD");
            ScreenFitPlacement marked = Placed("score " + ScreenFitPlacement.ObjectMarker, 1);
            GameObject child = new GameObject("child");
            child.transform.parent = hud.transform;
            ScreenFitPlacement underHud = child.AddComponent<ScreenFitPlacement>();
            ScreenFitPlacement plain = Placed("plain", 1);
            EngineHost.StepFrames(1);
            Assert.AreSame(ui, marked.viewCamera);
            Assert.AreSame(ui, underHud.viewCamera);
            Assert.AreSame(main, plain.viewCamera);
            // without the named camera object, markers fall back to the main camera too
            Object.Destroy(ui.gameObject);
            EngineHost.StepFrames(1);
            ScreenFitPlacement late = Placed("late " + ScreenFitPlacement.ObjectMarker, 1);
            Assert.AreSame(main, late.viewCamera);
            Destroy(main, marked, underHud, plain, late, hud.transform);
        }

        [Test]
        public void WithoutACameraTheErrorIsLoggedAndThePositionKept()
        {
            ScreenFitPlacement lost = Placed("lost fit", 1);
            lost.transform.position = new Vector3(1, 2, 3);
            lost.widthPercent = 50;
            lost.SetPosition();
            lost.SetCamera(null);
            StringAssert.Contains("ScreenFitPlacement of lost fit has no camera", EngineHost.ReadLog());
            Assert.AreEqual(new Vector3(1, 2, 3), lost.transform.position);
            Assert.AreEqual(Vector3.one, lost.transform.localScale);
            Destroy(lost);
        }
    }
}
