// The GUI blit material scripts draw with (Graphics.DrawTexture and the like): the texture
// times the vertex colour, its alpha times the clip texture, as the GUI's own drawing.
Shader "Hidden/Internal-GUITextureBlit" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _GUIClipTextureMatrix;
varying lowp vec4 color;
varying highp vec2 uv;
varying highp vec2 clipUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  color = _glesColor;
  uv = _glesMultiTexCoord0.xy;
  clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
varying lowp vec4 color;
varying highp vec2 uv;
varying highp vec2 clipUV;
void main() {
  lowp vec4 c = texture2D(_MainTex, uv) * color;
  c.a *= texture2D(_GUIClipTexture, clipUV).a;
  gl_FragColor = c;
}
#endif
" } }
    }
  }
  // Devices without programs: the clip texture as a second stage, its coordinates generated
  // from the eye position.
  SubShader {
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      BindChannels { Bind "Vertex", vertex Bind "Color", color Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture * primary }
      SetTexture [_GUIClipTexture] { combine previous, previous * texture }
    }
  }
}
