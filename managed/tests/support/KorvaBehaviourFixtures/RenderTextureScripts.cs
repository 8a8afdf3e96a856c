// Scripts that make render textures, take temporary ones and set the active target through the
// RenderTexture API.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class RenderTextureApi
    {
        public static RenderTexture Make(int width, int height, int depth)
        {
            return new RenderTexture(width, height, depth);
        }

        // Once active (and so made on the device) the size no longer changes.
        public static string ResizeAfterUse(RenderTexture texture)
        {
            texture.width = 48;
            string before = texture.width + "x" + texture.height;
            RenderTexture.active = texture;
            texture.width = 16;
            texture.depth = 0;
            RenderTexture.active = null;
            return before + " " + texture.width + "x" + texture.height;
        }

        public static string Temporary()
        {
            RenderTexture temporary = RenderTexture.GetTemporary(32, 16);
            string size = temporary.width + "x" + temporary.height;
            RenderTexture.ReleaseTemporary(temporary);
            RenderTexture again = RenderTexture.GetTemporary(32, 16);
            return size + " " + (again == temporary);
        }
    }
}
