// The built-in shader parameters: the four name tables (state matrices, vectors, matrices and
// texture environments) with their lookups, and the record of their current values that every
// device carries.
#pragma once

#include "gfx/GfxDeviceTypes.h"
#include "math/Matrix4x4f.h"
#include "math/Vector4f.h"

namespace ShaderLab {
class TexEnv;
}

enum BuiltinStateMatrix {
  kShaderMatMVP = 0,
  kShaderMatModelView,
  kShaderMatWorld,
  kShaderMatProj,
  kShaderMatWorld2Object,
  kShaderMatTransposeModelView,
  kShaderMatInvTransModelView,
  kShaderMatTexture0,
  kShaderMatTexture7 = kShaderMatTexture0 + 7,
  kShaderMatNormalMatrix,
  kShaderMatCount
};

enum BuiltinVector {
  kShaderVecLightColor0 = 0,
  kShaderVecLightPosition0 = 4,
  kShaderVecLightSpotDirection0 = 8,
  kShaderVecLightAtten0 = 12,
  kShaderVecLightModelAmbient = 16,
  kShaderVecWorldSpaceLightPos0,
  kShaderVecLightColor0Forward,
  kShaderVecWorldSpaceCameraPos,
  kShaderVecProjectionParams,
  kShaderVecScreenParams,
  kShaderVecZBufferParams,
  kShaderVecLightPositionRange,
  kShaderVecKorvaAmbient,
  kShaderVecLightmapFade,
  kShaderVecShadowOffsets0,
  kShaderVecLightShadowData = 30,
  kShaderVecLightShadowBias,
  kShaderVecLightSplitsNear,
  kShaderVecLightSplitsFar,
  kShaderVecShadowSplitSpheres0,
  kShaderVecShadowSplitSqRadii = 38,
  kShaderVecShadowFadeCenterAndType,
  kShaderVecKorvaScale,
  kShaderVecSHAr,
  kShaderVecSHAg,
  kShaderVecSHAb,
  kShaderVecSHBr,
  kShaderVecSHBg,
  kShaderVecSHBb,
  kShaderVecSHC,
  kShaderVecTime,
  kShaderVecSinTime,
  kShaderVecCosTime,
  kShaderVecPiTime,
  kShaderVec4LightPosX0,
  kShaderVec4LightPosY0,
  kShaderVec4LightPosZ0,
  kShaderVec4LightAtten0,
  kShaderVecLightmapST,
  kShaderVecFogStart,
  kShaderVecFogEnd,
  kShaderVecFogDensity,
  kShaderVecFogColor,
  kShaderVecColorSpaceGrey,
  kShaderVecNPOTScale,
  kShaderVecWhiteTexelSize,  // 63: the sixteen "<texture>_TexelSize" entries follow
  kShaderVecFFColor = 79,
  kShaderVecFFTextureEnvColor0 = 80,
  kShaderVecFFMatEmission = 88,
  kShaderVecFFMatAmbient,
  kShaderVecFFMatDiffuse,
  kShaderVecFFMatSpecular,
  kShaderVecFFMatShininess,
  kShaderVecFFAlphaTestRef,
  kShaderVecFFFogColor,
  kShaderVecFFFogParams,
  kShaderVecCount
};

enum BuiltinMatrix {
  kShaderMatWorldToCamera = 0,
  kShaderMatCameraToWorld,
  kShaderMatWorld2Shadow,
  kShaderMatWorld2Shadow1,
  kShaderMatWorld2Shadow2,
  kShaderMatWorld2Shadow3,
  kShaderMatLightmapMatrix,
  kShaderMatProjector,
  kShaderMatProjectorDistance,
  kShaderMatProjectorClip,
  kShaderMatGUIClip,
  kShaderMatLightMatrix,
  kShaderMatrixCount
};

enum BuiltinTexEnv {
  kShaderTexEnvWhite = 0,
  kShaderTexEnvBlack,
  kShaderTexEnvRed,
  kShaderTexEnvGray,
  kShaderTexEnvGrey,
  kShaderTexEnvGrayscaleRamp,
  kShaderTexEnvGreyscaleRamp,
  kShaderTexEnvBump,
  kShaderTexEnvLightmap,
  kShaderTexEnvKorvaLightmap,
  kShaderTexEnvKorvaLightmapInd,
  kShaderTexEnvKorvaLightmapThird,
  kShaderTexEnvDitherMaskLOD,
  kShaderTexEnvRandomRotation16,
  kShaderTexEnvCount
};

// The values, indexed by the tables. The texture environments are made and owned by the shader
// language (null until it installs them).
struct BuiltinShaderParamValues {
  Vector4f vectors[kShaderVecCount];
  Matrix4x4f matrices[kShaderMatrixCount];
  ShaderLab::TexEnv* texEnvs[kShaderTexEnvCount] = {};

  // All zero except the x component of the four light positions, which is 1.
  BuiltinShaderParamValues();
  void SetVector(int index, float x, float y, float z, float w) { vectors[index].Set(x, y, z, w); }
  void SetVector(int index, const float v[4]) { vectors[index].Set(v[0], v[1], v[2], v[3]); }
  const Vector4f& GetVector(int index) const { return vectors[index]; }
};

// Name → index, or -1. Each table includes its alias names; names compare exactly.
int FindBuiltinStateMatrix(const char* name);
int FindBuiltinVector(const char* name);
int FindBuiltinMatrix(const char* name);
int FindBuiltinTexEnv(const char* name);
// Index → the table's own name (no aliases); null out of range.
const char* GetBuiltinStateMatrixName(int index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTexEnvName(int index);
// When name is a built-in state matrix, stores location, rows and columns in its entry of table
// (kShaderMatCount entries) and returns true.
bool BindBuiltinStateMatrix(BuiltinMatrixBinding* table, const char* name, int location, int rows,
                            int cols);
// The sorted tables are built on first lookup; these build and free them explicitly.
void CreateBuiltinParamTables();
void DestroyBuiltinParamTables();
