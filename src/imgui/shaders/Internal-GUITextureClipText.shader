// Text of the immediate-mode GUI: the font atlas's alpha times "_Color", times the clip
// texture's alpha at the eye position (GUI coordinates) through "_GUIClipTextureMatrix".
Shader "Hidden/Internal-GUITextureClipText" {
  Properties {
    _MainTex ("Font Texture", 2D) = "white" {}
    _Color ("Text Color", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Pass {
      Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
      Blend SrcAlpha OneMinusSrcAlpha
      Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _GUIClipTextureMatrix;
varying highp vec2 uv;
varying highp vec2 clipUV;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  uv = _glesMultiTexCoord0.xy;
  clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform sampler2D _GUIClipTexture;
uniform lowp vec4 _Color;
varying highp vec2 uv;
varying highp vec2 clipUV;
void main() {
  gl_FragColor = vec4(_Color.rgb, _Color.a * texture2D(_MainTex, uv).a *
                                   texture2D(_GUIClipTexture, clipUV).a);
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
      BindChannels { Bind "Vertex", vertex Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { constantColor [_Color] combine constant, texture * constant }
      SetTexture [_GUIClipTexture] { combine previous, previous * texture }
    }
  }
}
