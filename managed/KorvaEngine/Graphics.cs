// Immediate drawing for scripts: a mesh drawn now with the pass the last Material.SetPass
// applied, a texture drawn into a screen rectangle, and full-target blits with a material.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    // What Graphics.DrawTexture draws, in the engine's order: the screen rectangle, the texture,
    // the source rectangle in texture coordinates, the borders in pixels (which keep their size
    // while the middle stretches), the colour and the material (null: the GUI's own).
    [StructLayout(LayoutKind.Sequential)]
    public struct DrawTextureParams
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }

    public sealed class Graphics
    {
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix)
        {
            Internal_DrawMeshNow2(mesh, matrix, -1);
        }

        // One submesh (past the last: the last one), or every submesh for -1.
        public static void Internal_DrawMeshNow2(Mesh mesh, Matrix4x4 matrix, int materialIndex)
        {
            INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, materialIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh mesh, ref Matrix4x4 matrix,
                                                               int materialIndex);

        // A texture into a rectangle of GUI space (y down); a null material is the GUI's own.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DrawTexture(ref DrawTextureParams arguments);

        // A copy through the built-in copy material; a null destination is the screen.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Blit(Texture source, RenderTexture dest);

        public static void Blit(Texture source, RenderTexture dest, Material mat)
        {
            Blit(source, dest, mat, -1);
        }

        // Every pass for -1.
        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass)
        {
            Internal_BlitMaterial(source, dest, mat, pass, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat,
                                                 int pass, bool setRT);

        public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat,
                                        Vector2[] offsets)
        {
            Internal_BlitMultiTap(source, dest, mat, offsets);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat,
                                                 Vector2[] offsets);
    }
}
