// Colour correction by curves baked into lookup textures: per channel, optionally by depth, and
// optionally only for one selected colour.
using KorvaEngine;

public class CurveColourEffect : PostEffectBase
{
    public const float BakeStep = 0.003921569f;

    public Shader simpleShader;
    public Material simpleMaterial;
    public Shader depthShader;
    public Material depthMaterial;
    public Shader selectiveShader;
    public Material selectiveMaterial;
    public AnimationCurve redCurve;
    public AnimationCurve greenCurve;
    public AnimationCurve blueCurve;
    public AnimationCurve depthCurve;
    public AnimationCurve depthRedCurve;
    public AnimationCurve depthGreenCurve;
    public AnimationCurve depthBlueCurve;
    public Texture2D rgbLookup;
    public Texture2D depthRgbLookup;
    public Texture2D depthLookup;
    public bool useDepth;
    public bool selective;
    public Color selectFromColour = Color.white;
    public Color selectToColour = Color.white;
    public bool texturesDirty = true;

    public virtual void CreateMaterials()
    {
        simpleMaterial = AcquireMaterial(simpleShader, simpleMaterial);
        depthMaterial = AcquireMaterial(depthShader, depthMaterial);
        selectiveMaterial = AcquireMaterial(selectiveShader, selectiveMaterial);
        if (!rgbLookup)
            rgbLookup = NewLookup(4);
        if (!depthRgbLookup)
            depthRgbLookup = NewLookup(4);
        if (!depthLookup)
            depthLookup = NewLookup(1);
        Clamped(rgbLookup);
        Clamped(depthRgbLookup);
        Clamped(depthLookup);
    }

    Texture2D NewLookup(int rows)
    {
        return Owned(new Texture2D(256, rows, TextureFormat.ARGB32, false));
    }

    static void Clamped(Texture2D lookup)
    {
        lookup.hideFlags = MaterialHideFlags;
        lookup.wrapMode = TextureWrapMode.Clamp;
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(true);
        texturesDirty = true;
    }

    void OnEnable()
    {
        if (useDepth)
            camera.depthTextureMode |= 1;
    }

    public void BakeCurves()
    {
        if (redCurve == null || greenCurve == null || blueCurve == null)
            return;
        for (float t = 0; t <= 1; t += BakeStep)
        {
            int x = (int)Mathf.Floor(t * 255);
            float red = Mathf.Clamp01(redCurve.Evaluate(t));
            float green = Mathf.Clamp01(greenCurve.Evaluate(t));
            float blue = Mathf.Clamp01(blueCurve.Evaluate(t));
            rgbLookup.SetPixel(x, 0, new Color(red, red, red));
            rgbLookup.SetPixel(x, 1, new Color(green, green, green));
            rgbLookup.SetPixel(x, 2, new Color(blue, blue, blue));
            if (depthCurve != null)
            {
                float depth = Mathf.Clamp01(depthCurve.Evaluate(t));
                depthLookup.SetPixel(x, 0, new Color(depth, depth, depth));
            }
            if (depthRedCurve != null && depthGreenCurve != null && depthBlueCurve != null)
            {
                float depthRed = Mathf.Clamp01(depthRedCurve.Evaluate(t));
                float depthGreen = Mathf.Clamp01(depthGreenCurve.Evaluate(t));
                float depthBlue = Mathf.Clamp01(depthBlueCurve.Evaluate(t));
                depthRgbLookup.SetPixel(x, 0, new Color(depthRed, depthRed, depthRed));
                depthRgbLookup.SetPixel(x, 1, new Color(depthGreen, depthGreen, depthGreen));
                depthRgbLookup.SetPixel(x, 2, new Color(depthBlue, depthBlue, depthBlue));
            }
        }
        rgbLookup.Apply();
        depthRgbLookup.Apply();
        depthLookup.Apply();
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        if (texturesDirty)
        {
            BakeCurves();
            texturesDirty = false;
        }
        if (useDepth)
            camera.depthTextureMode |= 1;
        RenderTexture target = destination;
        if (selective)
            target = RenderTexture.GetTemporary(source.width, source.height);
        if (useDepth)
        {
            depthMaterial.SetTexture(EffectLiterals.RgbLookup, rgbLookup);
            depthMaterial.SetTexture(EffectLiterals.DepthLookup, depthLookup);
            depthMaterial.SetTexture(EffectLiterals.DepthRgbLookup, depthRgbLookup);
            Graphics.Blit(source, target, depthMaterial);
        }
        else
        {
            simpleMaterial.SetTexture(EffectLiterals.RgbLookup, rgbLookup);
            Graphics.Blit(source, target, simpleMaterial);
        }
        if (selective)
        {
            selectiveMaterial.SetColor(EffectLiterals.SelectFromColour, selectFromColour);
            selectiveMaterial.SetColor(EffectLiterals.SelectToColour, selectToColour);
            Graphics.Blit(target, destination, selectiveMaterial);
            RenderTexture.ReleaseTemporary(target);
        }
    }
}
