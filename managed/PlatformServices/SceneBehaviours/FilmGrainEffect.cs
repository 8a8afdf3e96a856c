// Film grain with scratches: two tiled textures placed anew every frame by random draws, the
// scratches moving on at their own rate; grey (mono) or in colour.
using KorvaEngine;

public class FilmGrainEffect : MonoBehaviour
{
    public Texture grainTexture;
    public Texture scratchTexture;
    public Shader monoShader;
    public Shader colourShader;
    public bool monochrome = true;
    public bool colourFallback;
    public float grainIntensityMin = 0.1f;
    public float grainIntensityMax = 0.2f;
    public float grainSize = 2.0f;
    public float scratchIntensityMin = 0.05f;
    public float scratchIntensityMax = 0.25f;
    public float scratchFps = 10.0f;
    public float scratchJitter = 0.01f;
    public float scratchTimeLeft;
    public float scratchX;
    public float scratchY;

    Material monoMaterial, colourMaterial;

    void Start()
    {
        if (!SystemInfo.supportsImageEffects)
        {
            enabled = false;
            return;
        }
        if (!monoShader || !colourShader)
        {
            Debug.Log(SceneEffectProperties.MissingGrainShaderLine);
            enabled = false;
            return;
        }
        if (!monoShader.isSupported)
            enabled = false;
        else if (!colourShader.isSupported)
            colourFallback = true;
    }

    Material Chosen()
    {
        if (monoMaterial == null)
            monoMaterial = ScreenEffectUtil.MakeMaterial(monoShader);
        if (colourMaterial == null && !colourFallback)
            colourMaterial = ScreenEffectUtil.MakeMaterial(colourShader);
        return colourFallback || monochrome ? monoMaterial : colourMaterial;
    }

    void OnDisable()
    {
        ScreenEffectUtil.DestroyMaterial(monoMaterial);
        ScreenEffectUtil.DestroyMaterial(colourMaterial);
        monoMaterial = colourMaterial = null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        grainIntensityMin = Mathf.Clamp(grainIntensityMin, 0, 5);
        grainIntensityMax = Mathf.Clamp(grainIntensityMax, 0, 5);
        scratchIntensityMin = Mathf.Clamp(scratchIntensityMin, 0, 5);
        scratchIntensityMax = Mathf.Clamp(scratchIntensityMax, 0, 5);
        scratchFps = Mathf.Clamp(scratchFps, 1, 30);
        scratchJitter = Mathf.Clamp(scratchJitter, 0, 1);
        grainSize = Mathf.Clamp(grainSize, 0.1f, 50);

        if (scratchTimeLeft <= 0)
        {
            scratchTimeLeft = Random.value * 2 / scratchFps;
            scratchX = Random.value;
            scratchY = Random.value;
        }
        scratchTimeLeft -= Time.deltaTime;

        Material material = Chosen();
        material.SetTexture(SceneEffectProperties.GrainTexture, grainTexture);
        material.SetTexture(SceneEffectProperties.ScratchTexture, scratchTexture);
        // Each vector's draws in the order written: C# evaluates the arguments left to right.
        float grainX = Random.value;
        float grainY = Random.value;
        material.SetVector(SceneEffectProperties.GrainVector,
                           new Vector4(grainX, grainY, Screen.width / (float)grainTexture.width / grainSize,
                                       Screen.height / (float)grainTexture.height / grainSize));
        float jitterX = Random.value * scratchJitter;
        float jitterY = Random.value * scratchJitter;
        material.SetVector(SceneEffectProperties.ScratchVector,
                           new Vector4(scratchX + jitterX, scratchY + jitterY,
                                       Screen.width / (float)scratchTexture.width,
                                       Screen.height / (float)scratchTexture.height));
        float grain = Random.Range(grainIntensityMin, grainIntensityMax);
        float scratch = Random.Range(scratchIntensityMin, scratchIntensityMax);
        material.SetVector(SceneEffectProperties.IntensityVector, new Vector4(grain, scratch, 0, 0));
        Graphics.Blit(source, destination, material);
    }
}
