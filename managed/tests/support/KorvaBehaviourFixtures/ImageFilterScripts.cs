// Behaviours with OnRenderImage: a plain final filter that reports what it was handed, and one
// marked to run after the opaque queue and to turn high range into low range.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class RenderImageProbe : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Trace.Add("final " + (source != null) + " " + (destination == null));
        }
    }

    public class OpaqueLowRangeProbe : MonoBehaviour
    {
        [ImageEffectOpaque]
        [ImageEffectTransformsToLDR]
        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Trace.Add("opaque");
        }
    }
}
