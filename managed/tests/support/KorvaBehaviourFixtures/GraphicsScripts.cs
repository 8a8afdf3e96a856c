// Scripts that draw through the Graphics and GL API on the device: meshes drawn now with the
// last applied pass, textures into screen rectangles, blits and the sky clear.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class GraphicsApi
    {
        // A pass that paints every pixel it covers in one colour.
        public static Material Solid(float r, float g, float b)
        {
            return new Material("Shader \"Solid\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Color (" +
                                r + "," + g + "," + b + ",1) } } }");
        }

        // Two passes that show _MainTex as it is.
        public static Material Textured()
        {
            return new Material(
                "Shader \"Textured\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} }" +
                " SubShader { Pass { Cull Off ZTest Always ZWrite Off SetTexture [_MainTex] { combine texture } }" +
                " Pass { Cull Off ZTest Always ZWrite Off SetTexture [_MainTex] { combine texture } } } }");
        }

        // Submesh 0 the left half, submesh 1 the right half of the unit square.
        public static Mesh Halves()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(0, 0, 0), new Vector3(0.5f, 0, 0), new Vector3(0.5f, 1, 0), new Vector3(0, 1, 0),
                new Vector3(0.5f, 0, 0), new Vector3(1, 0, 0), new Vector3(1, 1, 0), new Vector3(0.5f, 1, 0) };
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new int[] { 0, 1, 2, 0, 2, 3 }, 0);
            mesh.SetTriangles(new int[] { 4, 5, 6, 4, 6, 7 }, 1);
            return mesh;
        }

        static void Clear()
        {
            GL.LoadOrtho();
            GL.Clear(true, true, Color.black);
        }

        // After the shader of the last applied pass is gone, nothing is drawn.
        public static void WithoutPass(Mesh mesh)
        {
            Clear();
            Material gone = Solid(1, 1, 1);
            gone.SetPass(0);
            Object.DestroyImmediate(gone.shader);
            Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
        }

        // Left green (submesh 0), right blue (an index past the last draws the last).
        public static void Submeshes(Mesh mesh)
        {
            Clear();
            Solid(0, 1, 0).SetPass(0);
            Graphics.Internal_DrawMeshNow2(mesh, Matrix4x4.identity, 0);
            Solid(0, 0, 1).SetPass(0);
            Graphics.Internal_DrawMeshNow2(mesh, Matrix4x4.identity, 7);
        }

        // Both submeshes, moved up by half the square: the bottom half stays black.
        public static void AllMoved(Mesh mesh)
        {
            Clear();
            Solid(1, 0, 0).SetPass(0);
            Graphics.DrawMeshNow(mesh, Matrix4x4.TRS(new Vector3(0, 0.5f, 0), Quaternion.identity, Vector3.one));
        }

        public static void Blits(Texture2D yellow)
        {
            Clear();
            Material textured = Textured();
            Graphics.Blit(yellow, null, textured, 5);
            Graphics.Blit(yellow, null, null);
            Graphics.BlitMultiTap(yellow, null, null, new Vector2[] { Vector2.zero });
            Graphics.Blit(yellow, null, textured);
        }

        // The left half of the screen in GUI space (the caller set a y-down pixel projection), the
        // texture tinted green by the given material.
        public static void Rectangle(Texture texture, bool withTexture)
        {
            DrawTextureParams p = new DrawTextureParams();
            p.screenRect = new Rect(0, 0, 16, 32);
            p.texture = withTexture ? texture : null;
            p.sourceRect = new Rect(0, 0, 1, 1);
            p.color = new Color32(255, 255, 255, 255);
            p.mat = new Material("Shader \"Tinted\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} }" +
                                 " SubShader { Pass { Cull Off ZTest Always ZWrite Off" +
                                 " SetTexture [_MainTex] { constantColor (0,1,0,1) combine texture * constant } } } }");
            Graphics.DrawTexture(ref p);
        }

        public static void Sky(Camera camera)
        {
            Clear();
            GL.ClearWithSkybox(false, null);
            GL.ClearWithSkybox(true, camera);
        }
    }
}
