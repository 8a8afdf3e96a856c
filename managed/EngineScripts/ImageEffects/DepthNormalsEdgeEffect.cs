// Edges where the camera's depth or normals change, over the image or a background colour.
using KorvaEngine;

public class DepthNormalsEdgeEffect : PostEffectBase
{
    public Shader edgeShader;
    public Material edgeMaterial;
    public int secondPass = 0;
    public float depthSensitivity = 1.0f;
    public float normalSensitivity = 1.0f;
    public float edgeWeight = 0;
    public Color backgroundColour = Color.white;

    public virtual void CreateMaterials()
    {
        edgeMaterial = AcquireMaterial(edgeShader, edgeMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(true);
    }

    void OnEnable()
    {
        camera.depthTextureMode |= 2;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        source.filterMode = FilterMode.Point;
        edgeMaterial.SetVector(EffectLiterals.Sensitivity,
                               new Vector4(depthSensitivity, normalSensitivity, 1.0f, normalSensitivity));
        edgeMaterial.SetFloat(EffectLiterals.EdgeWeight, edgeWeight);
        edgeMaterial.SetVector(EffectLiterals.BackgroundColour, backgroundColour);
        Graphics.Blit(source, destination, edgeMaterial, secondPass != 0 ? 1 : 0);
    }
}
