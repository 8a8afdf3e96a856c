// The first filter of the test camera: puts a generated image in place of what the camera
// rendered, so that the effect after it works on known pixels.
using KorvaEngine;

namespace GameTests.SceneEffects
{
    public class ImageStage : MonoBehaviour
    {
        public Texture image;

        void OnRenderImage(RenderTexture source, RenderTexture destination)
        {
            Graphics.Blit(image, destination);
        }
    }
}
