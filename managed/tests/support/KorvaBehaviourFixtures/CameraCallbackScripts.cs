// A camera's callbacks as a script on its object sees them, in the order they come.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class CameraCallbackProbe : MonoBehaviour
    {
        void OnPreCull() { Trace.Add("OnPreCull"); }
        void OnPreRender() { Trace.Add("OnPreRender"); }
        void OnPostRender() { Trace.Add("OnPostRender"); }
        void OnRenderObject() { Trace.Add("OnRenderObject"); }
    }

    public static class CameraCallbacks
    {
        // One render with the probe enabled, one with it disabled.
        public static string Render(Camera camera)
        {
            CameraCallbackProbe probe =
                (CameraCallbackProbe)camera.gameObject.AddComponent(typeof(CameraCallbackProbe));
            camera.Render();
            string enabled = Trace.Take();
            probe.enabled = false;
            camera.Render();
            return enabled + " | " + Trace.Take();
        }
    }
}
