Shader "FrameBench/Pixel Lit" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Tags { "LightMode" = "ForwardBase" }
      Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying mediump vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp vec4 glstate_lightmodel_ambient;
varying mediump vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color * glstate_lightmodel_ambient * 2.0; }
#endif
" } }
    }
    Pass {
      Tags { "LightMode" = "ForwardAdd" }
      ZWrite Off Blend One One
      Program "vp" { SubProgram "gles " { "!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec3 _glesNormal;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
varying mediump vec2 uv;
varying lowp float lit;
void main() {
  gl_Position = glstate_matrix_mvp * _glesVertex;
  vec3 world = (_Object2World * _glesVertex).xyz;
  vec3 toLight = _WorldSpaceLightPos0.xyz - world * _WorldSpaceLightPos0.w;
  vec3 normal = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);
  lit = max(dot(normal, normalize(toLight)), 0.0) / (1.0 + dot(toLight, toLight) * 0.01);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
uniform lowp vec4 _Color;
uniform lowp vec4 _LightColor0;
varying mediump vec2 uv;
varying lowp float lit;
void main() { gl_FragColor = texture2D(_MainTex, uv) * _Color * _LightColor0 * lit; }
#endif
" } }
    }
  }
  // Where the device has no GLSL (korva-mkdata writes the asset without one): the same passes in
  // fixed function.
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Tags { "LightMode" = "ForwardBase" }
      Material { Diffuse [_Color] Ambient [_Color] }
      SetTexture [_MainTex] { combine texture * primary double }
    }
    Pass {
      Tags { "LightMode" = "ForwardAdd" }
      ZWrite Off Blend One One
      Material { Diffuse [_Color] }
      Lighting On
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
