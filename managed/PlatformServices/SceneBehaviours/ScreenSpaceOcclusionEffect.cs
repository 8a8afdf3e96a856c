// Ambient occlusion from the camera's depth-and-normals texture: the occlusion at a reduced size,
// an optional separable blur, and the image darkened by it.
using KorvaEngine;

public class ScreenSpaceOcclusionEffect : MonoBehaviour
{
    // The value is the occlusion pass of the material.
    public enum SampleCount
    {
        Low = 0,
        Medium = 1,
        High = 2,
    }

    public const int DepthFormat = 1;
    public const int DepthNormalsBit = 2;
    public const int PassCount = 5;
    public const int BlurPass = 3;
    public const int CompositePass = 4;

    public Shader occlusionShader;
    public Texture noiseTexture;
    public float radius = 0.4f;
    public SampleCount sampleCount = SampleCount.Medium;
    public float occlusionIntensity = 1.5f;
    public int blurWidth = 2;
    public int downsampling = 2;
    public float occlusionAttenuation = 1.0f;
    public float minZ = 0.01f;
    public bool supported;

    Material occlusionMaterial;

    public static Material CreateMaterial(Shader shader)
    {
        return ScreenEffectUtil.MakeMaterial(shader);
    }

    public static void DestroyMaterial(Material material)
    {
        ScreenEffectUtil.DestroyMaterial(material);
    }

    void CreateMaterials()
    {
        if (occlusionMaterial == null && occlusionShader && occlusionShader.isSupported)
        {
            occlusionMaterial = CreateMaterial(occlusionShader);
            occlusionMaterial.SetTexture(SceneEffectProperties.NoiseTexture, noiseTexture);
        }
    }

    void Start()
    {
        if (!SystemInfo.supportsImageEffects || !SystemInfo.SupportsRenderTextureFormat(DepthFormat))
        {
            supported = false;
            enabled = false;
            return;
        }
        CreateMaterials();
        if (occlusionMaterial == null || occlusionMaterial.passCount != PassCount)
        {
            supported = false;
            enabled = false;
            return;
        }
        supported = true;
    }

    void OnEnable()
    {
        camera.depthTextureMode |= DepthNormalsBit;
    }

    void OnDisable()
    {
        DestroyMaterial(occlusionMaterial);
        occlusionMaterial = null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (!supported || !occlusionShader || !occlusionShader.isSupported)
        {
            enabled = false;
            return;
        }
        CreateMaterials();
        downsampling = Mathf.Clamp(downsampling, 1, 6);
        radius = Mathf.Clamp(radius, 0.05f, 1);
        minZ = Mathf.Clamp(minZ, 0.00001f, 0.5f);
        occlusionIntensity = Mathf.Clamp(occlusionIntensity, 0.5f, 4);
        occlusionAttenuation = Mathf.Clamp(occlusionAttenuation, 0.2f, 2);
        blurWidth = Mathf.Clamp(blurWidth, 0, 4);

        RenderTexture occlusion =
            RenderTexture.GetTemporary(source.width / downsampling, source.height / downsampling, 0);
        Camera view = camera;
        float far = view.farClipPlane;
        float y = Mathf.Tan(view.fieldOfView * ScreenEffectUtil.DegreesToRadians * 0.5f) * far;
        float x = y * view.aspect;
        occlusionMaterial.SetVector(SceneEffectProperties.FarCorner, new Vector3(x, y, far));
        float noiseWidth = 1, noiseHeight = 1;
        if (noiseTexture)
        {
            noiseWidth = noiseTexture.width;
            noiseHeight = noiseTexture.height;
        }
        occlusionMaterial.SetVector(SceneEffectProperties.NoiseScale,
                                    new Vector3(occlusion.width / noiseWidth, occlusion.height / noiseHeight, 0));
        occlusionMaterial.SetVector(SceneEffectProperties.OcclusionParameters,
                                    new Vector4(radius, minZ, 1 / occlusionAttenuation, occlusionIntensity));

        bool blur = blurWidth > 0;
        Graphics.Blit(blur ? null : source, occlusion, occlusionMaterial, (int)sampleCount);
        if (blur)
        {
            RenderTexture across = RenderTexture.GetTemporary(source.width, source.height, 0);
            occlusionMaterial.SetVector(SceneEffectProperties.TexelOffset,
                                        new Vector4(blurWidth / (float)source.width, 0, 0, 0));
            occlusionMaterial.SetTexture(SceneEffectProperties.OcclusionTexture, occlusion);
            Graphics.Blit(null, across, occlusionMaterial, BlurPass);
            RenderTexture.ReleaseTemporary(occlusion);
            RenderTexture down = RenderTexture.GetTemporary(source.width, source.height, 0);
            occlusionMaterial.SetVector(SceneEffectProperties.TexelOffset,
                                        new Vector4(0, blurWidth / (float)source.height, 0, 0));
            occlusionMaterial.SetTexture(SceneEffectProperties.OcclusionTexture, across);
            Graphics.Blit(source, down, occlusionMaterial, BlurPass);
            RenderTexture.ReleaseTemporary(across);
            occlusion = down;
        }
        occlusionMaterial.SetTexture(SceneEffectProperties.OcclusionTexture, occlusion);
        Graphics.Blit(source, destination, occlusionMaterial, CompositePass);
        RenderTexture.ReleaseTemporary(occlusion);
    }
}
