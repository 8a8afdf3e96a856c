// Screen anchoring on real cameras, orthographic and perspective, against numpy's projection of
// the same camera settings.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using SpriteToolkitFixtures;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class ScreenAnchoringTests
    {
        Vector3 pinnedScreen;
        Vector2 portraitSize;

        [TestFixtureSetUp]
        public void Open()
        {
            if (EngineHost.hasBundle)
            {
                // placed by its stored fields at the first frame, on the portrait screen
                Camera camera = GameObject.Find("Ortho Camera").camera;
                pinnedScreen = camera.WorldToScreenPoint(GameObject.Find("Pinned").transform.position);
                portraitSize = new Vector2(camera.pixelWidth, camera.pixelHeight);
            }
            PlacementScene.Open();
        }

        [TestFixtureTearDown]
        public void Close()
        {
            PlacementScene.Close();
        }

        [TearDown]
        public void Clear()
        {
            EngineHost.ClearLog();
        }

        [Test]
        public void A_TheLandscapeScreenIs960By640()
        {
            Assert.AreEqual(960, Screen.width);
            Assert.AreEqual(640, Screen.height);
            Assert.AreEqual(960f, PlacementScene.ortho.pixelWidth);
            Assert.AreEqual(640f, PlacementScene.perspective.pixelHeight);
        }

        [Test]
        public void A_TheStoredAnchoringPinsItsObjectToTheTopRight()
        {
            if (!EngineHost.hasBundle) return;
            PlacementScene.AssertNear(new Vector3(portraitSize.x - 50, portraitSize.y - 30, 10), pinnedScreen, 1e-3f,
                                      "Pinned");
        }

        [Test]
        public void PlacementsMatchTheIndependentProjection()
        {
            foreach (Camera camera in new[] { PlacementScene.ortho, PlacementScene.perspective })
            {
                // objects start a little in front of the camera, off its axis
                Vector3 start = camera.transform.position + camera.transform.forward * 12 + new Vector3(0.5f, 0.3f, 0);
                var cases = new List<ScreenAnchoring>();
                cases.Add(PlacementScene.Anchored("corner", start, HorizontalAnchor.RightEdge, VerticalAnchor.TopEdge,
                                                  new Vector3(-50, -30, 10)));
                cases.Add(PlacementScene.Anchored("centre", start, HorizontalAnchor.Center, VerticalAnchor.Center,
                                                  new Vector3(0, 0, 5)));
                cases.Add(PlacementScene.Anchored("none", start, HorizontalAnchor.None, VerticalAnchor.None,
                                                  new Vector3(40, 40, 7)));
                cases.Add(PlacementScene.Anchored("bottom left", start, HorizontalAnchor.LeftEdge,
                                                  VerticalAnchor.BottomEdge, new Vector3(12, 34, 20)));
                ScreenAnchoring depth = PlacementScene.Anchored("keep depth", start, HorizontalAnchor.RightEdge,
                                                                VerticalAnchor.TopEdge, new Vector3(-50, -30, 99));
                depth.keepDepth = true;
                cases.Add(depth);
                // an Object anchor on an object without an anchoring: its screen point where it stands
                Transform plain = new GameObject("plain leader").transform;
                plain.position = start + new Vector3(-1, 1, 2);
                ScreenAnchoring byPlain = PlacementScene.Anchored("follows plain", start, HorizontalAnchor.Object,
                                                                  VerticalAnchor.Object, new Vector3(20, -10, 6));
                byPlain.relativeObject = plain;
                cases.Add(byPlain);
                // on an object with an anchoring: that one is placed first
                ScreenAnchoring leader = PlacementScene.Anchored("anchored leader", start, HorizontalAnchor.LeftEdge,
                                                                 VerticalAnchor.BottomEdge, new Vector3(100, 200, 8));
                ScreenAnchoring byAnchored = PlacementScene.Anchored("follows anchored", start, HorizontalAnchor.Object,
                                                                     VerticalAnchor.Object, new Vector3(20, -10, 6));
                byAnchored.relativeObject = leader.transform;
                cases.Add(byAnchored);
                EngineHost.StepFrames(1);  // Start

                ProjectionOracle oracle = new ProjectionOracle();
                int startScreen = oracle.Project(camera, start);
                int plainScreen = oracle.Project(camera, plain.position);
                Vector3[] before = oracle.Answers();
                leader.viewCamera = camera;  // set without placing: the follower places it
                foreach (ScreenAnchoring anchoring in cases) anchoring.SetCamera(camera);
                // keepDepth takes the distance from where the object stands at each placement
                Vector3 standing = depth.transform.position;
                depth.SetPosition();
                int depthPlane = oracle.Project(camera, standing);
                Vector3[] plane = oracle.Answers();
                Assert.AreEqual(plane[depthPlane].z, depth.screenPos.z, 1e-3f, camera.name + ", keepDepth's distance");
                float w = camera.pixelWidth, h = camera.pixelHeight;
                Vector3[] screens = {
                    new Vector3(w - 50, h - 30, 10),
                    new Vector3(w / 2, h / 2, 5),
                    new Vector3(before[startScreen].x, before[startScreen].y, 7),
                    new Vector3(12, 34, 20),
                    new Vector3(w - 50, h - 30, plane[depthPlane].z),
                    new Vector3(before[plainScreen].x + 20, before[plainScreen].y - 10, 6),
                    new Vector3(120, 190, 6),
                };
                int[] expectedWorld = new int[cases.Count];
                int[] actualScreen = new int[cases.Count];
                for (int i = 0; i < cases.Count; ++i)
                {
                    expectedWorld[i] = oracle.Unproject(camera, screens[i]);
                    actualScreen[i] = oracle.Project(camera, cases[i].transform.position);
                }
                int leaderWorld = oracle.Unproject(camera, new Vector3(100, 200, 8));
                Vector3[] answers = oracle.Answers();
                for (int i = 0; i < cases.Count; ++i)
                {
                    string what = camera.name + ", " + cases[i].name;
                    Vector3 world = answers[expectedWorld[i]];
                    if (cases[i].keepDepth) world.z = start.z;  // the world z stays
                    PlacementScene.AssertNear(world, cases[i].transform.position, 2e-3f, what + " world");
                    if (cases[i].keepDepth) continue;  // moved off the pixel along z
                    PlacementScene.AssertNear(screens[i], answers[actualScreen[i]], 2e-2f, what + " screen");
                    PlacementScene.AssertNear(screens[i], camera.WorldToScreenPoint(cases[i].transform.position), 2e-2f,
                                              what + " engine screen");
                }
                PlacementScene.AssertNear(answers[leaderWorld], leader.transform.position, 2e-3f,
                                          camera.name + ", leader placed first");
                foreach (ScreenAnchoring anchoring in cases) Object.Destroy(anchoring.gameObject);
                Object.Destroy(leader.gameObject);
                Object.Destroy(plain.gameObject);
                EngineHost.StepFrames(1);
            }
            StringAssert.DoesNotContain("rror", EngineHost.ReadLog());
        }

        [Test]
        public void AdoptingAWorldPositionRoundTrips()
        {
            foreach (Camera camera in new[] { PlacementScene.ortho, PlacementScene.perspective })
            {
                ScreenAnchoring a = PlacementScene.Anchored("adopt", Vector3.zero, HorizontalAnchor.RightEdge,
                                                            VerticalAnchor.TopEdge, new Vector3(-5, -5, 10));
                ScreenAnchoring b = PlacementScene.Anchored("adopt centre", Vector3.zero, HorizontalAnchor.Center,
                                                            VerticalAnchor.BottomEdge, new Vector3(0, 0, 10));
                EngineHost.StepFrames(1);
                foreach (ScreenAnchoring anchoring in new[] { a, b })
                {
                    anchoring.SetCamera(camera);
                    Vector3 target =
                        camera.transform.position + camera.transform.forward * 15 + new Vector3(-1.5f, 0.75f, 0.25f);
                    anchoring.AdoptWorldPosition(target);
                    PlacementScene.AssertNear(target, anchoring.transform.position, 2e-3f, camera.name + " adopted");
                    Vector3 adopted = anchoring.screenPos;
                    anchoring.transform.position = Vector3.zero;
                    anchoring.SetPosition();
                    PlacementScene.AssertNear(target, anchoring.transform.position, 2e-3f, camera.name + " set again");
                    Assert.AreEqual(adopted, anchoring.screenPos);
                    Object.Destroy(anchoring.gameObject);
                }
                EngineHost.StepFrames(1);
            }
        }

        [Test]
        public void ACopyOwnsItsOwnAnchorReference()
        {
            ScreenAnchoring original = PlacementScene.Anchored("original", Vector3.zero, HorizontalAnchor.RightEdge,
                                                               VerticalAnchor.Center, new Vector3(-10, 0, 5));
            EngineHost.StepFrames(1);
            GameObject copy = (GameObject)Object.Instantiate(original.gameObject, Vector3.zero, Quaternion.identity);
            EngineHost.StepFrames(1);
            ScreenAnchoring copied = copy.GetComponent<ScreenAnchoring>();
            Assert.AreNotSame(original.relativeTo, copied.relativeTo);
            Assert.AreSame(copied, copied.relativeTo.owner);
            Assert.AreSame(original, original.relativeTo.owner);
            Assert.AreEqual(HorizontalAnchor.RightEdge, copied.relativeTo.horizontal);
            Assert.AreEqual(VerticalAnchor.Center, copied.relativeTo.vertical);
            // a reference another component owns (data copied by hand) is replaced at start
            ScreenAnchoring borrowing = PlacementScene.Anchored("borrowing", Vector3.zero, HorizontalAnchor.None,
                                                                VerticalAnchor.None, Vector3.one);
            borrowing.relativeTo = original.relativeTo;
            EngineHost.StepFrames(1);
            Assert.AreNotSame(original.relativeTo, borrowing.relativeTo);
            Assert.AreSame(borrowing, borrowing.relativeTo.owner);
            Assert.IsTrue(borrowing.relativeTo.Equals(original.relativeTo));
            Object.Destroy(original.gameObject);
            Object.Destroy(copy);
            Object.Destroy(borrowing.gameObject);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void DependencyCyclesAreFoundAndNeverRecursed()
        {
            ScreenAnchoring a = PlacementScene.Anchored("cycle a", Vector3.zero, HorizontalAnchor.Object,
                                                        VerticalAnchor.Object, new Vector3(10, 0, 5));
            ScreenAnchoring b = PlacementScene.Anchored("cycle b", Vector3.zero, HorizontalAnchor.Object,
                                                        VerticalAnchor.Object, new Vector3(0, 10, 5));
            ScreenAnchoring c = PlacementScene.Anchored("cycle c", Vector3.zero, HorizontalAnchor.Object,
                                                        VerticalAnchor.Object, new Vector3(0, 10, 5));
            Transform end = new GameObject("chain end").transform;
            EngineHost.StepFrames(1);
            Assert.IsTrue(a.HasNoDependencyCycle(), "no relative object");
            a.relativeObject = b.transform;
            b.relativeObject = c.transform;
            c.relativeObject = end;
            Assert.IsTrue(a.HasNoDependencyCycle(), "a chain ending at an object without anchoring");
            c.relativeObject = null;
            Assert.IsTrue(a.HasNoDependencyCycle(), "a chain ending at an anchoring without relative object");
            c.relativeObject = b.transform;
            Assert.IsFalse(a.HasNoDependencyCycle(), "a chain running into a loop");
            b.relativeObject = a.transform;
            Assert.IsFalse(a.HasNoDependencyCycle(), "a loop back to the start");
            Assert.IsFalse(b.HasNoDependencyCycle());
            // placing along a loop is refused with an error naming both, and places the object
            foreach (ScreenAnchoring anchoring in new[] { a, b }) anchoring.viewCamera = PlacementScene.ortho;
            EngineHost.ClearLog();
            a.SetCamera(PlacementScene.ortho);
            string log = EngineHost.ReadLog();
            StringAssert.Contains("ScreenAnchoring of cycle a", log);
            StringAssert.Contains("from cycle b loops back", log);
            Vector3 screen = PlacementScene.ortho.WorldToScreenPoint(a.transform.position);
            Vector3 relative = PlacementScene.ortho.WorldToScreenPoint(b.transform.position);
            Assert.AreEqual(relative.x + 10, screen.x, 1e-2f);
            Assert.AreEqual(5, screen.z, 1e-3f);
            foreach (Object o in new Object[] { a.gameObject, b.gameObject, c.gameObject, end.gameObject })
                Object.Destroy(o);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void WithoutACameraTheErrorIsLoggedAndThePositionKept()
        {
            ScreenAnchoring lost = PlacementScene.Anchored("lost", new Vector3(1, 2, 3), HorizontalAnchor.Center,
                                                           VerticalAnchor.Center, new Vector3(0, 0, 5));
            EngineHost.StepFrames(1);
            Assert.IsNull(lost.viewCamera);  // no main camera in this scene
            EngineHost.ClearLog();
            lost.PositionOnScreen();
            lost.SetCamera(null);  // ignored
            StringAssert.Contains("ScreenAnchoring of lost has no camera", EngineHost.ReadLog());
            Assert.AreEqual(new Vector3(1, 2, 3), lost.transform.position);
            Object.Destroy(lost.gameObject);
            EngineHost.StepFrames(1);
        }

        [Test]
        public void EveryMoveSendsOneMessageAndNeedsNoReceiver()
        {
            ScreenAnchoring counted = PlacementScene.Anchored("counted", Vector3.zero, HorizontalAnchor.Center,
                                                              VerticalAnchor.Center, new Vector3(0, 0, 5));
            MoveCounter counter = counted.gameObject.AddComponent<MoveCounter>();
            ScreenAnchoring silent = PlacementScene.Anchored("silent", Vector3.zero, HorizontalAnchor.Center,
                                                             VerticalAnchor.Center, new Vector3(0, 0, 5));
            counted.SetPosition();  // before start: nothing
            EngineHost.StepFrames(1);
            Assert.AreEqual(0, counter.moves);
            counted.SetCamera(PlacementScene.ortho);
            int afterCamera = counter.moves;
            Assert.Greater(afterCamera, 0);
            counted.SetPosition();
            counted.PositionOnScreen(new Vector3(3, 4, 5));
            Assert.AreEqual(afterCamera + 2, counter.moves);
            EngineHost.ClearLog();
            silent.SetCamera(PlacementScene.ortho);
            silent.SetPosition();
            Assert.AreEqual("", EngineHost.ReadLog());
            Object.Destroy(counted.gameObject);
            Object.Destroy(silent.gameObject);
            EngineHost.StepFrames(1);
        }
    }
}
