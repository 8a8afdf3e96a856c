// The scene's shelf of effect and test shaders (set by korva-mkdata from the scene), found by name,
// and the sprite texture the bokeh effect scatters.
using KorvaEngine;

namespace GameTests.ImageEffects
{
    public class ShaderShelf : MonoBehaviour
    {
        public Shader[] shaders;
        public Texture2D sprite;

        public static ShaderShelf Find()
        {
            GameObject shelf = GameObject.Find("Shelf");
            return shelf != null ? (ShaderShelf)shelf.GetComponent(typeof(ShaderShelf)) : null;
        }

        public Shader Effect(string name)
        {
            return Named("Hidden/ImageEffects/" + name);
        }

        public Shader Mark(string name)
        {
            if (name == "Unsupported")
                return Unsupported();
            return Named("Hidden/EffectMarks/" + name);
        }

        // A shader no device runs: its one program does not compile and it has no other
        // subshader. Made from its text at run time, since a bundle holds only shaders that load.
        const string kUnsupported = @"Shader ""Hidden/EffectMarks/Unsupported"" {
  Properties { _MainTex (""_MainTex"", 2D) = ""black"" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off Fog { Mode Off }
      Program ""vp"" { SubProgram ""gles "" { ""!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = no_such_value; }
#endif
"" } }
    }
  }
}
";
        Shader unsupported;

        Shader Unsupported()
        {
            if (!unsupported)
                unsupported = new Material(kUnsupported).shader;
            return unsupported;
        }

        Shader Named(string name)
        {
            foreach (Shader shader in shaders)
                if (shader != null && shader.name == name)
                    return shader;
            throw new System.ArgumentException("no shader " + name + " on the shelf");
        }
    }
}
