// Draws every pass of a material as a quad: the camera-facing quad at a distance, the one-pixel
// border lines of a target, or a rectangle of the orthographic screen. The vertical texture
// coordinate is always flipped.
using KorvaEngine;

public class ScreenQuadPasses : MonoBehaviour
{
    const float QuadDepth = 0.1f;
    const float DegreesToRadians = 0.017453292f;

    public static void DrawFrustumQuad(float distance, Texture source, RenderTexture destination, Material material,
                                       Camera camera)
    {
        RenderTexture.active = destination;
        material.SetTexture(EffectLiterals.MainTex, source);
        GL.PushMatrix();
        GL.LoadIdentity();
        GL.LoadProjectionMatrix(camera.projectionMatrix);
        float half = camera.fieldOfView * 0.5f * DegreesToRadians;
        float cot = Mathf.Cos(half) / Mathf.Sin(half);
        float aspect = camera.aspect;
        float scale = distance * 1.0f;
        float x1 = aspect / -cot * scale, x2 = aspect / cot * scale;
        float y1 = 1.0f / -cot * scale, y2 = 1.0f / cot * scale;
        for (int pass = 0; pass < material.passCount; pass++)
        {
            material.SetPass(pass);
            GL.Begin(GL.QUADS);
            Quad(x1, x2, y1, y2, -distance);
            GL.End();
        }
        GL.PopMatrix();
    }

    public static void DrawBorderLines(RenderTexture destination, Material material)
    {
        RenderTexture.active = destination;
        GL.PushMatrix();
        GL.LoadOrtho();
        float width = destination.width * 1.0f, height = destination.height * 1.0f;
        for (int pass = 0; pass < material.passCount; pass++)
        {
            material.SetPass(pass);
            GL.Begin(GL.QUADS);
            Quad(0, 1 / width, 0, 1, QuadDepth);
            Quad(1 - 1 / width, 1, 0, 1, QuadDepth);
            Quad(0, 1, 0, 1 / height, QuadDepth);
            Quad(0, 1, 1 - 1 / height, 1, QuadDepth);
            GL.End();
        }
        GL.PopMatrix();
    }

    public static void DrawRect(float x1, float x2, float y1, float y2, Texture source, RenderTexture destination,
                                Material material)
    {
        RenderTexture.active = destination;
        material.SetTexture(EffectLiterals.MainTex, source);
        GL.PushMatrix();
        GL.LoadOrtho();
        for (int pass = 0; pass < material.passCount; pass++)
        {
            material.SetPass(pass);
            GL.Begin(GL.QUADS);
            Quad(x1, x2, y1, y2, QuadDepth);
            GL.End();
        }
        GL.PopMatrix();
    }

    // Logs its one fixed text; the arguments are not used.
    public void Notice(float first, float second)
    {
        Debug.Log(EffectLiterals.ScreenQuadNotice);
    }

    public void Idle()
    {
    }

    static void Quad(float x1, float x2, float y1, float y2, float z)
    {
        GL.MultiTexCoord2(0, 0, 1);
        GL.Vertex3(x1, y1, z);
        GL.MultiTexCoord2(0, 1, 1);
        GL.Vertex3(x2, y1, z);
        GL.MultiTexCoord2(0, 1, 0);
        GL.Vertex3(x2, y2, z);
        GL.MultiTexCoord2(0, 0, 0);
        GL.Vertex3(x1, y2, z);
    }
}
