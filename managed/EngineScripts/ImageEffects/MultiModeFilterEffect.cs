// One camera filter of several variants: three plain one-material filters, a two-stage filter
// through a full-size temporary, a filter with two parameters and a copy for any other variant.
using KorvaEngine;

public class MultiModeFilterEffect : PostEffectBase
{
    public Shader firstShader;
    public Material firstMaterial;
    public Shader secondShader;
    public Material secondMaterial;
    public Shader thirdShader;
    public Material thirdMaterial;
    public Shader fourthShader;
    public Material fourthMaterial;
    public Shader fifthShader;
    public Material fifthMaterial;
    public Shader sixthShader;
    public Material sixthMaterial;
    public int variant = 0;
    public bool variantThreeAltPass = false;
    public float variantThreeFirst = 0.2f;
    public float variantThreeSecond = 18.0f;
    public bool variantFiveAltPass = false;

    public virtual void CreateMaterials()
    {
        firstMaterial = AcquireMaterial(firstShader, firstMaterial);
        secondMaterial = AcquireMaterial(secondShader, secondMaterial);
        thirdMaterial = AcquireMaterial(thirdShader, thirdMaterial);
        fourthMaterial = AcquireMaterial(fourthShader, fourthMaterial);
        fifthMaterial = AcquireMaterial(fifthShader, fifthMaterial);
        sixthMaterial = AcquireMaterial(sixthShader, sixthMaterial);
    }

    void Start()
    {
        CreateMaterials();
        VerifySupport(false);
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        CreateMaterials();
        if (variant < 3)
        {
            Material material = variant == 2 ? fifthMaterial : variant == 1 ? fourthMaterial : sixthMaterial;
            if (variant == 1)
                source.anisoLevel = 4;
            Graphics.Blit(source, destination, material);
            if (variant == 1)
                source.anisoLevel = 0;
        }
        else if (variant == 4)
        {
            Graphics.Blit(source, destination, firstMaterial);
        }
        else if (variant == 5)
        {
            source.anisoLevel = 0;
            RenderTexture temporary = RenderTexture.GetTemporary(source.width, source.height);
            Graphics.Blit(source, temporary, secondMaterial, 0);
            Graphics.Blit(temporary, destination, secondMaterial, variantFiveAltPass ? 2 : 1);
            RenderTexture.ReleaseTemporary(temporary);
        }
        else if (variant == 3)
        {
            source.anisoLevel = 0;
            thirdMaterial.SetFloat(EffectLiterals.VariantFirst, variantThreeFirst);
            thirdMaterial.SetFloat(EffectLiterals.VariantSecond, variantThreeSecond);
            Graphics.Blit(source, destination, thirdMaterial, variantThreeAltPass ? 1 : 0);
        }
        else
        {
            Graphics.Blit(source, destination);
        }
    }
}
