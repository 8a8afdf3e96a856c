Shader "Sample/Ground Decal" {
  Properties {
    _MainTex ("Base", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "Queue" = "Transparent-100" }
    Pass {
      Lighting Off Cull Off ZWrite Off
      Blend SrcAlpha OneMinusSrcAlpha
      Color [_Color]
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
