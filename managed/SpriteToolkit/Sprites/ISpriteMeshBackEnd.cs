// What a sprite's quad is drawn through: its own mesh (StandaloneSpriteMesh) or one block of a
// batching manager's shared mesh (BatchedSpriteMesh). The sprite writes into the back-end's own
// four-element arrays and asks for the narrowest upload.
using KorvaEngine;

public interface ISpriteMeshBackEnd
{
    SpriteRoot Owner { get; set; }
    Texture MainTexture { get; }
    Material MeshMaterial { get; }
    Vector3[] VertexArray { get; }
    Vector2[] UVArray { get; }
    // A second UV set, for cross-fading frames.
    Vector2[] SecondUVArray { get; }
    bool UseSecondUVs { get; set; }
    // The full set-up and upload.
    void Rebuild();
    void PushVertices();
    void PushUVs();
    void PushColors(Color c);
    void SetHidden(bool hide);
    bool IsHidden();
}

public static class SpriteTextures
{
    // The material property every back-end and the batching manager take the texture from.
    public const string MainTextureProperty = "_MainTex";
}
