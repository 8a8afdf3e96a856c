// A script on a rendered object that notes when its renderer is about to be drawn and when it
// becomes visible or invisible to the cameras.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class VisibilityProbe : MonoBehaviour
    {
        void OnWillRenderObject() { Trace.Add("OnWillRenderObject"); }
        void OnBecameVisible() { Trace.Add("OnBecameVisible"); }
        void OnBecameInvisible() { Trace.Add("OnBecameInvisible"); }
    }

    public static class VisibilityCalls
    {
        public static void Render(Camera camera) { camera.Render(); }

        public static void Place(GameObject gameObject, float z)
        {
            gameObject.transform.position = new Vector3(0, 0, z);
        }
    }
}
