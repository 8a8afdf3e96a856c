// The placement fixtures' cameras: found in korva-mkdata's bundle (scene.txt) or, on the empty
// level, built through the script API with the same settings. The screen turns to landscape
// (960 x 640) for the fixtures and back afterwards.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    public static class PlacementScene
    {
        public static Camera ortho;
        public static Camera perspective;

        public static void Open()
        {
            if (ortho == null)
            {
                if (EngineHost.hasBundle)
                {
                    ortho = GameObject.Find("Ortho Camera").camera;
                    perspective = GameObject.Find("Perspective Camera").camera;
                }
                else
                {
                    ortho = new GameObject("Ortho Camera").AddComponent<Camera>();
                    ortho.transform.position = new Vector3(0, 0, -10);
                    ortho.orthographic = true;
                    ortho.orthographicSize = 5;
                    ortho.nearClipPlane = 0.3f;
                    ortho.farClipPlane = 100;
                    perspective = new GameObject("Perspective Camera").AddComponent<Camera>();
                    perspective.transform.position = new Vector3(1, 2, -10);
                    perspective.transform.rotation = Quaternion.Euler(10, 20, 0);
                    perspective.fieldOfView = 50;
                    perspective.nearClipPlane = 0.5f;
                    perspective.farClipPlane = 200;
                }
            }
            Screen.orientation = ScreenOrientation.LandscapeLeft;
            EngineHost.StepFrames(2);
        }

        public static void Close()
        {
            Screen.orientation = ScreenOrientation.Portrait;
            EngineHost.StepFrames(2);
        }

        public static void AssertNear(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Assert.AreEqual(expected.x, actual.x, tolerance, what + " x");
            Assert.AreEqual(expected.y, actual.y, tolerance, what + " y");
            Assert.AreEqual(expected.z, actual.z, tolerance, what + " z");
        }

        // An object at a world position with an anchoring (not started yet: step a frame).
        public static ScreenAnchoring Anchored(string name, Vector3 at, HorizontalAnchor h, VerticalAnchor v,
                                               Vector3 screenPos)
        {
            GameObject holder = new GameObject(name);
            holder.transform.position = at;
            ScreenAnchoring anchoring = holder.AddComponent<ScreenAnchoring>();
            anchoring.relativeTo = new AnchorReference(anchoring);
            anchoring.relativeTo.horizontal = h;
            anchoring.relativeTo.vertical = v;
            anchoring.screenPos = screenPos;
            return anchoring;
        }
    }
}
