/*
 * Runs the OpenGL ES 2.0 device by keeping render state on the CPU and calling GL when a value
 * differs or a draw needs it. Setters fill m_State, the fog parameters and the built-in shader
 * values; BeforeDrawCall then selects a program through gProgramHooks, from the bound GLSL program
 * or a fixed-function key, and uploads matrices and property values. Matrix products are made
 * lazily under dirty flags. InvalidateState sets the remembered values to ones no setter should
 * pass, and has to follow whatever changes GL behind them. Immediate mode collects vertices and
 * joins the same path in ImmediateEnd.
 */
#include "gfx/gles20/GfxDeviceGLES20.h"

#include <cmath>

#include "core/Log.h"
#include "core/Logging.h"
#include "core/Ticks.h"
#include "gfx/GLFunctions.h"
#include "gfx/GpuProgram.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles20/GpuProgramsGLES20.h"
#include "gfx/gles20/TexturesGLES20.h"
#include "gfx/gles20/VBOGLES20.h"
#include "math/VectorKernels.h"

namespace {

// The tables here are indexed by the engine's enum values, so their order has to follow the enums.
// LookupGLES20 sends a blend mode out of range to entry 0, GL_ZERO.
const GLenum kBlendModeGL[kBlendModeCount] = {GL_ZERO,
                                              GL_ONE,
                                              GL_DST_COLOR,
                                              GL_SRC_COLOR,
                                              GL_ONE_MINUS_DST_COLOR,
                                              GL_SRC_ALPHA,
                                              GL_ONE_MINUS_SRC_COLOR,
                                              GL_DST_ALPHA,
                                              GL_ONE_MINUS_DST_ALPHA,
                                              GL_SRC_ALPHA_SATURATE,
                                              GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOpGL[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                          GL_MIN_EXT, GL_MAX_EXT};
const GLenum kCompareGLES20[kFuncCount] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOpGLES20[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                                  GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

template <typename T>
T LookupGLES20(const T* table, int count, int index) {
  return table[index >= 0 && index < count ? index : 0];
}

// Callbacks into the program code. Each use in this device checks for null first, so a hook that
// is not installed is skipped.
GpuProgramHooksGLES20 gProgramHooks;

void CopyColorGLES20(float* dst, const float* src) { std::memcpy(dst, src, 4 * sizeof(float)); }
void FillColorGLES20(float* dst, float v) { dst[0] = dst[1] = dst[2] = dst[3] = v; }

}  // namespace

void SetGpuProgramHooksGLES20(const GpuProgramHooksGLES20& hooks) { gProgramHooks = hooks; }
const GpuProgramHooksGLES20& GetGpuProgramHooksGLES20() { return gProgramHooks; }

// The values are chosen to match no real setting: no texture is named -1, so the next SetTexture
// binds, and all-ones combiners equal the fresh value in FixedFunctionStateGLES20.
void TextureUnitStateGLES20::Invalidate() {
  texID = -1;
  texDim = kTexDimNone;
  color = alpha = 0xFFFFFFFFu;
  FillColorGLES20(texEnvColor, -1.0f);
  texGen = -1;
  textureMatrix.SetIdentity();
  bias = 1000000.0f;
  identityMatrix = true;
  posForTexGen = nrmForTexGen = false;
}

// mvpMatrix is not reset; its dirty flag makes GetMVPMatrix compute it before anyone reads it.
void TransformStateGLES20::Invalidate() {
  worldMatrix.SetIdentity();
  viewMatrix.SetIdentity();
  projectionMatrix.SetIdentity();
  worldViewMatrix.SetIdentity();
  dirtyFlags = kWorldDirty | kViewDirty | kProjDirty | kMVPDirty;
}

// Computes view times world on demand and keeps it until a setter marks either factor as changed.
const Matrix4x4f& TransformStateGLES20::GetWorldViewMatrix() {
  if (dirtyFlags & kWorldViewDirty) {
    MultiplyMatrices4x4(&viewMatrix, &worldMatrix, &worldViewMatrix);
    dirtyFlags &= ~kWorldViewDirty;
  }
  return worldViewMatrix;
}

// The MVP flag is separate because the world-view product is often fetched first, which clears its
// own flag while the full product is still stale.
const Matrix4x4f& TransformStateGLES20::GetMVPMatrix() {
  const Matrix4x4f& worldView = GetWorldViewMatrix();
  if (dirtyFlags & kMVPDirty) {
    MultiplyMatrices4x4(&projectionMatrix, &worldView, &mvpMatrix);
    dirtyFlags &= ~kMVPDirty;
  }
  return mvpMatrix;
}

// ---------------------------------------------------------------------------------------------
// Construction and state invalidation

GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLESCommon(kCompareGLES20, kStencilOpGLES20) {
  // Quad index buffer: 2048 quads in the CPU array, the first 1024 in the element buffer.
  m_QuadIndices.resize(2048 * 6);
  FillQuadIndices(m_QuadIndices.data(), 2048);

  gGL.GenBuffers(1, &m_QuadIndexBuffer);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
  // 12288 bytes hold 1024 quads of six 2-byte indices, so one draw from this buffer can cover at
  // most 4096 vertices.
  gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, 12288, m_QuadIndices.data(), GL_STATIC_DRAW);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  for (TextureUnitStateGLES20& unit : m_State.textures) unit.texID = 0;

  PrintConsole("Creating OpenGLES2.0 graphics device\n");
  m_DeferDepthClears = true;
  InvalidateState();
  m_Renderer = kGfxRendererOpenGLES20;
  m_TextureOriginMatchesScreen = true;
  m_UsesHalfTexelOffset = false;
}

GfxDeviceGLES20::~GfxDeviceGLES20() {
  // The fixed-function programs were compiled on this device's context: a later device (on
  // another context) compiles its own.
  if (gProgramHooks.resetProgramCaches != nullptr) gProgramHooks.resetProgramCaches();
  DeleteStreamBuffer();
  if (m_QuadIndexBuffer != 0) gGL.DeleteBuffers(1, &m_QuadIndexBuffer);
  if (m_State.auxFramebuffer != 0) gGL.DeleteFramebuffers(1, &m_State.auxFramebuffer);
}

// Forgets what GL is believed to hold without deleting or resetting GL objects. The remembered
// values go to -1 or similar so that the next comparison in a setter fails and the call is made.
void GfxDeviceGLES20::InvalidateState() {
  DropPendingDepthClear();
  m_FogParams.mode = -1;
  FillColorGLES20(m_FogParams.color, -1.0f);
  m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;

  DeviceStateGLES20& s = m_State;
  s.auxFramebuffer = 0;
  s.depthFunc = s.depthWrite = -1;
  s.blending = -1;
  s.srcBlend = s.destBlend =
      -1;  // the alpha pair keeps its value; a new colour pair forces the call
  s.blendOp = s.blendOpAlpha = -1;
  s.alphaFunc = -1;
  s.alphaValue = -1.0f;
  s.culling = -1;
  s.appBackfaceMode = s.userBackfaceMode = false;
  s.normalization = -1;
  s.scissor = -1;
  s.lighting = s.separateSpecular = false;
  FillColorGLES20(s.matDiffuse, -1.0f);
  FillColorGLES20(s.matAmbient, -1.0f);
  FillColorGLES20(s.matSpecular, -1.0f);
  FillColorGLES20(s.matEmissive, -1.0f);
  FillColorGLES20(s.ambient, -1.0f);
  s.matShininess = -1.0f;
  s.colorMaterial = -1;
  s.offsetFactor = s.offsetUnits = -1000.0f;
  s.colorWriteMask = -1;
  FillColorGLES20(s.color, -1.0f);
  for (TextureUnitStateGLES20& unit : s.textures) unit.Invalidate();
  // SetTexture skips a bind just for units below this count, so zero makes each unit bind again.
  s.textureCount = 0;
  s.activeTextureUnit = -1;
  s.positionTexGen = s.normalTexGen = 0;
  s.vertexLightCount = 0;
  for (int& t : s.vertexLightTypes) t = kLightDirectional;
  s.vertexColorsPresent = true;
  for (int i = 0; i < 4; ++i) s.viewport[i] = s.scissorRect[i] = 0;
  s.activeGpuProgram = nullptr;
  s.activeGpuProgramSheet = nullptr;
  // Has to be set before ForgetAllProgramUniforms, which reads it: at -1 that call leaves no
  // current uniform table, and the next SetCurrentGLProgram issues UseProgram and picks one.
  s.activeProgramName = -1;
  ForgetAllProgramUniforms();
  s.stencilRef = -1;
  // Comes after both backface flags are cleared, so that the winding sent to GL agrees with them.
  ApplyFrontFace();
  ResetVertexAttributeStateGLES20();

  s.transform.Invalidate();

  BuiltinShaderParamValues& v = m_BuiltinParamValues;
  v.SetVector(kShaderVecFFColor, 1, 1, 1, 1);
  for (int i = 0; i < 8; ++i) v.SetVector(kShaderVecFFTextureEnvColor0 + i, 0, 0, 0, 0);
  for (int i = kShaderVecFFMatEmission; i <= kShaderVecFFMatShininess; ++i)
    v.SetVector(i, 1, 1, 1, 1);
  v.SetVector(kShaderVecFFAlphaTestRef, 0, 0, 0, 0);
  v.SetVector(kShaderVecFFFogColor, 0, 0, 0, 0);
  v.SetVector(kShaderVecFFFogParams, 0, 0, 0, 0);
}

// Created at first use and then shared by the surface, target and grab functions. It stays 0 where
// rendering to textures is not supported.
unsigned GfxDeviceGLES20::GetAuxiliaryFramebuffer() {
  if (m_State.auxFramebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
    gGL.GenFramebuffers(1, &m_State.auxFramebuffer);
  return m_State.auxFramebuffer;
}

size_t GfxDeviceGLES20::GetStateObjectCount(int kind) const { return m_StateObjects.Count(kind); }

// ---------------------------------------------------------------------------------------------
// Render-state objects

bool GfxDeviceGLES20::IsColorTargetWritable() const { return IsColorTargetWritableGLES20(); }

// A null state makes no GL call but forgets the current one, so the next state is examined in
// full. The early return also compares alphaRef, because the same state object can come with
// another reference.
void GfxDeviceGLES20::SetBlendState(const DeviceBlendState* state, float alphaRef) {
  if (state == m_CurrBlendState && alphaRef == m_State.alphaValue) return;
  m_CurrBlendState = state;
  if (state == nullptr) return;
  const GfxBlendState& desc = state->sourceState;
  const int src = LookupGLES20(kBlendModeGL, kBlendModeCount, desc.srcBlend);
  const int dst = LookupGLES20(kBlendModeGL, kBlendModeCount, desc.dstBlend);
  const int srcA = LookupGLES20(kBlendModeGL, kBlendModeCount, desc.srcBlendAlpha);
  const int dstA = LookupGLES20(kBlendModeGL, kBlendModeCount, desc.dstBlendAlpha);
  const int op = LookupGLES20(kBlendOpGL, kBlendOpCount, desc.blendOp);
  const int opA = LookupGLES20(kBlendOpGL, kBlendOpCount, desc.blendOpAlpha);
  // Factors one and zero for both colour and alpha count as no blending; the blend operations are
  // not looked at for this.
  const bool blendOn = !(src == GL_ONE && dst == GL_ZERO && srcA == GL_ONE && dstA == GL_ZERO);

  int mask = desc.renderTargetWriteMask;
  // A target that takes no colour forces the mask to 0, so the result depends on the render target
  // as well as on the state. SetRenderTargets drops the current blend state for that reason.
  if (!IsColorTargetWritableGLES20()) {
    mask = 0;
  } else if (mask != 0 && mask != 15 && blendOn && gGraphicsCaps.colorMaskWorkaround) {
    // The affected family only shows the fault on a multisampled view surface; our surfaces
    // are never multisampled, so the mask stays.
    GetAuxiliaryFramebuffer();
  }
  if (mask != m_State.colorWriteMask) {
    // Bit 8 is red, 4 green, 2 blue and 1 alpha, so a mask of 14 writes colour and keeps the
    // target's alpha.
    gGL.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    m_State.colorWriteMask = mask;
  }

  // Factors and operations are left alone while blending is off, and so are their remembered
  // values; turning it on again with the same factors costs one Enable call.
  if (blendOn) {
    if (src != m_State.srcBlend || dst != m_State.destBlend || srcA != m_State.srcBlendAlpha ||
        dstA != m_State.destBlendAlpha) {
      gGL.BlendFuncSeparate(src, dst, srcA, dstA);
      m_State.srcBlend = src;
      m_State.destBlend = dst;
      m_State.srcBlendAlpha = srcA;
      m_State.destBlendAlpha = dstA;
    }
    if (gGraphicsCaps.hasBlendMinMax && (op != m_State.blendOp || opA != m_State.blendOpAlpha)) {
      gGL.BlendEquationSeparate(op, opA);
      m_State.blendOp = op;
      m_State.blendOpAlpha = opA;
    }
    if (m_State.blending != 1) {
      gGL.Enable(GL_BLEND);
      m_State.blending = 1;
    }
  } else if (m_State.blending != 0) {
    gGL.Disable(GL_BLEND);
    m_State.blending = 0;
  }

  // ES 2.0 has no alpha test of its own, so nothing is sent here: BuildFixedFunctionState puts the
  // function in the program key and BeforeDrawCall passes the reference as a shader value. With
  // the workaround flag, greater than 0.01 or less becomes no test.
  int alphaTest = desc.alphaTest;
  if (gGraphicsCaps.alphaTestGreaterWorkaround && alphaTest == kFuncGreater && alphaRef <= 0.01f)
    alphaTest = kFuncDisabled;
  m_State.alphaFunc = alphaTest;
  m_State.alphaValue = alphaRef;
}

// The reference is compared along with the state because GL takes both in one call. As in
// SetBlendState, null forgets the current state and leaves GL untouched.
void GfxDeviceGLES20::SetStencilState(const DeviceStencilState* state, int stencilRef) {
  if (state == m_CurrStencilState && stencilRef == m_State.stencilRef) return;
  m_CurrStencilState = state;
  if (state == nullptr) return;
  const GfxStencilState& d = state->sourceState;
  // A stencil clear that waits must meet the write mask it was asked under.
  FlushPendingDepthClear();
  SetStencilTestOn(d.stencilEnable);
  if (d.stencilEnable)
    gGL.Enable(GL_STENCIL_TEST);
  else
    gGL.Disable(GL_STENCIL_TEST);
  // Without two-sided support the front settings apply to both faces and the back ones are
  // ignored.
  if (gGraphicsCaps.hasTwoSidedStencil) {
    gGL.StencilFuncSeparate(GL_FRONT, state->stencilFuncFront, stencilRef, d.readMask);
    gGL.StencilOpSeparate(GL_FRONT, state->stencilFailOpFront, state->depthFailOpFront,
                          state->depthPassOpFront);
    gGL.StencilFuncSeparate(GL_BACK, state->stencilFuncBack, stencilRef, d.readMask);
    gGL.StencilOpSeparate(GL_BACK, state->stencilFailOpBack, state->depthFailOpBack,
                          state->depthPassOpBack);
  } else {
    gGL.StencilFunc(state->stencilFuncFront, stencilRef, d.readMask);
    gGL.StencilOp(state->stencilFailOpFront, state->depthFailOpFront, state->depthPassOpFront);
  }
  gGL.StencilMask(d.writeMask);
  m_State.stencilRef = stencilRef;
}

// The mode is stored for UploadBuiltinMatrices. An odd number of negative scale axes mirrors
// triangles and reverses their winding, so the front face is sent again, but just when that flag
// changes.
void GfxDeviceGLES20::SetNormalizationMode(int mode, bool oddNegativeScale) {
  m_State.normalization = mode;
  if (m_State.appBackfaceMode != oddNegativeScale) {
    m_State.appBackfaceMode = oddNegativeScale;
    ApplyFrontFace();
  }
}

// ---------------------------------------------------------------------------------------------
// Transforms, lighting, material, fog

void GfxDeviceGLES20::SetWorldMatrix(const Matrix4x4f& matrix) {
  TransformStateGLES20& t = m_State.transform;
  // The same matrix again (the next pass of one object) keeps the products made from it.
  if (std::memcmp(t.worldMatrix.m_Data, matrix.m_Data, sizeof matrix.m_Data) == 0) return;
  t.worldMatrix = matrix;
  // Two flags, because the world-view product and the full product are refreshed separately.
  t.dirtyFlags |= TransformStateGLES20::kWorldDirty | TransformStateGLES20::kMVPDirty;
}

void GfxDeviceGLES20::SetViewMatrix(const Matrix4x4f& matrix) {
  m_State.transform.viewMatrix = matrix;
  m_State.transform.dirtyFlags |=
      TransformStateGLES20::kViewDirty | TransformStateGLES20::kMVPDirty;
  // Setting the view also replaces the world matrix with a default one, so callers set the world
  // matrix after the view. The flags above are needed even so, since this call returns early when
  // the world matrix is already equal.
  SetWorldMatrix(Matrix4x4f());
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix) {
  m_State.transform.projectionMatrix = matrix;
  m_State.transform.dirtyFlags |=
      TransformStateGLES20::kProjDirty | TransformStateGLES20::kMVPDirty;
}

void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& out) {
  out = m_State.transform.GetWorldViewMatrix();
}

void GfxDeviceGLES20::SetColorMaterial(bool lighting, bool separateSpecular, int mode) {
  m_State.lighting = lighting;
  m_State.separateSpecular = separateSpecular;
  m_State.colorMaterial = mode;
}

void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4],
                                  const float specular[4], const float emission[4],
                                  float shininess) {
  DeviceStateGLES20& s = m_State;
  CopyColorGLES20(s.matDiffuse, diffuse);
  CopyColorGLES20(s.matAmbient, ambient);
  CopyColorGLES20(s.matSpecular, specular);
  CopyColorGLES20(s.matEmissive, emission);
  // Alpha of these three colours is forced to 1; the diffuse colour keeps the caller's alpha.
  s.matAmbient[3] = s.matSpecular[3] = s.matEmissive[3] = 1.0f;
  // Shininess is clamped to 0..1 and scaled to GL's range of 0 to 128: 0.5 gives 64 and 3 gives
  // 128.
  s.matShininess = (shininess < 0.0f ? 0.0f : (shininess > 1.0f ? 1.0f : shininess)) * 128.0f;
}

// Also becomes the current immediate-mode colour, so vertices emitted afterwards carry it.
void GfxDeviceGLES20::SetColor(const float color[4]) {
  CopyColorGLES20(m_State.color, color);
  ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetAmbient(const float color[4]) {
  CopyColorGLES20(m_State.ambient, color);
  m_BuiltinParamValues.SetVector(kShaderVecLightModelAmbient, color);
}

// Keeps the lights below first and blanks the rest: first = 2 leaves two lights and clears slots 2
// and 3. Cleared slots are black, so a program that still loops over them adds nothing.
void GfxDeviceGLES20::DisableLights(int first) {
  const int n = first < gGraphicsCaps.maxLights ? first : gGraphicsCaps.maxLights;
  m_State.vertexLightCount = n;
  for (int i = n; i < 4; ++i) {
    m_BuiltinParamValues.SetVector(kShaderVecLightColor0 + i, 0, 0, 0, 0);
    // A direction along z rather than zeros, so the vector still has a length when a shader
    // normalizes it.
    m_BuiltinParamValues.SetVector(kShaderVecLightPosition0 + i, 0, 0, 1, 0);
  }
}

// Light vectors are stored in view space using the view matrix of this moment, so the view has to
// be set before the lights and the lights set again when it changes.
void GfxDeviceGLES20::SetLight(int index, const GfxVertexLight& light) {
  if (index < 0 || index > 3) return;
  m_State.vertexLightTypes[index] = light.type;
  const Matrix4x4f& v = m_State.transform.viewMatrix;
  // The translation is kept apart because MultiplyVector3 also turns directions here; it is added
  // by hand for positional lights.
  const Vector3f t(v[12], v[13], v[14]);
  const Vector3f pos(light.position[0], light.position[1], light.position[2]);
  BuiltinShaderParamValues& b = m_BuiltinParamValues;
  if (light.spotAngle > 0.0f) {
    const Vector3f d = v.MultiplyVector3(
        Vector3f(light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]));
    b.SetVector(kShaderVecLightSpotDirection0 + index, -d.x, -d.y, -d.z, 0);
  } else {
    b.SetVector(kShaderVecLightSpotDirection0 + index, 0, 0, 1, 0);
  }
  // A directional light carries its direction in the position field. It is negated to point
  // towards the light and stored with w = 0, while a positional light gets w = 1.
  if (light.type == kLightDirectional) {
    const Vector3f d = v.MultiplyVector3(pos);
    b.SetVector(kShaderVecLightPosition0 + index, -d.x, -d.y, -d.z, 0);
  } else {
    const Vector3f p = v.MultiplyVector3(pos);
    b.SetVector(kShaderVecLightPosition0 + index, p.x + t.x, p.y + t.y, p.z + t.z, 1);
  }
  b.SetVector(kShaderVecLightColor0 + index, light.color);
  if (light.spotAngle > 0.0f) {
    // spotAngle is the full cone in degrees. For 60 the values are cos 30 = 0.866 and 1 / (cos 15
    // - cos 30), about 10, which gives a ramp from 0 at the cone's edge to 1 at half that angle.
    const float a = light.spotAngle / 360.0f * 2.0f * 3.1415927f;
    const float cosHalf = std::cos(a / 2.0f);
    // An angle small enough to make both cosines equal gives a difference of 0, and the factor is
    // then 1 instead of a division by zero.
    const float diff = std::cos(a / 4.0f) - cosHalf;
    b.SetVector(kShaderVecLightAtten0 + index, cosHalf, diff != 0.0f ? 1.0f / diff : 1.0f,
                light.quadAtten, 0);
  } else {
    // A threshold of -1 is met by the cosine of any angle, so lights without a cone are not cut
    // off.
    b.SetVector(kShaderVecLightAtten0 + index, -1, 1, light.quadAtten, 0);
  }
}

void GfxDeviceGLES20::EnableFog(const FogParams& fog) { m_FogParams = fog; }

// Colour, start and end stay as they were; mode and density alone are reset, and just once.
void GfxDeviceGLES20::DisableFog() {
  if (m_FogParams.mode != kFogDisabled) {
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
  }
}

// ---------------------------------------------------------------------------------------------
// Textures

void GfxDeviceGLES20::RefreshTexGenMasks(int unit) {
  // Changes this unit's bit and no other: unit 2 owns bit 4 in both masks. The masks let the
  // device-wide queries answer without a loop over the units.
  const uint32_t bit = 1u << unit;
  const TextureUnitStateGLES20& u = m_State.textures[unit];
  m_State.positionTexGen =
      u.posForTexGen ? (m_State.positionTexGen | bit) : (m_State.positionTexGen & ~bit);
  m_State.normalTexGen =
      u.nrmForTexGen ? (m_State.normalTexGen | bit) : (m_State.normalTexGen & ~bit);
}

void GfxDeviceGLES20::SetTexture(int unit, int textureID, TextureDimension dim) {
  if (unit < 0 || unit >= 8) return;
  // Done before the early return, so the unit is active afterwards even when the bind is skipped.
  // SetTextureParams relies on that, as its parameter calls act on the active unit.
  ActivateTextureUnit(unit);
  TextureUnitStateGLES20& u = m_State.textures[unit];
  // A unit at or above the count is bound even if the name matches, since its remembered texture
  // may be out of date.
  if (unit < m_State.textureCount && u.texID == textureID) return;
  if (dim == kTexDim2D)
    gGL.BindTexture(GL_TEXTURE_2D, textureID);
  else if (dim == kTexDimCUBE)
    gGL.BindTexture(GL_TEXTURE_CUBE_MAP, textureID);
  // The count just grows here; SetTextureCombiners is what can lower it. Binding unit 3 first
  // makes units 0 to 2 count as used too.
  if (m_State.textureCount < unit + 1) m_State.textureCount = unit + 1;
  u.texID = textureID;
  u.texDim = dim;
  // Turns the unset marker left by Invalidate into plain coordinates; a mode chosen by
  // SetTextureTransform is kept.
  if (u.texGen == -1) u.texGen = 0;
  RefreshTexGenMasks(unit);
}

void GfxDeviceGLES20::SetTextureParams(int textureID, TextureDimension dim, int filter, int wrap,
                                       int anisoLevel, bool hasMipMap) {
  // Leaves this texture bound to unit 0, in place of whatever was there.
  SetTexture(0, textureID, dim);
  const GLenum target = dim == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  if (gGraphicsCaps.hasAnisoFilter) {
    const int aniso =
        anisoLevel < gGraphicsCaps.maxAnisotropy ? anisoLevel : gGraphicsCaps.maxAnisotropy;
    gGL.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
  }
  const GLint wrapGL = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapGL);
  gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapGL);
  GLint magFilter, minFilter;
  // Filter 2 blends between mip levels and falls back to plain linear when there are none. A
  // mipmap filter on a texture without levels would make it incomplete, and it would sample as
  // black.
  if (!hasMipMap && filter == 2) {
    magFilter = minFilter = GL_LINEAR;
  } else {
    magFilter = filter == 0 ? GL_NEAREST : GL_LINEAR;
    if (hasMipMap) {
      static const GLint kMip[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                    GL_LINEAR_MIPMAP_LINEAR};
      minFilter = kMip[filter >= 0 && filter <= 2 ? filter : 0];
    } else {
      minFilter = filter == 0 ? GL_NEAREST : GL_LINEAR;
    }
  }
  gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
  gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
}

void GfxDeviceGLES20::SetTextureBias(int unit, float bias) {
  if (unit >= 0 && unit < 8 && m_State.textures[unit].bias != bias)
    m_State.textures[unit].bias = bias;
}

// Notes which vertex input the mode generates from: the position for object and eye-linear, the
// normal for sphere map and the two cube modes.
void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen,
                                          bool identity, const float matrix[16]) {
  if (unit < 0 || unit >= 8) return;
  TextureUnitStateGLES20& u = m_State.textures[unit];
  u.posForTexGen = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
  u.nrmForTexGen =
      texGen == kTexGenSphereMap || texGen == kTexGenCubeReflect || texGen == kTexGenCubeNormal;
  u.texGen = texGen;
  if (matrix != nullptr) std::memcpy(u.textureMatrix.m_Data, matrix, sizeof u.textureMatrix.m_Data);
  // Runs after the copy, so the identity flag wins over a matrix passed with it. With neither, the
  // previous matrix stays.
  if (identity) u.textureMatrix.SetIdentity();
  u.identityMatrix = identity;
  RefreshTexGenMasks(unit);
}

// Returns null if the stages need too many attributes: with 8 of them, 4 stages pass and 5 are
// refused. The handle refers to the caller's stage array without copying, so that array has to
// live as long as the handle.
TextureCombinersHandle* GfxDeviceGLES20::CreateTextureCombiners(
    int count, const ShaderLab::ParserTexEnv* stages) {
  // Every unit needs attribute location 3 + unit.
  if (count + 3 >= gGraphicsCaps.maxVertexAttribs) return nullptr;
  TextureCombinersHandle* combiners = new TextureCombinersHandle;
  combiners->count = count;
  combiners->stages = stages;
  return combiners;
}

void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle* combiners,
                                          const ShaderLab::PropertySheet* sheet) {
  if (combiners == nullptr) return;
  const int n =
      combiners->count < gGraphicsCaps.maxTexUnits ? combiners->count : gGraphicsCaps.maxTexUnits;
  // Stages beyond the available units are dropped, and the count can fall as well as rise, so
  // units of an earlier, longer list stop counting.
  m_State.textureCount = n;
  ApplyTextureStageFunc apply = GetApplyTextureStageFunc();
  for (int j = 0; j < n; ++j) {
    TextureStageResult result;
    if (apply != nullptr) apply(*this, j, combiners->stages, j, sheet, &result);
    TextureUnitStateGLES20& u = m_State.textures[j];
    CopyColorGLES20(u.texEnvColor, result.constantColor);
    u.color = result.colorCombiner;
    u.alpha = result.alphaCombiner;
  }
  // Units past the new count give up their bits, or the device-wide queries would go on asking for
  // positions or normals on their behalf.
  for (int j = n; j < gGraphicsCaps.maxTexUnits && j < 8; ++j) {
    m_State.positionTexGen &= ~(1u << j);
    m_State.normalTexGen &= ~(1u << j);
  }
  // With no program bound, BeforeDrawCall takes the fixed-function route and builds its key from
  // the stages recorded above.
  m_State.activeGpuProgram = nullptr;
  m_State.activeGpuProgramSheet = nullptr;
  ActivateTextureUnit(0);
}

void GfxDeviceGLES20::DeleteTexture(int textureID) {
  const GLuint name = static_cast<GLuint>(textureID);
  gGL.DeleteTextures(1, &name);
  // GL may hand the freed name to a new texture. A unit still remembering it would then skip the
  // bind in SetTexture and draw with nothing bound.
  for (int i = 0; i < gGraphicsCaps.maxTexUnits && i < 8; ++i)
    if (m_State.textures[i].texID == textureID) m_State.textures[i].Invalidate();
}

// The values hold for one draw: BeforeDrawCall applies them and clears the block.
void GfxDeviceGLES20::SetMaterialProperties(const RendererPropertyBlock& block) {
  m_PropertyBlock.entries = block.entries;
  m_PropertyBlock.values = block.values;
}

// A program of another implementation type is treated as none, which selects the fixed-function
// route. The second program is ignored, since vertex and fragment stages come linked as one in ES
// 2.0.
void GfxDeviceGLES20::SetShaders(GpuProgram* vertexProgram, GpuProgram*,
                                 const ShaderLab::PropertySheet* sheet) {
  m_State.activeGpuProgram =
      vertexProgram != nullptr && vertexProgram->GetImplType() == kGpuProgramGLES20 ? vertexProgram
                                                                                    : nullptr;
  m_State.activeGpuProgramSheet = sheet;
}

namespace {

// The fields of GetPassSetupRecord, without padding so that records compare as bytes.
struct PassSetupFieldsGLES20 {
  const void* program;
  const void* sheet;
  const void* blend;
  const void* depth;
  const void* raster;
  int32_t fogMode;
  float fogColor[4], fogStart, fogEnd, fogDensity;
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4], matShininess;
  float color[4];
  float alphaValue;
  int32_t culling;
  float offsetFactor, offsetUnits;
  int32_t lighting, separateSpecular, colorMaterial;
  uint8_t immediateColor[4];
  // Evens out the 37 four-byte values before it; without it the 8-byte alignment of the pointers
  // would add four padding bytes of unknown content. The total is 192 bytes.
  uint32_t zero;
};
static_assert(sizeof(PassSetupFieldsGLES20) == 5 * 8 + 38 * 4, "no padding");
static_assert(sizeof(PassSetupFieldsGLES20) <= PassSetupRecord::kCapacity);

}  // namespace

bool GfxDeviceGLES20::GetPassSetupRecord(PassSetupRecord& record) const {
  PassSetupFieldsGLES20 f;
  if (!FillPassSetupFields(&f)) return false;
  std::memcpy(record.bytes, &f, sizeof f);
  record.size = sizeof f;
  return true;
}

// Compares bytes, not values, so 0 and -0 count as different. That errs towards no match, which
// costs a repeated setup and never skips a needed one.
bool GfxDeviceGLES20::PassSetupMatches(const PassSetupRecord& record) const {
  PassSetupFieldsGLES20 f;
  return record.size == sizeof f && FillPassSetupFields(&f) &&
         std::memcmp(record.bytes, &f, sizeof f) == 0;
}

bool GfxDeviceGLES20::FillPassSetupFields(void* fields) const {
  const DeviceStateGLES20& s = m_State;
  // A blend call with a NaN reference, or a raster state with a NaN bias, is never left out by
  // the calls' own comparisons: it could touch GL again.
  if (std::isnan(s.alphaValue) || std::isnan(s.offsetFactor) || std::isnan(s.offsetUnits))
    return false;
  PassSetupFieldsGLES20& f = *static_cast<PassSetupFieldsGLES20*>(fields);
  f.program = s.activeGpuProgram;
  f.sheet = s.activeGpuProgramSheet;
  f.blend = m_CurrBlendState;
  f.depth = m_CurrDepthState;
  f.raster = m_CurrRasterState;
  f.fogMode = m_FogParams.mode;
  std::memcpy(f.fogColor, m_FogParams.color, sizeof f.fogColor);
  f.fogStart = m_FogParams.start;
  f.fogEnd = m_FogParams.end;
  f.fogDensity = m_FogParams.density;
  std::memcpy(f.matDiffuse, s.matDiffuse, sizeof f.matDiffuse);
  std::memcpy(f.matAmbient, s.matAmbient, sizeof f.matAmbient);
  std::memcpy(f.matSpecular, s.matSpecular, sizeof f.matSpecular);
  std::memcpy(f.matEmissive, s.matEmissive, sizeof f.matEmissive);
  f.matShininess = s.matShininess;
  std::memcpy(f.color, s.color, sizeof f.color);
  f.alphaValue = s.alphaValue;
  f.culling = s.culling;
  f.offsetFactor = s.offsetFactor;
  f.offsetUnits = s.offsetUnits;
  // The flags are widened to 32 bits so that all bytes of the field are defined for the
  // comparison.
  f.lighting = s.lighting;
  f.separateSpecular = s.separateSpecular;
  f.colorMaterial = s.colorMaterial;
  std::memcpy(f.immediateColor, m_ImmCurrent.color, sizeof f.immediateColor);
  f.zero = 0;
  return true;
}

// Uniform values belong to a program in GL, so the table of values kept for it is switched
// together with the program. Program 0 has none.
void GfxDeviceGLES20::SetCurrentGLProgram(unsigned program) {
  if (static_cast<int>(program) != m_State.activeProgramName) {
    gGL.UseProgram(program);
    m_State.activeProgramName = static_cast<int>(program);
    m_CurrentUniforms = program != 0 ? &m_ProgramUniforms[program] : nullptr;
  }
}

// A count outside 1 to 3 is sent as four components, so value has to hold four floats then.
void SendUniformVectorGLES20(int location, int components, const float* value) {
  switch (components) {
    case 1:
      gGL.Uniform1fv(location, 1, value);
      break;
    case 2:
      gGL.Uniform2fv(location, 1, value);
      break;
    case 3:
      gGL.Uniform3fv(location, 1, value);
      break;
    default:
      gGL.Uniform4fv(location, 1, value);
      break;
  }
}

// Reads 9 floats for size 3 and 16 otherwise, in column order, because ES 2.0 does not accept the
// transpose flag.
void SendUniformMatrixGLES20(int location, int size, const float* value) {
  if (size == 3)
    gGL.UniformMatrix3fv(location, 1, GL_FALSE, value);
  else
    gGL.UniformMatrix4fv(location, 1, GL_FALSE, value);
}

void GfxDeviceGLES20::ForgetProgramUniforms(unsigned program) {
  const auto found = m_ProgramUniforms.find(program);
  if (found == m_ProgramUniforms.end()) return;
  // The current program's entry stays (m_CurrentUniforms points at it), empty.
  if (&found->second == m_CurrentUniforms)
    found->second.Clear();
  else
    m_ProgramUniforms.erase(found);
}

// Clearing the map leaves m_CurrentUniforms dangling, so it is pointed at a new, empty entry for
// the program in use, or at null when the name is 0 or -1.
void GfxDeviceGLES20::ForgetAllProgramUniforms() {
  m_ProgramUniforms.clear();
  const int current = m_State.activeProgramName;
  m_CurrentUniforms = current > 0 ? &m_ProgramUniforms[static_cast<unsigned>(current)] : nullptr;
}

// ImmediateEnd asks this per unit to choose where coordinates are read from. A bound GLSL program
// makes it false, since generated coordinates belong to the fixed-function route.
bool GfxDeviceGLES20::IsPositionRequiredForTexGenUnit(int unit) const {
  if (unit < 0 || unit >= m_State.textureCount || m_State.activeGpuProgram != nullptr) return false;
  const int g = m_State.textures[unit].texGen;
  return g == kTexGenObject || g == kTexGenEyeLinear;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGenUnit(int unit) const {
  if (unit < 0 || unit >= m_State.textureCount || m_State.activeGpuProgram != nullptr) return false;
  const int g = m_State.textures[unit].texGen;
  return g == kTexGenSphereMap || g == kTexGenCubeReflect || g == kTexGenCubeNormal;
}

// Answers for all units at once from the mask that RefreshTexGenMasks and SetTextureCombiners
// maintain.
bool GfxDeviceGLES20::IsPositionRequiredForTexGen() const {
  return m_State.positionTexGen != 0 && m_State.activeGpuProgram == nullptr;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen() const {
  return m_State.normalTexGen != 0 && m_State.activeGpuProgram == nullptr;
}

// ---------------------------------------------------------------------------------------------
// Draw preparation

FixedFunctionStateGLES20 GfxDeviceGLES20::BuildFixedFunctionState() const {
  // Settings that do not affect the program are left at their fresh values, so that equal drawing
  // gives equal keys and shares one program.
  const DeviceStateGLES20& s = m_State;
  FixedFunctionStateGLES20 key;
  if (s.lighting) {
    key.lightingEnabled = true;
    key.specularEnabled = s.separateSpecular;
    bool directionalOnly = true;
    for (int i = 0; i < s.vertexLightCount; ++i)
      if (s.vertexLightTypes[i] != kLightDirectional) directionalOnly = false;
    key.onlyDirectionalLights = directionalOnly;
    // Directional lights are counted exactly, while a mix with other types is rounded up to a
    // multiple of four: three such lights give 4. The extra slot adds nothing if DisableLights has
    // blanked it.
    key.lightCount = static_cast<int8_t>(directionalOnly ? s.vertexLightCount
                                                         : (s.vertexLightCount + 3) / 4 * 4);
    if (s.colorMaterial == 1)
      key.useVertexColorAsEmission = true;
    else if (s.colorMaterial == 2)
      key.useVertexColorAsAmbientAndDiffuse = true;
    else if (s.colorMaterial != 0 && s.colorMaterial != -1)
      LogError("Unsupported color material mode");
  } else {
    // specularEnabled keeps its fresh value of true here, so unlit keys do not differ by a
    // specular setting that has no effect.
    key.lightingEnabled = false;
    key.lightCount = 0;
  }
  key.useUniformInsteadOfVertexColor = !s.vertexColorsPresent;
  key.texUnitCount = s.textureCount;
  // Entries past the count stay fresh, so leftovers of earlier stages cannot split otherwise equal
  // keys.
  for (int i = 0; i < s.textureCount && i < 8; ++i) {
    key.texUnitCube[i] = s.textures[i].texDim == kTexDimCUBE ? 1 : 0;
    key.texUnitColorCombiner[i] = s.textures[i].color;
    key.texUnitAlphaCombiner[i] = s.textures[i].alpha;
    key.texUnitGen[i] = s.textures[i].texGen;
  }
  // Both the unset -1 and disabled fog become 0.
  key.fogMode = static_cast<int8_t>(m_FogParams.mode > 0 ? m_FogParams.mode : 0);
  // Never is kept so that it discards every fragment, as on the fixed-function device.
  const int a = s.alphaFunc;
  key.alphaTest = static_cast<uint8_t>(a == -1 || a == kFuncDisabled || a == kFuncAlways ? 0 : a);
  return key;
}

// The last step before a draw call, made once the vertex attributes are set. It fills the built-in
// values first, then applies the program that consumes them, then sends matrices, and property
// values last.
void GfxDeviceGLES20::BeforeDrawCall(bool immediateMode) {
  PrepareDepthForDraw(immediateMode && m_ImmMode == kPrimitiveLines);
  DeviceStateGLES20& s = m_State;
  BuiltinShaderParamValues& b = m_BuiltinParamValues;
  // Called for its effect: UploadBuiltinMatrices reads worldViewMatrix directly and would
  // otherwise send a stale product.
  s.transform.GetWorldViewMatrix();
  // A later draw of a same-pass run: the values below, the program's own and its textures are
  // those the run's first draw set (each again would reach neither GL nor the state); only
  // the matrices follow the object, and in a run of lights the program's values.
  const GpuProgramHooksGLES20& hooks = gProgramHooks;
  // Per-object properties rule the shortcut out, because they are applied at the end of the full
  // path alone.
  if (m_SamePassRunReady && s.activeGpuProgram == m_RunProgram &&
      s.activeGpuProgramSheet == m_RunSheet && m_PropertyBlock.entries.empty()) {
    if (m_SamePassRunValuesVary && m_SamePassRunValuesChanged && hooks.applyGlsl != nullptr)
      hooks.applyGlsl(*this, *s.activeGpuProgram, s.activeGpuProgramSheet,
                      m_FogParams.mode > 0 ? m_FogParams.mode : 0, nullptr, false,
                      !m_SamePassRunSheetValuesChanged);
    m_SamePassRunValuesChanged = false;
    m_SamePassRunSheetValuesChanged = false;
    UploadBuiltinMatrices();
    return;
  }
  // Unlit draws leave the material values of the last lit one in place.
  if (s.lighting) {
    b.SetVector(kShaderVecFFMatEmission, s.matEmissive);
    b.SetVector(kShaderVecFFMatAmbient, s.matAmbient);
    b.SetVector(kShaderVecFFMatDiffuse, s.matDiffuse);
    b.SetVector(kShaderVecFFMatSpecular, s.matSpecular);
    b.SetVector(kShaderVecFFMatShininess, s.matShininess, s.matShininess, s.matShininess,
                s.matShininess);
  }
  if (m_FogParams.mode >= kFogLinear) {
    b.SetVector(kShaderVecFFFogColor, m_FogParams.color);
    float c = 0.0f;
    if (m_FogParams.mode == kFogLinear) {
      const float d = m_FogParams.end - m_FogParams.start;
      // Start and end that nearly coincide give 0 instead of a division by almost zero.
      c = std::fabs(d) > 0.0001f ? 1.0f / d : 0.0f;
    }
    const float density = m_FogParams.density;
    // The last two values give the linear factor as w + z * distance. Start 10 and end 60 make c =
    // 0.02, so z = -0.02 and w = 1.2, and at distance 35 the factor is 0.5.
    b.SetVector(kShaderVecFFFogParams, density * 1.2011224f, density * 1.442695f, -c,
                c * m_FogParams.end);
  }
  const float r = s.alphaValue;
  b.SetVector(kShaderVecFFAlphaTestRef, r, r, r, r);

  const void* variantParams = nullptr;
  // The constant colour and the stage colours are needed by generated programs alone, so they are
  // set on this branch.
  if (s.activeGpuProgram == nullptr) {
    b.SetVector(kShaderVecFFColor, s.color);
    for (int j = 0; j < s.textureCount && j < 8; ++j)
      b.SetVector(kShaderVecFFTextureEnvColor0 + j, s.textures[j].texEnvColor);
    const FixedFunctionStateGLES20 key = BuildFixedFunctionState();
    SetCurrentBuiltinBindings(hooks.applyFixedFunction != nullptr
                                  ? hooks.applyFixedFunction(*this, key, s.activeGpuProgramSheet)
                                  : nullptr);
  } else {
    const int fog = m_FogParams.mode > 0 ? m_FogParams.mode : 0;
    SetCurrentBuiltinBindings(hooks.applyGlsl != nullptr
                                  ? hooks.applyGlsl(*this, *s.activeGpuProgram,
                                                    s.activeGpuProgramSheet, fog, &variantParams,
                                                    true, false)
                                  : nullptr);
  }
  // Becomes true only after a full setup with a GLSL program, so the first draw of a run takes the
  // long path and fixed-function draws take it each time.
  m_SamePassRunReady = m_SamePassRun && s.activeGpuProgram != nullptr;
  m_SamePassRunValuesChanged = false;
  m_SamePassRunSheetValuesChanged = false;
  m_RunProgram = s.activeGpuProgram;
  m_RunSheet = s.activeGpuProgramSheet;
  // A program linked again keeps its table, with other locations.
  ListBoundMatrices();
  UploadBuiltinMatrices();
  // Sent after the program's own values so that they override the material for this draw. Without
  // a GLSL program they are dropped by the Clear below.
  if (s.activeGpuProgram != nullptr && hooks.findUniform != nullptr) {
    for (const RendererPropertyBlock::Entry& e : m_PropertyBlock.entries) {
      GlslUniformGLES20 u;
      const float* value = m_PropertyBlock.values.data() + e.offset;
      if (e.kind == RendererPropertyBlock::kVector &&
          hooks.findUniform(variantParams, e.nameIndex, false, &u)) {
        // A column count outside 1 to 3 is sent as a full four-component vector.
        SetUniformVector(u.location, u.columns >= 1 && u.columns <= 3 ? u.columns : 4, value);
      } else if (e.kind == RendererPropertyBlock::kMatrix &&
                 hooks.findUniform(variantParams, e.nameIndex, true, &u)) {
        SetUniformMatrix(u.location, 4, value);
      }
    }
  }
  m_PropertyBlock.Clear();
}

namespace {

// Upper 3x3 of m with the translation cleared.
Matrix4x4f WithoutTranslation(const Matrix4x4f& m) {
  Matrix4x4f r = m;
  r[12] = r[13] = r[14] = 0.0f;
  return r;
}

// Measures the first column, the scale along x, which the callers take as the scale of all three
// axes.
float ColumnLength(const Matrix4x4f& m) {
  return std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
}

}  // namespace

// Shortens the binding table to the matrices the program uses, so that each draw loops over those
// alone.
void GfxDeviceGLES20::ListBoundMatrices() {
  const BuiltinMatrixBinding* bindings = GetCurrentBuiltinBindings();
  int n = 0;
  for (int i = 0; i < kShaderMatCount; ++i)
    if (bindings[i].location != -1) m_BoundMatrices[n++] = {i, bindings[i].location};
  m_BoundMatrixCount = n;
  m_BoundMatricesOf = bindings;
}

// Expects worldViewMatrix to be up to date, which BeforeDrawCall sees to. Values go through
// SetUniformMatrix, one per entry of the short list.
void GfxDeviceGLES20::UploadBuiltinMatrices() {
  if (GetCurrentBuiltinBindings() != m_BoundMatricesOf) ListBoundMatrices();
  TransformStateGLES20& t = m_State.transform;
  const Matrix4x4f& worldView = t.worldViewMatrix;
  const float scaleW = m_BuiltinParamValues.vectors[kShaderVecKorvaScale].w;
  // The matrices the device already holds are sent from where they are; only the derived ones
  // are built in m.
  Matrix4x4f m;
  for (int k = 0; k < m_BoundMatrixCount; ++k) {
    const int i = m_BoundMatrices[k].index;
    const int location = m_BoundMatrices[k].location;
    const float* value = m.m_Data;
    switch (i) {
      case kShaderMatMVP:
        value = t.GetMVPMatrix().m_Data;
        break;
      case kShaderMatModelView:
        value = worldView.m_Data;
        break;
      case kShaderMatWorld:
        value = t.worldMatrix.m_Data;
        break;
      case kShaderMatProj:
        value = t.projectionMatrix.m_Data;
        break;
      case kShaderMatWorld2Object: {
        Matrix4x4f world = t.worldMatrix;
        // In this mode the axes are multiplied by the scale factor before inverting, while the
        // translation is not: an object scaled by 2 with a factor of 0.5 is inverted as if it had
        // unit axes.
        if (m_State.normalization == kNormalizationScale)
          for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) world.Get(r, c) *= scaleW;
        InvertAffineMatrix4x4(world, m);
        break;
      }
      case kShaderMatTransposeModelView:
        TransposeMatrix(&worldView, &m);
        break;
      case kShaderMatInvTransModelView: {
        Matrix4x4f inverse;
        InvertMatrix4x4(worldView, inverse);
        TransposeMatrix(&inverse, &m);
        break;
      }
      // Packs the upper 3x3 in column order. The optional factor stands in for an inverse
      // transpose, which is enough for uniform scale. The continue skips the 4x4 upload after the
      // switch.
      case kShaderMatNormalMatrix: {
        float n[9];
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < 3; ++r)
            n[r + c * 3] = worldView.Get(r, c) *
                           (m_State.normalization == kNormalizationScale ? scaleW : 1.0f);
        SetUniformMatrix(location, 3, n);
        continue;
      }
      // Any index without its own case is taken as a texture matrix, so a new built-in matrix
      // needs a case above. Units not in use get identity.
      default: {
        const int unit = i - kShaderMatTexture0;
        value = Matrix4x4f::kIdentity.m_Data;
        if (unit >= m_State.textureCount) break;
        const TextureUnitStateGLES20& u = m_State.textures[unit];
        switch (u.texGen) {
          case kTexGenDisabled:
          case kTexGenObject:
          case -1:
            if (!u.identityMatrix) value = u.textureMatrix.m_Data;
            break;
          case kTexGenSphereMap: {
            // Maps view-space normals from -1..1 to 0..1, with the object's scale divided out. At
            // scale 2, k is 0.25, so a normal of 1 along x becomes 2 * 0.25 + 0.5 = 1.
            const float k = 0.5f / ColumnLength(worldView);
            Matrix4x4f bias;
            bias.SetScale(Vector3f(k, k, 0.0f));
            bias[12] = 0.5f;
            bias[13] = 0.5f;
            const Matrix4x4f rotation = WithoutTranslation(worldView);
            Matrix4x4f tmp;
            MultiplyMatrices4x4(&bias, &rotation, &tmp);
            // Applied from right to left: rotation, then the half-and-half bias, then the unit's
            // own texture matrix.
            MultiplyMatrices4x4(&u.textureMatrix, &tmp, &m);
            value = m.m_Data;
            break;
          }
          case kTexGenEyeLinear:
            MultiplyMatrices4x4(&u.textureMatrix, &worldView, &m);
            value = m.m_Data;
            break;
          case kTexGenCubeReflect:
          case kTexGenCubeNormal: {
            // The scale is measured on the world matrix and removed from the world-view one, which
            // assumes the view adds none. The unit's texture matrix is not applied in these modes.
            const float inv = 1.0f / ColumnLength(t.worldMatrix);
            m = WithoutTranslation(worldView);
            for (int c = 0; c < 3; ++c)
              for (int r = 0; r < 3; ++r) m.Get(r, c) *= inv;
            value = m.m_Data;
            break;
          }
          default:
            // Identity is still sent after the message, since value was set to it before the
            // switch.
            LogAt(kLogModeError, "Unknown TexGen mode " + std::to_string(u.texGen),
                  LogSite{"Runtime/GfxDevice/opengles20/GfxDeviceGLES20", 1540});
            break;
        }
        break;
      }
    }
    SetUniformMatrix(location, 4, value);
  }
}

// ---------------------------------------------------------------------------------------------
// Render targets, textures, read-back

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(int textureID, int width, int height,
                                                              int format, unsigned flags) {
  GetAuxiliaryFramebuffer();
  return CreateRenderColorSurfaceGLES20(textureID, width, height, format, flags);
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(int textureID, int width, int height,
                                                              int depthFormat, unsigned flags) {
  GetAuxiliaryFramebuffer();
  return CreateRenderDepthSurfaceGLES20(textureID, width, height, depthFormat, flags);
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface) {
  if (!surface.IsValid()) return;
  LeaveDepthTarget();
  DestroyRenderSurfaceGLES20(surface);
  surface.Reset();
  // The next setters then go to GL again instead of relying on values from before the surface was
  // destroyed.
  InvalidateState();
}

bool GfxDeviceGLES20::SetRenderTargets(int, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                       int face) {
  const RenderSurfaceHandle color = colors != nullptr ? colors[0] : RenderSurfaceHandle();
  // The active face is not known here, so any face other than 0 counts as a change of target.
  if (color.object != GetActiveRenderColorSurfaceGLES20().object ||
      depth.object != GetActiveRenderDepthSurfaceGLES20().object || face != 0)
    LeaveDepthTarget();
  const bool changed =
      BindRenderTargetsGLES20(colors != nullptr ? colors[0] : RenderSurfaceHandle(), depth, face,
                              GetAuxiliaryFramebuffer());
  // The colour mask depends on whether the target takes colour, so the same blend state has to be
  // evaluated again for the new one.
  if (changed) m_CurrBlendState = nullptr;
  return changed;
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface() {
  return GetActiveRenderColorSurfaceGLES20();
}
RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface() {
  return GetActiveRenderDepthSurfaceGLES20();
}

// Format 0 is the answer when the current format is out of range or cannot be rendered to; the
// range is tested before the table is read.
int GfxDeviceGLES20::GetDefaultRTFormat() const {
  const int format = GetCurrentColorFormatGLES20();
  return format >= 0 && format < kRenderTextureFormatCount &&
                 gGraphicsCaps.supportedRenderTextureFormats[format]
             ? format
             : 0;
}

void GfxDeviceGLES20::UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data, int,
                                      int width, int height, int format, int mipCount,
                                      int masterTextureLimit) {
  UploadTexture2DGLES20(textureID, dim, data, width, height, format, mipCount, masterTextureLimit);
}

void GfxDeviceGLES20::UploadTextureSubData2D(int textureID, const uint8_t* data, int, int mipLevel,
                                             int x, int y, int width, int height, int format) {
  UploadTextureSubData2DGLES20(textureID, data, mipLevel, x, y, width, height, format);
}

void GfxDeviceGLES20::UploadTextureCube(int textureID, const uint8_t* data, int, int faceDataSize,
                                        int size, int format, int mipCount) {
  UploadTextureCubeGLES20(textureID, data, faceDataSize, size, format, mipCount);
}

// rgba32 needs width * height * 4 bytes. Four-byte pixels leave no row padding at GL's default
// pack alignment, and the first row is the bottom one.
bool GfxDeviceGLES20::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) {
  gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
  return true;
}

bool GfxDeviceGLES20::ReadbackImage(ImageView& image, int left, int bottom, int width, int height,
                                    int destX, int destY) {
  return ReadbackImageGLES20(image, left, bottom, width, height, destX, destY);
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth,
                                            int x, int y, int width, int height) {
  GrabIntoRenderTextureGLES20(color, depth, x, y, width, height, GetAuxiliaryFramebuffer());
}

void GfxDeviceGLES20::FinishRendering() { gGL.Finish(); }

// Rebuilds what a lost context took along: vertex buffers, the quad indices, reloaded resources
// and programs. Old names are overwritten without a delete, as they mean nothing to the new
// context.
void GfxDeviceGLES20::ResetDevice() {
  RecreateMeshBuffers();
  if (m_DynamicVBO != nullptr) m_DynamicVBO->Recreate();
  // The context lost the quad index buffer too.
  gGL.GenBuffers(1, &m_QuadIndexBuffer);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer);
  gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, 12288, m_QuadIndices.data(), GL_STATIC_DRAW);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  if (ReloadDeviceResourcesFunc reload = GetReloadDeviceResourcesFunc()) reload(7);
  if (gProgramHooks.resetProgramCaches != nullptr) gProgramHooks.resetProgramCaches();
  // GL is at its defaults on the new context: the state objects applied before are not.
  m_CurrBlendState = nullptr;
  m_CurrDepthState = nullptr;
  DepthStateAtGLDefaults();
  m_CurrStencilState = nullptr;
  m_CurrRasterState = nullptr;
  // Runs last, so that nothing bound during the rebuilding is taken for the current state.
  InvalidateState();
}

// ---------------------------------------------------------------------------------------------
// Immediate mode

void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z) {
  for (int i = 0; i < gGraphicsCaps.maxTexCoords && i < 8; ++i) {
    m_ImmCurrent.texCoords[i][0] = x;
    m_ImmCurrent.texCoords[i][1] = y;
    m_ImmCurrent.texCoords[i][2] = z;
  }
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z) {
  if (unit < 0 || unit >= 8) {
    LogAt(kLogModeError, "Invalid unit for texcoord",
          LogSite{"Runtime/GfxDevice/opengles20/GfxDeviceGLES20", 1738});
    return;
  }
  m_ImmCurrent.texCoords[unit][0] = x;
  m_ImmCurrent.texCoords[unit][1] = y;
  m_ImmCurrent.texCoords[unit][2] = z;
}

void GfxDeviceGLES20::ImmediateEnd() {
  const int n = static_cast<int>(m_ImmVertices.size());
  if (n == 0) return;
  // The attribute calls below go straight to GL, so the remembered attribute state is reset before
  // them and again after the draw; a mesh draw would otherwise trust arrays that have changed.
  ResetVertexAttributeStateGLES20();
  const size_t bytes = static_cast<size_t>(n) * sizeof(ImmediateVertexGLES20);
  void* dst = LockSharedStreamingBufferGLES20(*this, GL_ARRAY_BUFFER, bytes);
  std::memcpy(dst, m_ImmVertices.data(), bytes);
  const GLuint buffer = UnlockSharedStreamingBufferGLES20(*this, bytes);
  gGL.BindBuffer(GL_ARRAY_BUFFER, buffer);
  // Quads take their indices from the shared buffer, which bounds them to 4096 vertices. The other
  // modes draw unindexed.
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ImmMode == kPrimitiveQuads ? m_QuadIndexBuffer : 0);
  // A buffer name of 0 means the data stayed in client memory, so the attributes get real
  // addresses; with a buffer they get offsets from null.
  const uint8_t* base = buffer != 0 ? nullptr : static_cast<const uint8_t*>(dst);
  const GLsizei stride = sizeof(ImmediateVertexGLES20);
  gGL.EnableVertexAttribArray(0);
  // Each vertex holds position at 0, normal at 12, colour at 24 and three floats per unit from 28
  // on, so unit 2 starts at 52. The colour goes to attribute 1 and the normal to attribute 2.
  gGL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, GLVertexPointer(base, 0));
  gGL.EnableVertexAttribArray(2);
  gGL.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, GLVertexPointer(base, 12));
  gGL.EnableVertexAttribArray(1);
  gGL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, GLVertexPointer(base, 24));
  for (int unit = 0; unit < gGraphicsCaps.maxTexUnits && unit < 8; ++unit) {
    if (3 + unit >= gGraphicsCaps.maxVertexAttribs) break;
    gGL.EnableVertexAttribArray(3 + unit);
    // A unit whose coordinates are generated reads what they are generated from (object and
    // eye-linear from the position, the reflection modes from the normal), as from a mesh.
    const uintptr_t source = IsPositionRequiredForTexGenUnit(unit) ? 0
                             : IsNormalRequiredForTexGenUnit(unit) ? 12
                                                                   : 28 + 12 * unit;
    gGL.VertexAttribPointer(3 + unit, 3, GL_FLOAT, GL_FALSE, stride, GLVertexPointer(base, source));
  }
  // Immediate vertices carry a colour, and this has to be known before BeforeDrawCall builds the
  // program key from it.
  SetVertexColorsPresent(true);
  BeforeDrawCall(true);
  int triangles = 0;
  switch (m_ImmMode) {
    case kPrimitiveTriangles:
      gGL.DrawArrays(GL_TRIANGLES, 0, n);
      triangles = n / 3;
      break;
    case kPrimitiveTriangleStrip:
      gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, n);
      triangles = n > 2 ? n - 2 : 0;
      break;
    case kPrimitiveQuads:
      // Null is an offset into the bound quad index buffer. Eight vertices make two quads: 12
      // indices and 4 triangles.
      gGL.DrawElements(GL_TRIANGLES, n / 2 * 3, GL_UNSIGNED_SHORT, nullptr);
      triangles = n / 2;
      break;
    case kPrimitiveLines:
      gGL.DrawArrays(GL_LINES, 0, n);
      triangles = n / 2;
      break;
  }
  RecordDrawStats(triangles, n, 0, -1);
  // Both bindings go back to 0, so later code that passes client addresses is not read as using
  // offsets.
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  ResetVertexAttributeStateGLES20();
  // Empties the list for the next batch; if it stayed filled, these vertices would be drawn again.
  m_ImmVertices.clear();
}
