// A shader no device runs, for tests of what falls back or switches off without one: its one
// program does not compile and it has no other subshader. Made from its text at run time, since
// a bundle holds only shaders that load.
using KorvaEngine;

namespace KorvaTestHost
{
    public static class UnsupportedShader
    {
        const string kText = @"Shader ""Hidden/Tests/Unsupported"" {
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
        static Shader made;

        public static Shader Get()
        {
            if (!made)
                made = new Material(kText).shader;
            return made;
        }
    }
}
