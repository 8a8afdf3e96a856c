// Radial light shafts from a sun object: the sky (from depth or a skybox render) is blurred
// outwards from the sun's screen position at low resolution and blended over the image.
using KorvaEngine;

public class LightShaftEffect : PostEffectBase
{
    public Shader shaftsShader;
    public Material shaftsMaterial;
    public Shader clearShader;
    public Material clearMaterial;
    public Transform sunObject;
    public int detailLevel = 1;
    public int blendChoice = 0;
    public int rayPasses = 2;
    public Color rayColour = Color.white;
    public float rayLength = 2.5f;
    public float rayStrength = 1.15f;
    public float skyWeight = 0.75f;
    public float rayReach = 0.75f;
    public bool readDepth = true;

    public virtual void CreateMaterials()
    {
        shaftsMaterial = AcquireMaterial(shaftsShader, shaftsMaterial);
        clearMaterial = AcquireMaterial(clearShader, clearMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(readDepth);
        if (readDepth)
            camera.depthTextureMode |= 1;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        Camera eye = camera;
        if (readDepth)
            eye.depthTextureMode |= 1;
        int divider = detailLevel == 1 ? 2 : detailLevel == 2 ? 1 : 4;
        Vector3 sun = new Vector3(0.5f, 0.5f, 0);
        if (sunObject)
            sun = eye.WorldToViewportPoint(sunObject.position);
        int w = source.width, h = source.height;
        RenderTexture a = RenderTexture.GetTemporary(w / divider, h / divider, 0);
        RenderTexture b = RenderTexture.GetTemporary(w / divider, h / divider, 0);
        Vector4 sunVector = new Vector4(sun.x, sun.y, sun.z, rayReach);
        shaftsMaterial.SetVector(EffectLiterals.ShaftBlurRadius, new Vector4(1, 1, 0, 0) * rayLength);
        shaftsMaterial.SetVector(EffectLiterals.SunPosition, sunVector);
        shaftsMaterial.SetFloat(EffectLiterals.SkyWeight, 1 - skyWeight);
        if (readDepth)
        {
            Graphics.Blit(source, b, shaftsMaterial, 2);
        }
        else
        {
            RenderTexture sky = RenderTexture.GetTemporary(w, h, 0);
            RenderTexture.active = sky;
            GL.ClearWithSkybox(false, eye);
            shaftsMaterial.SetTexture(EffectLiterals.SkyTex, sky);
            Graphics.Blit(source, b, shaftsMaterial, 3);
            RenderTexture.ReleaseTemporary(sky);
        }
        DrawBorderLines(b, clearMaterial);

        rayPasses = Mathf.Clamp(rayPasses, 1, 4);
        float offset = rayLength * 0.0013020834f;
        shaftsMaterial.SetVector(EffectLiterals.ShaftBlurRadius, new Vector4(offset, offset, 0, 0));
        shaftsMaterial.SetVector(EffectLiterals.SunPosition, sunVector);
        for (int i = 0; i < rayPasses; i++)
        {
            Graphics.Blit(b, a, shaftsMaterial, 1);
            offset = rayLength * ((i * 2.0f + 1) * 6.0f) / 768.0f;
            shaftsMaterial.SetVector(EffectLiterals.ShaftBlurRadius, new Vector4(offset, offset, 0, 0));
            Graphics.Blit(a, b, shaftsMaterial, 1);
            offset = rayLength * ((i * 2.0f + 2) * 6.0f) / 768.0f;
            shaftsMaterial.SetVector(EffectLiterals.ShaftBlurRadius, new Vector4(offset, offset, 0, 0));
        }

        shaftsMaterial.SetVector(EffectLiterals.SunColour,
                                 sun.z >= 0 ? (Vector4)rayColour * rayStrength : Vector4.zero);
        shaftsMaterial.SetTexture(EffectLiterals.ShaftTex, b);
        Graphics.Blit(source, destination, shaftsMaterial, blendChoice == 0 ? 0 : 4);
        RenderTexture.ReleaseTemporary(a);
        RenderTexture.ReleaseTemporary(b);
    }
}
