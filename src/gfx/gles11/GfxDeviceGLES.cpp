/*
 * Drives an OpenGL ES 1.1 context through its fixed-function pipeline. Many setters compare the
 * request with a cached copy in m_State and call GL where it differs, so cache and context must
 * agree; InvalidateState and ResetDevice bring them back together. SetTextureTransform merely
 * records its input, and BeforeDrawCall turns it into GL texture matrices, so it has to run before
 * a draw. Handles from CreateTextureCombiners are decoded into texture environment calls by
 * SetTextureCombiners and ApplyCombiner. Render surfaces and uploads go to helper functions, while
 * ImmediateEnd draws and drops the collected immediate-mode vertices.
 */
#include "gfx/gles11/GfxDeviceGLES.h"

#include <cmath>
#include <cstring>

#include "core/Log.h"
#include "core/Logging.h"
#include "gfx/GLFunctions.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles11/RenderSurfaceGLES.h"
#include "gfx/gles11/VBOGLES.h"
#include "math/VectorKernels.h"

namespace {

// Engine compare function → GL; 0 (test off) is handled by the callers.
const GLenum kCompareGL[kFuncCount] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Indexed by engine blend mode. An entry of -1 marks a factor that cannot be used as a source
// here; SetBlendState logs an error for it and leaves blending off.
const int kBlendSourceGL[kBlendModeCount] = {GL_ZERO,
                                             GL_ONE,
                                             GL_DST_COLOR,
                                             -1,
                                             GL_ONE_MINUS_DST_COLOR,
                                             GL_SRC_ALPHA,
                                             -1,
                                             GL_DST_ALPHA,
                                             GL_ONE_MINUS_DST_ALPHA,
                                             GL_SRC_ALPHA_SATURATE,
                                             GL_ONE_MINUS_SRC_ALPHA};
// The unsupported entries differ from the source table: source colour is a valid destination
// factor, while destination colour and saturate are not.
const int kBlendDestGL[kBlendModeCount] = {GL_ZERO,
                                           GL_ONE,
                                           -1,
                                           GL_SRC_COLOR,
                                           -1,
                                           GL_SRC_ALPHA,
                                           GL_ONE_MINUS_SRC_COLOR,
                                           GL_DST_ALPHA,
                                           GL_ONE_MINUS_DST_ALPHA,
                                           -1,
                                           GL_ONE_MINUS_SRC_ALPHA};
// The last two entries repeat GL_INCR and GL_DECR, which clamp at the ends of the stencil range.
const GLenum kStencilOpGL[kStencilOpCount] = {GL_KEEP, GL_ZERO,   GL_REPLACE, GL_INCR,
                                              GL_DECR, GL_INVERT, GL_INCR,    GL_DECR};
// These three tables are indexed by bit fields of a combiner word, which ApplyCombiner masks to
// the table size.
const GLenum kCombineSource[4] = {GL_PREVIOUS, GL_TEXTURE, GL_CONSTANT, GL_PRIMARY_COLOR};
const GLenum kCombineOperand[4] = {GL_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_ALPHA};
const GLenum kCombineOperation[8] = {GL_REPLACE,  GL_MODULATE,    GL_ADD,      GL_ADD_SIGNED,
                                     GL_SUBTRACT, GL_INTERPOLATE, GL_DOT3_RGB, GL_DOT3_RGBA};

// An index out of range falls back to entry 0, so a bad enum value cannot read past the table.
template <typename T>
T Lookup(const T* table, int count, int index) {
  return table[index >= 0 && index < count ? index : 0];
}

void CopyColor(float* dst, const float* src) { std::memcpy(dst, src, 4 * sizeof(float)); }
// The comparison is bitwise, so 0.0 and -0.0 count as different; that costs a redundant GL call
// and nothing more.
bool SameColor(const float* a, const float* b) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }
// Used with -1 to mark a cached colour as unknown, which makes the next ordinary colour differ and
// be sent.
void FillColor(float* dst, float v) { dst[0] = dst[1] = dst[2] = dst[3] = v; }

// While this is null, CreateTextureCombiners skips its per-stage checks and limits just the stage
// count.
DescribeTextureStageFunc gDescribeStage = nullptr;

LogSite Site(int line) { return LogSite{"Runtime/GfxDevice/opengles/GfxDeviceGLES", line}; }

}  // namespace

void SetDescribeTextureStageFunc(DescribeTextureStageFunc func) { gDescribeStage = func; }

GfxDeviceGLES::GfxDeviceGLES() : GfxDeviceGLESCommon(kCompareGL, kStencilOpGL) {
  // Room for 256 quads of two triangles, 1536 indices in all, covering 1024 vertices. ImmediateEnd
  // draws quads from this list.
  m_QuadIndices.resize(256 * 6);
  FillQuadIndices(m_QuadIndices.data(), 256);

  for (uint8_t& c : m_ImmCurrent.color) c = 255;
  PrintConsole("Creating OpenGLES1.x graphics device\n");
  // This issues GL calls and reads gGraphicsCaps.maxTexUnits, so the context must be current and
  // the caps filled first; CreateGfxDeviceGLES does the latter before constructing.
  InvalidateState();
  m_Renderer = kGfxRendererOpenGLES;
  m_TextureOriginMatchesScreen = true;
  m_UsesHalfTexelOffset = false;
}

GfxDeviceGLES::~GfxDeviceGLES() { DeleteStreamBuffer(); }

void GfxDeviceGLES::InvalidateState() {
  // The values -1 and -1000 below stand for unknown: they lie outside what callers normally pass,
  // so the next setter call finds a difference and reaches GL.
  m_FogParams.mode = -1;
  FillColor(m_FogParams.color, -1.0f);
  m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
  DeviceStateGLES& s = m_State;
  s.depthFunc = s.depthWrite = s.blending = -1;
  s.srcBlend = s.destBlend = s.srcBlendAlpha = s.destBlendAlpha = -1;
  s.alphaFunc = -1;
  s.alphaValue = -1.0f;
  s.culling = s.normalization = s.scissor = s.lighting = -1;
  FillColor(s.matDiffuse, -1.0f);
  FillColor(s.matAmbient, -1.0f);
  FillColor(s.matSpecular, -1.0f);
  FillColor(s.matEmissive, -1.0f);
  FillColor(s.ambient, -1.0f);
  FillColor(s.color, -1.0f);
  s.matShininess = -1.0f;
  s.colorMaterial = s.colorWriteMask = -1;
  s.offsetFactor = s.offsetUnits = -1000.0f;
  s.stencilRef = -1;
  // Here the GL state is changed along with the record, so both agree that no texture is enabled
  // on the unit.
  for (int i = 0; i < gGraphicsCaps.maxTexUnits && i < 8; ++i) {
    gGL.ActiveTexture(GL_TEXTURE0 + i);
    gGL.Disable(GL_TEXTURE_2D);
    s.textures[i].Invalidate();
  }
  gGL.ActiveTexture(GL_TEXTURE0);
  s.positionTexGen = s.normalTexGen = 0;
  for (int i = 0; i < 8; ++i) {
    gGL.Disable(GL_LIGHT0 + i);
    s.lights[i] = DeviceStateGLES::Light();
  }
  gGL.Disable(GL_LIGHTING);
  // Unit 0 was just selected, yet the cache says unknown, so no real unit number matches it.
  s.activeTextureUnit = -1;
  gGL.Hint(GL_FOG_HINT, GL_NICEST);
  gGL.LightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0);
  s.appBackfaceMode = s.userBackfaceMode = false;
  // Has to follow the reset of the two backface flags.
  ApplyFrontFace();
  // The streaming buffer stays: callers hold references to it. Only its chunk state resets.
  if (m_DynamicVBO != nullptr) m_DynamicVBO->ResetChunk();
  s.lastCombiners = nullptr;
  s.lastSheet = nullptr;
  // These reset the cached copies and do not load anything into GL; the matrix setters have to run
  // again before drawing.
  m_World.SetIdentity();
  m_View.SetIdentity();
  m_Projection.SetIdentity();
  for (int i = 0; i < 4; ++i) s.viewport[i] = s.scissorRect[i] = 0;
  DisableClientArraysGLES();
  gGL.Fogf(GL_FOG_DENSITY, 0);
  gGL.Disable(GL_FOG);
  // Replaces the unknown mode set at the top, as GL fog is now really off. Start, end and colour
  // keep their -1 values, so the next EnableFog sends them.
  m_FogParams.mode = kFogDisabled;
  m_FogParams.density = 0.0f;
}

// Forces the next SetTextureCombiners call through the full path, even for the same handle and
// sheet.
void GfxDeviceGLES::InvalidateTextureCombiners() {
  m_State.lastCombiners = nullptr;
  m_State.lastSheet = nullptr;
}

bool GfxDeviceGLES::IsColorTargetWritable() const { return IsColorTargetWritableGLES(); }

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state, float alphaRef) {
  // The alpha reference is part of the key because it is passed apart from the state object.
  // InvalidateState sets the cached value to -1, so the same state is applied again afterwards for
  // any ordinary reference.
  if (state == m_CurrBlendState && alphaRef == m_State.alphaValue) return;
  m_CurrBlendState = state;
  if (state == nullptr) return;
  const GfxBlendState& d = state->sourceState;
  // Without a writable colour target nothing may be written, whatever the state asks for. The bits
  // run red 8, green 4, blue 2, alpha 1, so a mask of 14 writes colour but not alpha.
  const int mask = IsColorTargetWritableGLES() ? d.renderTargetWriteMask : 0;
  if (mask != m_State.colorWriteMask) {
    gGL.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    m_State.colorWriteMask = mask;
  }
  const int src = Lookup(kBlendSourceGL, kBlendModeCount, d.srcBlend);
  const int dst = Lookup(kBlendDestGL, kBlendModeCount, d.dstBlend);
  bool blendOn = false;
  if (dst == -1 || src == -1) {
    LogAt(kLogModeError,
          dst == -1 ? "Blend mode not supported by OpenGLES! Check destination factor"
                    : "Blend mode not supported by OpenGLES! Check source factor",
          Site(dst == -1 ? 296 : 300));
  } else {
    const int srcA = Lookup(kBlendSourceGL, kBlendModeCount, d.srcBlendAlpha);
    const int dstA = Lookup(kBlendDestGL, kBlendModeCount, d.dstBlendAlpha);
    // Factors one and zero for both colour and alpha mean a plain overwrite, which needs no
    // blending.
    blendOn = !(src == GL_ONE && dst == GL_ZERO && srcA == GL_ONE && dstA == GL_ZERO);
    if (blendOn) {
      if (src != m_State.srcBlend || dst != m_State.destBlend || srcA != m_State.srcBlendAlpha ||
          dstA != m_State.destBlendAlpha) {
        // This call takes one pair of factors for colour and alpha together. The alpha factors
        // count in the comparisons but are not sent, in line with hasSeparateAlphaBlend being
        // false in the caps.
        gGL.BlendFunc(src, dst);
        m_State.srcBlend = src;
        m_State.destBlend = dst;
        m_State.srcBlendAlpha = srcA;
        m_State.destBlendAlpha = dstA;
      }
      if (m_State.blending != 1) {
        gGL.Enable(GL_BLEND);
        m_State.blending = 1;
      }
    }
  }
  // Also reached after an unsupported factor, so such a pass draws opaque. The cached factors stay
  // valid, as GL keeps them while blending is off.
  if (!blendOn && m_State.blending != 0) {
    gGL.Disable(GL_BLEND);
    m_State.blending = 0;
  }
  int alphaTest = d.alphaTest;
  // Alpha testing is costly on PowerVR's tile-based hidden surface removal, so a test that would
  // reject next to nothing is turned off: a reference of 0.01 drops it, 0.5 keeps it.
  if (gGraphicsCaps.gles11.isPowerVR && alphaTest == kFuncGreater && alphaRef <= 0.01f)
    alphaTest = kFuncDisabled;
  // The reference is recorded even when the test is off, because the early return at the top
  // compares against it.
  if (alphaTest != m_State.alphaFunc || alphaRef != m_State.alphaValue) {
    if (alphaTest == kFuncDisabled) {
      gGL.Disable(GL_ALPHA_TEST);
    } else {
      gGL.AlphaFunc(Lookup(kCompareGL, kFuncCount, alphaTest), alphaRef);
      gGL.Enable(GL_ALPHA_TEST);
    }
    m_State.alphaFunc = alphaTest;
    m_State.alphaValue = alphaRef;
  }
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int stencilRef) {
  // The reference value is kept outside the state object, so a new reference alone is enough to
  // apply the state again.
  if (state == m_CurrStencilState && stencilRef == m_State.stencilRef) return;
  m_CurrStencilState = state;
  if (state == nullptr) return;
  const GfxStencilState& d = state->sourceState;
  if (d.stencilEnable)
    gGL.Enable(GL_STENCIL_TEST);
  else
    gGL.Disable(GL_STENCIL_TEST);
  // The front-face values serve both sides, since ES 1.1 has a single stencil state. They are
  // already GL enums in the state object, unlike the blend factors, which are looked up on use.
  gGL.StencilFunc(state->stencilFuncFront, stencilRef, d.readMask);
  gGL.StencilOp(state->stencilFailOpFront, state->depthFailOpFront, state->depthPassOpFront);
  gGL.StencilMask(d.writeMask);
  m_State.stencilRef = stencilRef;
}

void GfxDeviceGLES::SetNormalizationMode(int mode, bool oddNegativeScale) {
  if (mode != m_State.normalization) {
    if (mode == kNormalizationDisabled) {
      gGL.Disable(GL_NORMALIZE);
      gGL.Disable(GL_RESCALE_NORMAL);
    } else if (mode == kNormalizationScale) {
      // Rescaling corrects a uniform scale in the modelview matrix and is cheaper than full
      // normalisation; the two are kept mutually exclusive.
      gGL.Disable(GL_NORMALIZE);
      gGL.Enable(GL_RESCALE_NORMAL);
    } else {
      gGL.Enable(GL_NORMALIZE);
      gGL.Disable(GL_RESCALE_NORMAL);
    }
    m_State.normalization = mode;
  }
  // A world matrix that mirrors an odd number of axes reverses triangle winding, so the front face
  // has to be set again or culling would remove the wrong side.
  if (m_State.appBackfaceMode != oddNegativeScale) {
    m_State.appBackfaceMode = oddNegativeScale;
    ApplyFrontFace();
  }
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix) {
  m_World = matrix;
  Matrix4x4f worldView;
  // GL has one modelview matrix, so view and world are multiplied here and the product is loaded.
  MultiplyMatrices4x4(&m_View, &m_World, &worldView);
  // Loads into whichever matrix is selected. This relies on modelview being current, which
  // SetViewMatrix, SetProjectionMatrix and BeforeDrawCall see to before they return.
  gGL.LoadMatrixf(worldView.m_Data);
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix) {
  gGL.MatrixMode(GL_MODELVIEW);
  gGL.LoadMatrixf(matrix.m_Data);
  m_View = matrix;
  // A new view drops the world matrix, so the view must be set first and the world matrix after
  // it.
  m_World.SetIdentity();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix) {
  m_Projection = matrix;
  gGL.MatrixMode(GL_PROJECTION);
  gGL.LoadMatrixf(matrix.m_Data);
  // Going back to modelview is required by SetWorldMatrix, which does not select a matrix mode
  // itself.
  gGL.MatrixMode(GL_MODELVIEW);
}

void GfxDeviceGLES::GetWorldViewMatrix(Matrix4x4f& out) {
  // Reads the matrix back from GL rather than multiplying m_View and m_World, so it reflects what
  // was last loaded.
  gGL.GetFloatv(GL_MODELVIEW_MATRIX, out.m_Data);
}

void GfxDeviceGLES::SetColorMaterial(bool lighting, bool, int mode) {
  if (static_cast<int>(lighting) != m_State.lighting) {
    if (lighting)
      gGL.Enable(GL_LIGHTING);
    else
      gGL.Disable(GL_LIGHTING);
    m_State.lighting = lighting;
  }
  if (mode != m_State.colorMaterial) {
    if (mode != 0 && mode != 2)
      LogAt(kLogModeError,
            "Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!",
            Site(420));
    if (mode != 0) {
      gGL.Enable(GL_COLOR_MATERIAL);
    } else {
      gGL.Disable(GL_COLOR_MATERIAL);
      // While colour material was on, vertex colours replaced ambient and diffuse in GL, so the
      // cached values no longer hold.
      FillColor(m_State.matAmbient, -1.0f);
      FillColor(m_State.matDiffuse, -1.0f);
    }
    m_State.colorMaterial = mode;
  }
}

void GfxDeviceGLES::SetMaterial(const float ambient[4], const float diffuse[4],
                                const float specular[4], const float emission[4], float shininess) {
  DeviceStateGLES& s = m_State;
  // Alpha is forced to 1 for ambient, specular and emission. Diffuse keeps its own alpha, because
  // fixed-function lighting takes the alpha of the lit colour from the diffuse material.
  const float a[4] = {ambient[0], ambient[1], ambient[2], 1.0f};
  const float sp[4] = {specular[0], specular[1], specular[2], 1.0f};
  const float e[4] = {emission[0], emission[1], emission[2], 1.0f};
  if (!SameColor(a, s.matAmbient)) {
    gGL.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, a);
    CopyColor(s.matAmbient, a);
  }
  if (!SameColor(diffuse, s.matDiffuse)) {
    gGL.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    CopyColor(s.matDiffuse, diffuse);
  }
  if (!SameColor(sp, s.matSpecular)) {
    gGL.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, sp);
    CopyColor(s.matSpecular, sp);
  }
  if (!SameColor(e, s.matEmissive)) {
    gGL.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, e);
    CopyColor(s.matEmissive, e);
  }
  if (shininess != s.matShininess) {
    // The input range 0 to 1 is scaled to GL's exponent range 0 to 128, so 0.5 becomes 64. The
    // cache holds the unclamped input, since that is what the next call is compared with.
    const float clamped = shininess < 0.0f ? 0.0f : (shininess > 1.0f ? 1.0f : shininess);
    gGL.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, clamped * 128.0f);
    s.matShininess = shininess;
  }
  // Colour material overwrites what it tracks: forget it so the next material is sent.
  if (s.colorMaterial == 1) {
    FillColor(s.matEmissive, -1.0f);
  } else if (s.colorMaterial == 0 || s.colorMaterial == 2) {
    FillColor(s.matAmbient, -1.0f);
    FillColor(s.matDiffuse, -1.0f);
  }
}

void GfxDeviceGLES::SetColor(const float color[4]) {
  if (SameColor(color, m_State.color)) return;
  gGL.Color4f(color[0], color[1], color[2], color[3]);
  CopyColor(m_State.color, color);
  // Immediate-mode vertices carry their own colour, so the new one is passed on to them too.
  ImmediateColor(color[0], color[1], color[2], color[3]);
}

// ---------------------------------------------------------------------------------------------
// Lights and fog

void GfxDeviceGLES::SetLight(int index, const GfxVertexLight& light) {
  // The m_State record has eight slots, and an index outside them is ignored.
  if (index < 0 || index >= 8) return;
  DeviceStateGLES::Light& rec = m_State.lights[index];
  const GLenum gl = GL_LIGHT0 + index;
  if (rec.enabled != 1) {
    gGL.Enable(gl);
    rec.enabled = 1;
  }
  // GL transforms the position by the modelview matrix current at this call, so the right matrix
  // has to be loaded beforehand. Position and colours are sent on each call without comparison.
  if (light.position[3] != 0.0f) {
    gGL.Lightfv(gl, GL_POSITION, light.position);
  } else {
    // With w at 0, GL expects a vector pointing towards the light, so the stored direction is
    // reversed.
    const float p[4] = {-light.position[0], -light.position[1], -light.position[2], 0.0f};
    gGL.Lightfv(gl, GL_POSITION, p);
  }
  if (light.spotAngle != -1.0f) gGL.Lightfv(gl, GL_SPOT_DIRECTION, light.spotDirection);
  gGL.Lightfv(gl, GL_DIFFUSE, light.color);
  gGL.Lightfv(gl, GL_SPECULAR, light.color);
  static const float kBlack[4] = {0, 0, 0, 1};
  gGL.Lightfv(gl, GL_AMBIENT, kBlack);
  // With the constant term at 1, intensity falls as 1 / (1 + quadAtten * d * d): a factor of 0.25
  // at distance 2 gives one half.
  if (light.quadAtten != rec.attenuation) {
    gGL.Lightf(gl, GL_CONSTANT_ATTENUATION, 1.0f);
    gGL.Lightf(gl, GL_QUADRATIC_ATTENUATION, light.quadAtten);
    rec.attenuation = light.quadAtten;
  }
  // An angle of -1 means the light is not a spot, and a cutoff of 180 turns the cone off.
  // Otherwise GL wants half the full angle: 60 degrees gives a cutoff of 30 and an exponent of 18
  // - 6 = 12.
  if (light.spotAngle != rec.spotAngle) {
    if (light.spotAngle == -1.0f) {
      gGL.Lightf(gl, GL_SPOT_CUTOFF, 180.0f);
    } else {
      gGL.Lightf(gl, GL_SPOT_CUTOFF, light.spotAngle * 0.5f);
      gGL.Lightf(gl, GL_SPOT_EXPONENT, 18.0f - 0.1f * light.spotAngle);
    }
    rec.spotAngle = light.spotAngle;
  }
}

void GfxDeviceGLES::DisableLights(int first) {
  // Limited by both the device and the size of the light array. All lights from first up to here
  // are switched off, so callers set the used ones from index 0.
  const int last = gGraphicsCaps.maxLights < 8 ? gGraphicsCaps.maxLights : 8;
  static const float kBlack[4] = {0, 0, 0, 0};
  for (int i = first < 0 ? 0 : first; i < last; ++i) {
    if (m_State.lights[i].enabled == 0) continue;
    gGL.Lightfv(GL_LIGHT0 + i, GL_DIFFUSE, kBlack);
    gGL.Disable(GL_LIGHT0 + i);
    m_State.lights[i].enabled = 0;
  }
}

void GfxDeviceGLES::SetAmbient(const float color[4]) {
  if (SameColor(color, m_State.ambient)) return;
  gGL.LightModelfv(GL_LIGHT_MODEL_AMBIENT, color);
  CopyColor(m_State.ambient, color);
}

void GfxDeviceGLES::EnableFog(const FogParams& fog) {
  FogParams& f = m_FogParams;
  if (fog.mode != f.mode) {
    // Modes 0 and 1 both select linear fog, and a mode out of range does too through Lookup. Enum
    // values go through Fogx unscaled.
    static const GLfixed kModes[kFogModeCount] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};
    gGL.Fogx(GL_FOG_MODE, Lookup(kModes, kFogModeCount, fog.mode));
    gGL.Enable(GL_FOG);
    f.mode = fog.mode;
  }
  if (fog.start != f.start) {
    gGL.Fogf(GL_FOG_START, fog.start);
    f.start = fog.start;
  }
  if (fog.end != f.end) {
    gGL.Fogf(GL_FOG_END, fog.end);
    f.end = fog.end;
  }
  if (fog.density != f.density) {
    gGL.Fogf(GL_FOG_DENSITY, fog.density);
    f.density = fog.density;
  }
  if (!SameColor(fog.color, f.color)) {
    gGL.Fogfv(GL_FOG_COLOR, fog.color);
    CopyColor(f.color, fog.color);
  }
}

void GfxDeviceGLES::DisableFog() {
  if (m_FogParams.mode == kFogDisabled) return;
  // GL and the cache both get density 0, so a later EnableFog with a non-zero density sends it
  // again. Start, end and colour remain in GL and in the cache.
  gGL.Fogf(GL_FOG_DENSITY, 0);
  gGL.Disable(GL_FOG);
  m_FogParams.mode = kFogDisabled;
  m_FogParams.density = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Textures and combiners

void GfxDeviceGLES::RefreshTexGenMasks(int unit) {
  // One bit per unit tells which units need positions or normals as texture coordinates. The bits
  // are rebuilt from the unit's own flags, which outlive the disabling of the unit.
  const uint32_t bit = 1u << unit;
  const TextureUnitStateGLES& u = m_State.textures[unit];
  m_State.positionTexGen =
      u.posForTexGen ? (m_State.positionTexGen | bit) : (m_State.positionTexGen & ~bit);
  m_State.normalTexGen =
      u.nrmForTexGen ? (m_State.normalTexGen | bit) : (m_State.normalTexGen & ~bit);
}

void GfxDeviceGLES::SetTexture(int unit, int textureID, TextureDimension) {
  if (unit < 0 || unit >= 8) return;
  // Selected before the early return, so the unit is active for the caller even when the texture
  // was bound already.
  ActivateTextureUnit(unit);
  TextureUnitStateGLES& u = m_State.textures[unit];
  if (u.enabled && u.texID == textureID) return;
  gGL.Enable(GL_TEXTURE_2D);
  gGL.BindTexture(GL_TEXTURE_2D, textureID);
  u.enabled = true;
  u.texID = textureID;
  // SetTextureCombiners clears the mask bits of a unit it disables; enabling the unit again has to
  // restore them.
  RefreshTexGenMasks(unit);
}

void GfxDeviceGLES::SetTextureParams(int textureID, TextureDimension dim, int filter, int wrap,
                                     int anisoLevel, bool hasMipMap) {
  // Parameters belong to the bound texture, so it is bound on unit 0 first and stays there,
  // replacing what that unit held.
  SetTexture(0, textureID, dim);
  if (gGraphicsCaps.hasAnisoFilter) {
    const int aniso =
        anisoLevel < gGraphicsCaps.maxAnisotropy ? anisoLevel : gGraphicsCaps.maxAnisotropy;
    gGL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
  }
  const GLint wrapGL = wrap == 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapGL);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapGL);
  const GLint mag = filter == 0 ? GL_NEAREST : GL_LINEAR;
  static const GLint kMip[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                GL_LINEAR_MIPMAP_LINEAR};
  // Filter 0 is point, 1 bilinear and 2 trilinear. Without mipmaps the magnification filter is
  // used, because a mipmap filter would leave the texture incomplete and GL would not sample it.
  const GLint min = hasMipMap ? kMip[filter >= 0 && filter <= 2 ? filter : 0] : mag;
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

void GfxDeviceGLES::SetTextureBias(int unit, float bias) {
  if (unit < 0 || unit >= 8 || m_State.textures[unit].bias == bias) return;
  if (gGraphicsCaps.hasMipLevelBias)
    gGL.TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
  // Recorded even without bias support, so repeated calls with the same value return early.
  m_State.textures[unit].bias = bias;
}

void GfxDeviceGLES::SetTextureTransform(int unit, TextureDimension, TexGenMode texGen,
                                        bool identity, const float matrix[16]) {
  if (unit < 0 || unit >= 8) return;
  TextureUnitStateGLES& u = m_State.textures[unit];
  // Nothing is sent to GL here: the final matrix can depend on the world and view matrices, which
  // may still change before the draw.
  u.texGen = texGen;
  u.posForTexGen = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
  u.nrmForTexGen = texGen == kTexGenSphereMap;
  // A null matrix is stored as identity, though the flag below still follows the argument.
  if (identity || matrix == nullptr)
    u.textureMatrix.SetIdentity();
  else
    std::memcpy(u.textureMatrix.m_Data, matrix, sizeof u.textureMatrix.m_Data);
  u.identityMatrix = identity;
  RefreshTexGenMasks(unit);
}

void GfxDeviceGLES::DeleteTexture(int textureID) {
  const GLuint name = static_cast<GLuint>(textureID);
  gGL.DeleteTextures(1, &name);
  // GL may hand out a deleted name again. If a unit still recorded it, SetTexture would take the
  // new texture for the old one and skip the bind.
  for (int i = 0; i < gGraphicsCaps.maxTexUnits && i < 8; ++i)
    if (m_State.textures[i].texID == textureID) m_State.textures[i].Invalidate();
}

TextureCombinersHandle* GfxDeviceGLES::CreateTextureCombiners(
    int count, const ShaderLab::ParserTexEnv* stages) {
  // Null tells the caller that this device cannot run the combiner set, either for too many stages
  // or for one that has no equivalent here.
  if (count > gGraphicsCaps.maxTexUnits) return nullptr;
  for (int i = 0; i < count && gDescribeStage != nullptr; ++i) {
    TextureStageDescription d;
    if (!gDescribeStage(stages, i, &d)) continue;
    // A ternary colour operation other than lerp has no GL_COMBINE form.
    if ((d.colorCombine & 0x8000) && (d.colorCombine & 0x6000)) return nullptr;
    if (d.dimension != kTexDim2D && d.dimension != kTexDimAny) return nullptr;
  }
  TextureCombinersHandle* combiners = new TextureCombinersHandle;
  combiners->count = count;
  // The stage pointer is stored and read again by each full SetTextureCombiners pass, so the
  // stages must outlive the handle.
  combiners->stages = stages;
  return combiners;
}

void GfxDeviceGLES::ApplyCombiner(int unit, uint32_t c, uint32_t a) {
  // The calls below act on the active texture unit, so the caller selects the unit first.
  TextureUnitStateGLES& u = m_State.textures[unit];
  auto apply = [](uint32_t word, bool alpha) {
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum source[3] = {alpha ? GLenum(GL_SRC0_ALPHA) : GLenum(GL_SRC0_RGB),
                              alpha ? GLenum(GL_SRC1_ALPHA) : GLenum(GL_SRC1_RGB),
                              alpha ? GLenum(GL_SRC2_ALPHA) : GLenum(GL_SRC2_RGB)};
    const GLenum operand[3] = {alpha ? GLenum(GL_OPERAND0_ALPHA) : GLenum(GL_OPERAND0_RGB),
                               alpha ? GLenum(GL_OPERAND1_ALPHA) : GLenum(GL_OPERAND1_RGB),
                               alpha ? GLenum(GL_OPERAND2_ALPHA) : GLenum(GL_OPERAND2_RGB)};
    // A word holds, from the top byte down, scale, first argument, operation and second argument.
    // In an argument, bits 0-1 pick the source and bits 2-3 the operand. So 0x01010100 is texture
    // colour times previous colour at scale 1.
    const uint32_t op = (word >> 8) & 0xFF;
    const uint32_t args[2] = {(word >> 16) & 0xFF, word & 0xFF};
    gGL.TexEnvi(GL_TEXTURE_ENV, combine, (op & 0x80) ? GL_INTERPOLATE : kCombineOperation[op & 7]);
    for (int i = 0; i < 2; ++i) {
      gGL.TexEnvi(GL_TEXTURE_ENV, source[i], kCombineSource[args[i] & 3]);
      // Alpha reads only the alpha half of an operand.
      const uint32_t o = (args[i] >> 2) & 3;
      gGL.TexEnvi(GL_TEXTURE_ENV, operand[i],
                  alpha ? (o >= 2 ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA) : kCombineOperand[o]);
    }
    if (op & 0x80) {
      // For a lerp the operation byte also describes the third argument: bits 0-1 give its source
      // and bit 3 inverts it. Operation 0x81 blends by texture alpha, with the first argument at
      // full weight when that alpha is 1.
      gGL.TexEnvi(GL_TEXTURE_ENV, source[2], kCombineSource[op & 3]);
      gGL.TexEnvi(GL_TEXTURE_ENV, operand[2], (op & 8) ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA);
    }
    const float scale = static_cast<float>((word >> 24) & 0xFF);
    // A scale byte of 0 is treated as 1, so a word without a scale does not turn the stage black.
    gGL.TexEnvf(GL_TEXTURE_ENV, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale > 0 ? scale : 1.0f);
  };
  if (c != u.color) {
    gGL.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    apply(c, false);
    u.color = c;
    const uint32_t op = (c >> 8) & 0xFF;
    if (!(op & 0x80) && (op == 6 || op == 7)) {
      u.alpha = a;  // dot3 writes alpha itself (or leaves it): the alpha word is not sent
      return;
    }
  }
  if (a != u.alpha) {
    apply(a, true);
    u.alpha = a;
  }
}

void GfxDeviceGLES::SetTextureCombiners(TextureCombinersHandle* combiners,
                                        const ShaderLab::PropertySheet* sheet) {
  if (combiners == nullptr) return;
  // Handle and sheet are matched by pointer, not by content. The skip still selects unit 0, so
  // both paths end with the same active unit.
  if (IsTextureCombinerReuseAllowed() && combiners == m_State.lastCombiners &&
      sheet == m_State.lastSheet) {
    ActivateTextureUnit(0);
    return;
  }
  m_State.lastCombiners = combiners;
  m_State.lastSheet = sheet;
  const int units = gGraphicsCaps.maxTexUnits < 8 ? gGraphicsCaps.maxTexUnits : 8;
  // Stages beyond the available units are left out.
  const int n = combiners->count < units ? combiners->count : units;
  ApplyTextureStageFunc applyStage = GetApplyTextureStageFunc();
  for (int i = 0; i < n; ++i) {
    TextureStageResult result;
    if (applyStage != nullptr) applyStage(*this, i, combiners->stages, i, sheet, &result);
    // Selected after the callback, which receives the device and can therefore change the active
    // unit; the environment calls below must reach unit i.
    ActivateTextureUnit(i);
    if (result.hasConstantColor)
      gGL.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, result.constantColor);
    ApplyCombiner(i, result.colorCombiner, result.alphaCombiner);
  }
  // Units left enabled by an earlier, longer combiner set would still take part in texturing, so
  // they are switched off here.
  for (int i = n; i < units; ++i) {
    TextureUnitStateGLES& u = m_State.textures[i];
    if (!u.enabled) continue;
    ActivateTextureUnit(i);
    gGL.Disable(GL_TEXTURE_2D);
    u.enabled = false;
    // A disabled unit must not ask for positions or normals; SetTexture restores the bits from the
    // unit's flags.
    m_State.positionTexGen &= ~(1u << i);
    m_State.normalTexGen &= ~(1u << i);
  }
  ActivateTextureUnit(0);
}

void GfxDeviceGLES::SetShaders(GpuProgram* vertexProgram, GpuProgram* fragmentProgram,
                               const ShaderLab::PropertySheet*) {
  if (vertexProgram != nullptr || fragmentProgram != nullptr)
    LogAt(kLogModeError, "Shaders are not supported by OpenGLES!", Site(912));
}

bool GfxDeviceGLES::IsPositionRequiredForTexGenUnit(int unit) const {
  if (unit < 0 || unit >= 8) return false;
  const TextureUnitStateGLES& u = m_State.textures[unit];
  // Object and eye-linear generation feed the vertex position in as the texture coordinate, and
  // the texture matrix does the rest.
  return u.enabled && (u.texGen == kTexGenObject || u.texGen == kTexGenEyeLinear);
}

bool GfxDeviceGLES::IsNormalRequiredForTexGenUnit(int unit) const {
  if (unit < 0 || unit >= 8) return false;
  const TextureUnitStateGLES& u = m_State.textures[unit];
  // Sphere mapping uses the normal as the texture coordinate, which BeforeDrawCall's matrix turns
  // into a lookup position.
  return u.enabled && u.texGen == kTexGenSphereMap;
}

void GfxDeviceGLES::BeforeDrawCall(bool) {
  const int units = gGraphicsCaps.maxTexUnits < 8 ? gGraphicsCaps.maxTexUnits : 8;
  for (int i = 0; i < units; ++i) {
    TextureUnitStateGLES& u = m_State.textures[i];
    if (!u.enabled) continue;
    ActivateTextureUnit(i);
    // In these modes the recorded matrix is used as it stands, since object-space generation needs
    // no world or view transform.
    if (u.texGen == kTexGenDisabled || u.texGen == kTexGenObject || u.texGen == -1) {
      // Skips the load when the unit already holds identity. Other matrices are loaded again for
      // each draw.
      if (u.identityMatrix && u.loadedIdentity) continue;
      gGL.MatrixMode(GL_TEXTURE);
      if (u.identityMatrix)
        gGL.LoadIdentity();
      else
        gGL.LoadMatrixf(u.textureMatrix.m_Data);
      u.loadedIdentity = u.identityMatrix;
      continue;
    }
    // The modes below load a computed matrix, so a later identity has to be sent again.
    u.loadedIdentity = false;
    Matrix4x4f worldView;
    MultiplyMatrices4x4(&m_View, &m_World, &worldView);
    Matrix4x4f result;
    if (u.texGen == kTexGenSphereMap) {
      Matrix4x4f rotation = worldView;
      // Normals are directions, so the translation is removed before they are turned into eye
      // space.
      rotation[12] = rotation[13] = rotation[14] = 0.0f;
      // Dividing by the length of the first column removes a uniform scale, and the 0.5 maps -1..1
      // to 0..1 together with the offset below. At scale 2, s is 0.25, so normal x = 1 becomes 2 *
      // 0.25 + 0.5 = 1.
      const float s = 0.5f / std::sqrt(rotation[0] * rotation[0] + rotation[1] * rotation[1] +
                                       rotation[2] * rotation[2]);
      Matrix4x4f bias;
      bias.SetScale(Vector3f(s, s, 0.0f));
      bias[12] = bias[13] = 0.5f;
      Matrix4x4f tmp;
      MultiplyMatrices4x4(&bias, &rotation, &tmp);
      MultiplyMatrices4x4(&u.textureMatrix, &tmp, &result);
    } else if (u.texGen == kTexGenEyeLinear) {
      // The incoming coordinate is an object-space position; worldView takes it to eye space
      // before the recorded matrix applies.
      MultiplyMatrices4x4(&u.textureMatrix, &worldView, &result);
    } else {
      if (u.texGen == kTexGenCubeReflect || u.texGen == kTexGenCubeNormal) {
        gGL.MatrixMode(GL_TEXTURE);
        gGL.LoadIdentity();
        LogAt(kLogModeError, "TexGen cube modes are not supported by OpenGLES!", Site(1010));
      }
      continue;
    }
    gGL.MatrixMode(GL_TEXTURE);
    gGL.LoadMatrixf(result.m_Data);
  }
  // SetWorldMatrix loads without selecting a mode, so leaving the texture matrix selected would
  // send the next world matrix there.
  gGL.MatrixMode(GL_MODELVIEW);
}

// ---------------------------------------------------------------------------------------------
// Render targets, textures, frames

unsigned GfxDeviceGLES::GetOffscreenFramebuffer() {
  // Created on first use and shared by the device's offscreen targets. The result stays 0 when
  // render to texture is not supported.
  if (m_State.offscreenFramebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
    gGL.GenFramebuffersOES(1, &m_State.offscreenFramebuffer);
  return m_State.offscreenFramebuffer;
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderColorSurface(int textureID, int width, int height,
                                                            int format, unsigned flags) {
  GetOffscreenFramebuffer();
  return CreateRenderColorSurfaceGLES(*this, textureID, width, height, format, flags);
}

RenderSurfaceHandle GfxDeviceGLES::CreateRenderDepthSurface(int textureID, int width, int height,
                                                            int depthFormat, unsigned) {
  GetOffscreenFramebuffer();
  return CreateRenderDepthSurfaceGLES(*this, textureID, width, height, depthFormat);
}

void GfxDeviceGLES::DestroyRenderSurface(RenderSurfaceHandle& surface) {
  if (!surface.IsValid()) return;
  DestroyRenderSurfaceGLES(*this, surface);
  // Clears the cached matrices as well, so callers set their transforms again after destroying a
  // surface.
  InvalidateState();
}

bool GfxDeviceGLES::SetRenderTargets(int, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                     int face) {
  // A single colour target is bound, so just the first entry of colors is used, and a null array
  // means an empty handle.
  const bool changed =
      BindRenderTargetsGLES(*this, colors != nullptr ? colors[0] : RenderSurfaceHandle(), depth,
                            face, GetOffscreenFramebuffer());
  // The colour mask depends on whether the new target is writable. Forgetting the current state
  // makes the next SetBlendState work it out again.
  if (changed) m_CurrBlendState = nullptr;
  return changed;
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface() {
  return GetActiveRenderColorSurfaceGLES();
}
RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface() {
  return GetActiveRenderDepthSurfaceGLES();
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x,
                                          int y, int width, int height) {
  GetOffscreenFramebuffer();
  GrabIntoRenderTextureGLES(*this, color, x, y, width, height);
}

int GfxDeviceGLES::GetDefaultRTFormat() const {
  const int format = GetCurrentColorFormatGLES();
  // An unknown or unsupported format falls back to format 0, which InitCapsGLES marks as
  // supported.
  return format >= 0 && format < kRenderTextureFormatCount &&
                 gGraphicsCaps.supportedRenderTextureFormats[format]
             ? format
             : 0;
}

void GfxDeviceGLES::UploadTextureCube(int, const uint8_t*, int, int, int, int, int) {
  LogAt(kLogModeError, "Cube textures are not supported by OpenGLES!", Site(1120));
}

void GfxDeviceGLES::UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data, int,
                                    int width, int height, int format, int mipCount,
                                    int masterTextureLimit) {
  UploadTexture2DGLES(*this, textureID, dim, data, width, height, format, mipCount,
                      masterTextureLimit);
}

void GfxDeviceGLES::UploadTextureSubData2D(int textureID, const uint8_t* data, int, int mipLevel,
                                           int x, int y, int width, int height, int format) {
  UploadTextureSubData2DGLES(*this, textureID, data, mipLevel, x, y, width, height, format);
}

bool GfxDeviceGLES::ReadbackImage(ImageView& image, int left, int bottom, int width, int height,
                                  int destX, int destY) {
  return ReadbackImageGLES(image, left, bottom, width, height, destX, destY);
}

bool GfxDeviceGLES::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) {
  // Reads from the bound framebuffer, bottom row first, at four bytes per pixel, so the buffer
  // must hold width * height * 4 bytes.
  gGL.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
  return true;
}

void GfxDeviceGLES::FinishRendering() { gGL.Finish(); }

void GfxDeviceGLES::ResetDevice() {
  // The old context's buffer objects are gone, so they are rebuilt before anything can draw from
  // them.
  RecreateMeshBuffers();
  GetDynamicVBO().Recreate();
  if (ReloadDeviceResourcesFunc reload = GetReloadDeviceResourcesFunc()) reload(7);
  // GL is at its defaults on the new context: the state objects applied before are not, and the
  // framebuffer names are gone.
  m_CurrBlendState = nullptr;
  m_CurrDepthState = nullptr;
  m_CurrStencilState = nullptr;
  m_CurrRasterState = nullptr;
  // Zero makes GetOffscreenFramebuffer create a new name on next use.
  m_State.offscreenFramebuffer = 0;
  ResetRenderTargetsGLES();
  // Runs after the reload callback, so that any bindings made during the reload are dropped from
  // the cache as well.
  InvalidateState();
}

// ---------------------------------------------------------------------------------------------
// Immediate mode

void GfxDeviceGLES::ImmediateTexCoordAll(float x, float y, float) {
  // Changes the current coordinate of all units; the third component is ignored because immediate
  // vertices store two.
  for (auto& t : m_ImmCurrent.texCoords) {
    t[0] = x;
    t[1] = y;
  }
}

void GfxDeviceGLES::ImmediateTexCoord(int unit, float x, float y, float) {
  if (unit < 0 || unit >= 8) {
    LogAt(kLogModeError, "Invalid unit for texcoord", Site(1196));
    return;
  }
  m_ImmCurrent.texCoords[unit][0] = x;
  m_ImmCurrent.texCoords[unit][1] = y;
}

void GfxDeviceGLES::ImmediateEnd() {
  const int n = static_cast<int>(m_ImmVertices.size());
  if (n == 0) return;
  // With a buffer bound, GL would read the pointers below as offsets into it instead of client
  // memory.
  gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
  const uint8_t* base = reinterpret_cast<const uint8_t*>(m_ImmVertices.data());
  const GLsizei stride = sizeof(ImmediateVertexGLES);
  gGL.EnableClientState(GL_VERTEX_ARRAY);
  gGL.VertexPointer(3, GL_FLOAT, stride, base);
  gGL.EnableClientState(GL_NORMAL_ARRAY);
  // Offsets follow the packed vertex: position 0, normal 12, colour 24, then 8 bytes per texture
  // unit from 28, so unit 3 starts at 52.
  gGL.NormalPointer(GL_FLOAT, stride, base + 12);
  gGL.EnableClientState(GL_COLOR_ARRAY);
  gGL.ColorPointer(4, GL_UNSIGNED_BYTE, stride, base + 24);
  const int units = gGraphicsCaps.maxTexUnits < 8 ? gGraphicsCaps.maxTexUnits : 8;
  for (int i = 0; i < units; ++i) {
    gGL.ClientActiveTexture(GL_TEXTURE0 + i);
    gGL.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gGL.TexCoordPointer(2, GL_FLOAT, stride, base + 28 + 8 * i);
  }
  // Loads the texture matrices, which are not in GL until this call.
  BeforeDrawCall(true);
  int primitives = 0;
  switch (m_ImmMode) {
    case kPrimitiveTriangles:
      gGL.DrawArrays(GL_TRIANGLES, 0, n);
      primitives = n / 3;
      break;
    case kPrimitiveTriangleStrip:
      gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, n);
      primitives = n > 2 ? n - 2 : 0;
      break;
    case kPrimitiveQuads:
      // Four vertices make six indices: 8 vertices give 8 / 2 * 3 = 12. The count below is in
      // triangles, two per quad.
      gGL.DrawElements(GL_TRIANGLES, n / 2 * 3, GL_UNSIGNED_SHORT, m_QuadIndices.data());
      primitives = n / 2;
      break;
    case kPrimitiveLines:
      gGL.DrawArrays(GL_LINES, 0, n);
      primitives = n / 2;
      break;
  }
  RecordDrawStats(primitives, n, 0, -1);
  DisableClientArraysGLES();
  // Cleared after the draw, since GL reads the arrays straight from this storage.
  m_ImmVertices.clear();
}
