Shader "Sample/Ground" {
  Properties {
    _MainTex ("Base", 2D) = "white" {}
    _Color ("Tint", Color) = (1, 1, 1, 1)
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Lighting Off
      Color [_Color]
      SetTexture [_MainTex] { combine texture * primary }
    }
  }
}
