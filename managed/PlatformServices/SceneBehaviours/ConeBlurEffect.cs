// A blur at a quarter of the image's size: a four-tap downsample, then cone passes whose taps
// spread further each time. All cone blurs share one material made from the shader text below.
using KorvaEngine;

public class ConeBlurEffect : MonoBehaviour
{
    public int blurIterations = 3;
    public float blurSpread = 0.6f;

    static Material sharedMaterial;

    // The mean of the four taps of a multi-tap blit.
    const string kShaderText = @"Shader ""Hidden/SceneEffects/ConeBlur"" {
  Properties { _MainTex (""_MainTex"", 2D) = ""black"" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Program ""vp"" { SubProgram ""gles "" { ""!!GLES
#ifdef VERTEX
varying highp vec2 tap0;
varying highp vec2 tap1;
varying highp vec2 tap2;
varying highp vec2 tap3;
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
attribute vec4 _glesMultiTexCoord1;
attribute vec4 _glesMultiTexCoord2;
attribute vec4 _glesMultiTexCoord3;
uniform highp mat4 glstate_matrix_mvp;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  tap0 = _glesMultiTexCoord0.xy;
  tap1 = _glesMultiTexCoord1.xy;
  tap2 = _glesMultiTexCoord2.xy;
  tap3 = _glesMultiTexCoord3.xy;
}
#endif
#ifdef FRAGMENT
varying highp vec2 tap0;
varying highp vec2 tap1;
varying highp vec2 tap2;
varying highp vec2 tap3;
uniform sampler2D _MainTex;
void main() {
  gl_FragColor = (texture2D(_MainTex, tap0) + texture2D(_MainTex, tap1) + texture2D(_MainTex, tap2) +
                  texture2D(_MainTex, tap3)) * 0.25;
}
#endif
"" } }
    }
  }
}
";

    static Material material
    {
        get
        {
            if (sharedMaterial == null)
            {
                sharedMaterial = new Material(kShaderText);
                sharedMaterial.hideFlags = SceneEffectProperties.MaterialHideFlags;
                sharedMaterial.shader.hideFlags = SceneEffectProperties.MaterialHideFlags;
            }
            return sharedMaterial;
        }
    }

    void Start()
    {
        if (!SystemInfo.supportsImageEffects || !material.shader.isSupported)
            enabled = false;
    }

    // The shared material goes with whichever cone blur is disabled; the others make it again.
    void OnDisable()
    {
        if (sharedMaterial)
        {
            DestroyImmediate(sharedMaterial.shader);
            DestroyImmediate(sharedMaterial);
        }
        sharedMaterial = null;
    }

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        RenderTexture a = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0);
        RenderTexture b = RenderTexture.GetTemporary(source.width / 4, source.height / 4, 0);
        Graphics.BlitMultiTap(source, a, material, new Vector2[] {
            new Vector2(-1, -1), new Vector2(-1, 1), new Vector2(1, 1), new Vector2(1, -1) });
        bool lastInA = true;
        for (int i = 0; i < blurIterations; i++)
        {
            float o = 0.5f + i * blurSpread;
            Vector2[] taps = { new Vector2(-o, -o), new Vector2(-o, o), new Vector2(o, o), new Vector2(o, -o) };
            if (i % 2 == 0)
                Graphics.BlitMultiTap(a, b, material, taps);
            else
                Graphics.BlitMultiTap(b, a, material, taps);
            lastInA = i % 2 != 0;
        }
        Graphics.Blit(lastInA ? a : b, destination);
        RenderTexture.ReleaseTemporary(a);
        RenderTexture.ReleaseTemporary(b);
    }
}
