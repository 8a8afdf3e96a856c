/*
 * Decides whether a pass can run, resolves its light mode, works out its vertex channels and sends
 * its state, programs and texture stages to the device. ApplyPass is the way in at draw time; it
 * has PassState::Apply send the state, which is skipped when the device still holds the same
 * setup. Property values are resolved against the sheet given with the call. While combiners are
 * being created, that sheet is also reachable through a file-level pointer, so two creations must
 * not overlap.
 */
#include "shaderlab/Pass.h"

#include <cmath>
#include <cstring>

#include "core/Logging.h"
#include "gfx/GfxDevice.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles11/GfxDeviceGLES.h"
#include "shaderlab/DeviceQueries.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaderlab/ShaderLabProgram.h"
#include "shaderlab/TagNames.h"
#include "shaderlab/TexEnv.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

namespace {

// Indexed by light mode, so the order has to follow the kLightMode values; GetLightMode takes the
// position of a matching name as the mode.
const char* const kLightModeNames[kLightModeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",     "VERTEXLMRGBM", "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL", "SHADOWCASTER", "SHADOWCOLLECTOR"};

int gSceneFogMode = 0;
bool gPassSetupReuse = true;
GrabPassHandler gGrabPassHandler = nullptr;
// The sheet of the pass whose combiners the device is being asked for: devices describe
// stages without one, yet a stage's texture dimension is the sheet's.
const PropertySheet* gCombinerSheet = nullptr;

}  // namespace

static void ToFloat4(const Vector4f& v, float out[4]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = v.w;
}

const char* GetLightModeName(int mode) {
  return mode >= 0 && mode < kLightModeCount ? kLightModeNames[mode] : "";
}

// With reuse off each Apply does the full setup and marks its record invalid, so a pass applied
// meanwhile starts afresh once reuse is back on.
void SetPassSetupReuse(bool on) { gPassSetupReuse = on; }
void SetSceneFogMode(int mode) { gSceneFogMode = mode; }
int GetSceneFogMode() { return gSceneFogMode; }
void SetGrabPassHandler(GrabPassHandler handler) { gGrabPassHandler = handler; }

PassState::PassState() {
  color.Set(0, 0, 0, 1);
  diffuse.Set(0, 0, 0, 1);
  ambient.Set(0, 0, 0, 1);
  specular.Set(0, 0, 0, 1);
  emission.Set(0, 0, 0, 1);
  fogStart.SetConstant(0);
  fogEnd.SetConstant(1);
  fogDensity.SetConstant(1);
  fogColor.Set(0, 0, 0, 0);
}

// Each filled slot holds one reference, taken by SetProgram.
PassState::~PassState() {
  for (Program*& program : programs)
    if (program != nullptr) {
      program->Release();
      program = nullptr;
    }
}

// Takes a reference of its own and leaves the caller's alone. A program that is not supported is
// not stored but sets hasUnusableProgram, so that Pass::IsSupported refuses the pass instead of
// taking the empty slot for fixed function.
void PassState::SetProgram(int slot, Program* program, ChannelBindings& passChannels) {
  if (program == nullptr || slot < 0 || slot > 2) return;
  if (!program->IsSupported()) {
    hasUnusableProgram = true;
    return;
  }
  // The new reference comes before the release of the old one; setting the same program twice
  // could otherwise delete it in between.
  program->AddRef();
  if (programs[slot] != nullptr) programs[slot]->Release();
  programs[slot] = program;
  program->Finalize(passChannels);
}

bool PassState::UsesShadows() const {
  for (const Program* program : programs)
    if (program != nullptr && program->UsesShadows()) return true;
  return false;
}

// Tells whether equal inputs give an equal setup, which is what lets Apply compare inputs instead
// of values. The values are examined once and the verdict is kept, so changing one afterwards
// requires m_Reusable to go back to -1.
bool PassState::IsReusable(int resolvedFogMode) {
  if (m_Reusable == -1) {
    bool constant = true, fogConstant = true;
    const auto check = [](const FloatValue& v, bool& flag) {
      // A referenced property can change while the sheet pointer stays the same, so only constants
      // qualify. NaN is ruled out too, as it compares unequal even to itself.
      flag &= v.ref == -1 && !std::isnan(v.val);
    };
    const auto checkVector = [&](const VectorValue& v, bool& flag) {
      flag &= v.ref == -1;
      for (const FloatValue* c : {&v.x, &v.y, &v.z, &v.w}) check(*c, flag);
    };
    check(alphaRef, constant);
    check(shininess, constant);
    checkVector(color, constant);
    checkVector(diffuse, constant);
    checkVector(ambient, constant);
    checkVector(specular, constant);
    checkVector(emission, constant);
    check(fogStart, fogConstant);
    check(fogEnd, fogConstant);
    check(fogDensity, fogConstant);
    checkVector(fogColor, fogConstant);
    // Bit 0 covers the values used with or without fog, bit 1 the fog values. Constant colours
    // with a fog colour taken from a property give 1: reusable without fog, not reusable with it.
    m_Reusable = (constant ? 1 : 0) | (fogConstant ? 2 : 0);
  }
  // The fog values are read only when the pass draws with fog.
  return (m_Reusable & 1) != 0 && (resolvedFogMode == kFogDisabled || (m_Reusable & 2) != 0);
}

void PassState::Apply(const PropertySheet* sheet) {
  GfxDevice& device = GetGfxDevice();
  const int mode = fogMode == -1 ? gSceneFogMode : fogMode;
  const bool reusable = gPassSetupReuse && IsReusable(mode);
  SetupInputs inputs;
  if (reusable) {
    inputs.device = &device;
    inputs.sheet = sheet;
    inputs.keywords = g_ShaderKeywords;
    inputs.fogMode = mode;
    // Equal inputs are not enough, since other code may have changed the device in between; the
    // device has to confirm the recorded setup as well.
    if (m_LastValid && inputs == m_LastInputs && device.PassSetupMatches(m_LastRecord)) return;
  }
  // State objects are made on first use and kept, so editing a description has no effect while its
  // object exists.
  if (blendState == nullptr) blendState = device.CreateBlendState(blendDesc);
  if (depthState == nullptr) depthState = device.CreateDepthState(depthDesc);
  if (rasterState == nullptr) rasterState = device.CreateRasterState(rasterDesc);
  if (mode != kFogDisabled) {
    FogParams fog;
    fog.mode = mode;
    ToFloat4(fogColor.Evaluate(sheet), fog.color);
    fog.start = fogStart.Evaluate(sheet);
    fog.end = fogEnd.Evaluate(sheet);
    fog.density = fogDensity.Evaluate(sheet);
    device.EnableFog(fog);
  } else {
    device.DisableFog();
  }
  // An empty slot and a program without a matching sub-program both end up as a null program for
  // the device.
  SubProgram* vertex = programs[1] != nullptr ? programs[1]->GetMatchingSubProgram() : nullptr;
  SubProgram* fragment = programs[2] != nullptr ? programs[2]->GetMatchingSubProgram() : nullptr;
  device.SetShaders(vertex != nullptr ? vertex->GetGpuProgram() : nullptr,
                    fragment != nullptr ? fragment->GetGpuProgram() : nullptr, sheet);
  device.SetColorMaterial(lighting, separateSpecular, colorMaterial);
  // An unlit pass without a vertex sub-program sends no material, so whatever the device had
  // before stays set.
  if (lighting || vertex != nullptr) {
    float a[4], d[4], s[4], e[4];
    ToFloat4(ambient.Evaluate(sheet), a);
    ToFloat4(diffuse.Evaluate(sheet), d);
    ToFloat4(specular.Evaluate(sheet), s);
    ToFloat4(emission.Evaluate(sheet), e);
    device.SetMaterial(a, d, s, e, shininess.Evaluate(sheet));
  }
  float c[4];
  ToFloat4(color.Evaluate(sheet), c);
  device.SetColor(c);
  device.SetBlendState(blendState, alphaRef.Evaluate(sheet));
  device.SetDepthState(depthState);
  device.SetRasterState(rasterState);
  // For a pass that is not reusable these inputs are unfilled, but m_LastValid then becomes false
  // and keeps them from being compared.
  m_LastInputs = inputs;
  // A state object the device could not make is asked for again by the next Apply.
  m_LastValid = reusable && blendState != nullptr && depthState != nullptr &&
                rasterState != nullptr && device.GetPassSetupRecord(m_LastRecord);
}

Pass::Pass(int type) : m_Type(type) {}

// The pass owns its combiners but can hand them back only while a device exists.
Pass::~Pass() {
  if (m_Combiners != nullptr && IsGfxDevice()) GetGfxDevice().DeleteTextureCombiners(m_Combiners);
}

// The last release deletes the pass, so the caller must not touch it afterwards.
void Pass::Release() {
  if (--m_RefCount == 0) delete this;
}

int Pass::GetTagValue(int tag) const {
  auto it = m_Tags.find(tag);
  return it != m_Tags.end() ? it->second : -1;
}

// The answer is cached with the tag name generation, the two tag values and the lighting flag it
// came from, and is worked out again when one of them changes. Even a cache hit writes
// m_LightModeAndOptions. Without a light mode tag, lighting selects between VERTEX and ALWAYS; an
// unknown name is logged and treated as ALWAYS.
int Pass::GetLightMode() {
  LightModeCache& cache = m_LightModeCache;
  const int generation = GetTagNamesGeneration();
  if (cache.generation == generation) {
    if (GetTagValue(cache.lightModeTag) == cache.lightModeValue &&
        GetTagValue(cache.optionsTag) == cache.optionsValue && m_State.lighting == cache.lighting) {
      m_LightModeAndOptions = cache.modeAndOptions;
      return cache.mode;
    }
  } else {
    // Tag IDs hold for one generation. When just a tag value or the lighting flag has changed, the
    // stored IDs are used again.
    cache.lightModeTag = GetTagID("LIGHTMODE");
    cache.optionsTag = GetTagID("REQUIREOPTIONS");
  }
  int mode;
  bool valid = true;
  const int value = GetTagValue(cache.lightModeTag);
  if (value == -1) {
    mode = m_State.lighting ? kLightModeVertex : kLightModeAlways;
  } else {
    const std::string text = GetTagName(value);
    mode = -1;
    for (int i = 0; i < kLightModeCount; ++i)
      if (StrICmp(text, kLightModeNames[i]) == 0) {
        mode = i;
        break;
      }
    if (mode == -1) {
      LogError("Invalid lightMode: " + text);
      mode = kLightModeAlways;
      valid = false;  // asked again, it says so again
    }
  }
  // The mode sits above bit 15 and the option flag in bit 0: FORWARDBASE is mode 4, so with
  // SOFTVEGETATION the result is 4 * 65536 + 1 = 262145.
  m_LightModeAndOptions = mode << 16;
  const int options = GetTagValue(cache.optionsTag);
  if (options != -1 && ToUpper(GetTagName(options)).find("SOFTVEGETATION") != std::string::npos)
    m_LightModeAndOptions |= 1;
  // The IDs above are of this generation unless the names were cleared meanwhile.
  cache.generation = valid && GetTagNamesGeneration() == generation ? generation : -1;
  cache.lightModeValue = value;
  cache.optionsValue = options;
  cache.lighting = m_State.lighting;
  cache.mode = mode;
  cache.modeAndOptions = m_LightModeAndOptions;
  return mode;
}

// Names what the pass needs, whatever the device offers; IsSupported takes away the device's own
// bits to find what is missing.
unsigned Pass::GetRequirements() const {
  if (m_Type == kPassGrab) return kCapsRenderToTexture;
  if (m_Type != kPassNormal) return 0;
  const PassState& s = m_State;
  unsigned bits = 0;
  if (s.programs[1] != nullptr || s.programs[2] != nullptr) bits |= kCapsGpuPrograms;
  if (s.blendOp != kBlendOpAdd || s.blendOpAlpha != kBlendOpAdd) bits |= kCapsBlendMinMax;
  if (s.srcBlend != s.srcBlendAlpha || s.dstBlend != s.dstBlendAlpha || s.blendOp != s.blendOpAlpha)
    bits |= kCapsSeparateAlphaBlend;
  return bits;
}

// The cheap state checks come first and combiner creation last. The combiners are kept, so a yes
// given with a device present also prepares the pass for ApplyPass. Without a device the state
// checks alone decide.
bool Pass::IsSupported(const PropertySheet* sheet) {
  const unsigned missing = GetRequirements() & ~gGraphicsCaps.GetCapabilityBits();
  if (m_Type == kPassGrab) return missing == 0 && DeviceNpotLevel() > 0;
  if (m_Type != kPassNormal) return false;
  // Without fixed function nothing can fill in for an absent stage, so both the vertex and the
  // fragment program are required.
  if (!DeviceHasFixedFunction() &&
      (m_State.programs[1] == nullptr || m_State.programs[2] == nullptr))
    return false;
  const PassState& s = m_State;
  // Programs are judged by whether they compiled, below; the blend operations by the device.
  if (s.hasUnusableProgram) return false;
  // These factors multiply a colour by itself or by its own complement: source colour on the
  // source side, destination colour on the destination side.
  const bool squareBlend = s.srcBlend == kBlendSrcColor || s.srcBlend == kBlendOneMinusSrcColor ||
                           s.dstBlend == kBlendDstColor || s.dstBlend == kBlendOneMinusDstColor;
  if (squareBlend && !DeviceHasBlendSquare()) return false;
  if ((missing & (kCapsBlendMinMax | kCapsSeparateAlphaBlend)) != 0) return false;
  // Existing combiners stand for an earlier success and are not made again, even for a different
  // sheet.
  if (m_Combiners != nullptr) return true;
  if (!IsGfxDevice()) return true;
  gCombinerSheet = sheet;
  m_Combiners =
      GetGfxDevice().CreateTextureCombiners(static_cast<int>(m_Stages.size()), m_Stages.data());
  // Cleared right away, so that a later stage description cannot read a sheet that has since been
  // deleted.
  gCombinerSheet = nullptr;
  return m_Combiners != nullptr;
}

// Returns the channels to bind for a normal pass and null for the other types. A grab pass goes to
// the installed handler, or does nothing when there is none.
const ChannelBindings* Pass::ApplyPass(const PropertySheet* sheet) {
  if (m_Type == kPassNormal) {
    m_State.Apply(sheet);
    GfxDevice& device = GetGfxDevice();
    // Covers a pass whose combiners do not exist yet, for instance because IsSupported ran before
    // there was a device.
    if (m_Combiners == nullptr && !m_Stages.empty()) {
      gCombinerSheet = sheet;
      m_Combiners =
          device.CreateTextureCombiners(static_cast<int>(m_Stages.size()), m_Stages.data());
      gCombinerSheet = nullptr;
    }
    // Has to follow m_State.Apply, which sets the shaders this test depends on.
    if (!device.IsShaderActive()) device.SetTextureCombiners(m_Combiners, sheet);
    return &m_Channels;
  }
  if (m_Type == kPassGrab && gGrabPassHandler != nullptr) gGrabPassHandler(*this);
  return nullptr;
}

// A pass without bindings gets position, normals when lit, colours when colour material is on, and
// whatever each stage's texture generation calls for. A pass with bindings and a vertex program
// just loses the generic texture coordinate entry. With bindings but no vertex program, that entry
// is spread over the stages. The result is then merged into the subshader's channels.
void Pass::ComputeChannels(ChannelBindings& subShaderChannels, const PropertySheet* sheet) {
  const int stageCount = static_cast<int>(m_Stages.size());
  if (m_Channels.targetMask == 0) {
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    if (m_State.lighting) m_Channels.Bind(kShaderChannelNormal, kVertexCompNormal);
    if (m_State.colorMaterial != 0) m_Channels.Bind(kShaderChannelColor, kVertexCompColor);
    for (int i = 0; i < stageCount; ++i) {
      int dimension = -1, texGen = -1;
      GetTexEnvDimension(sheet, PropertyName(m_Stages[i].texture), dimension, texGen);
      BindTexGenChannel(m_Channels, texGen, i);
    }
    if (m_State.programs[2] != nullptr && m_State.programs[1] == nullptr)
      m_State.programs[2]->BindTexGenChannels(m_Channels, sheet);
  } else if (m_State.programs[1] != nullptr) {
    m_Channels.Unbind(kVertexCompTexCoord);
  } else {
    const int generic = m_Channels.sources[kVertexCompTexCoord];
    if (generic != -1) {
      for (int i = 0; i < stageCount; ++i) {
        const TexEnv* env =
            sheet != nullptr ? sheet->GetTexEnv(PropertyName(m_Stages[i].texture)) : nullptr;
        // Stages that generate their coordinates, or whose texture is not in the sheet, are passed
        // over: if stage 1 of three generates its own, the generic source goes to sets 0 and 2.
        if (env != nullptr && env->m_TexGen == kTexGenDisabled)
          m_Channels.Bind(generic, kVertexCompTexCoord0 + i);
      }
      m_Channels.Unbind(kVertexCompTexCoord);
    }
    // Fixed-function vertices need a position even when the shader's own bindings leave it out.
    m_Channels.Bind(kShaderChannelVertex, kVertexCompVertex);
  }
  subShaderChannels.MergeFrom(m_Channels);
}

// The matrix name is written into the environment that was found, not into a copy. It stays there
// after the call, and a later stage that shares the environment but names another matrix replaces
// it.
TexEnv* GetStageTexEnv(const ParserTexEnv& stage, const PropertySheet* sheet) {
  TexEnv* env = FindTexEnv(sheet, PropertyName(stage.texture), kTexDimAny);
  if (stage.matrix != -1) {
    env->m_MatrixName = PropertyName(stage.matrix);
    env->m_IsIdentity = false;
  }
  return env;
}

}  // namespace ShaderLab

namespace ShaderLab {

// Here unit is the device's texture unit and stageIndex the place in stages; the two need not be
// equal.
void ApplyTextureStage(GfxDevice& device, int unit, const ParserTexEnv* stages, int stageIndex,
                       const PropertySheet* sheet, TextureStageResult* result) {
  const ParserTexEnv& stage = stages[stageIndex];
  TexEnv* env = GetStageTexEnv(stage, sheet);
  TexEnvData data;
  env->PrepareTexEnvData(PropertyName(stage.texture), sheet, data);
  // The low four bits hold the dimension and the bits above them the texture generation mode, so
  // 0x12 means dimension 2 and mode 1.
  const TextureDimension dimension = static_cast<TextureDimension>(data.dimAndTexGen & 0xF);
  device.SetTexture(unit, static_cast<int>(data.textureID), dimension);
  // Units above 7 get their texture and bias but no transform.
  if (unit <= 7)
    device.SetTextureTransform(unit, dimension, static_cast<TexGenMode>(data.dimAndTexGen >> 4),
                               (data.flags & 1) != 0, data.matrix.GetPtr());
  device.SetTextureBias(unit, data.mipBias);
  // A null result is allowed when just the binding is wanted. The constant colour is filled in
  // only if the stage has one, so read hasConstantColor first.
  if (result != nullptr) {
    result->hasConstantColor = stage.hasConstantColor;
    if (stage.hasConstantColor)
      ToFloat4(stage.constantColor.Evaluate(sheet), result->constantColor);
    result->colorCombiner = stage.colorCombine;
    result->alphaCombiner = stage.alphaCombine;
  }
}

// Looks at gCombinerSheet, so the sheet's own dimensions are known only while a pass is creating
// its combiners.
bool DescribeTextureStage(const ParserTexEnv* stages, int index, TextureStageDescription* out) {
  const ParserTexEnv& stage = stages[index];
  out->colorCombine = stage.colorCombine;
  out->alphaCombine = stage.alphaCombine;
  int dimension = -1, texGen = -1;
  GetTexEnvDimension(gCombinerSheet, PropertyName(stage.texture), dimension, texGen);
  // A texture the sheet does not name yet binds as the 2D fallback.
  out->dimension = dimension == -1 ? kTexDimAny : dimension;
  return true;
}

}  // namespace ShaderLab
