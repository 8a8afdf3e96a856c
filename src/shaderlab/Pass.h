// One render pass of a subshader at run time: its fixed-function state block and GPU programs
// (PassState), vertex channel bindings, texture stages, tags and light mode; for a GrabPass the
// texture it fills. Passes are reference-counted and shared through UsePass and fallbacks.
#pragma once

#include <string>
#include <vector>

#include "gfx/ChannelBindings.h"
#include "gfx/GfxDeviceTypes.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/ShaderLabValues.h"

struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct TextureCombinersHandle;
struct TextureStageResult;
struct TextureStageDescription;
class GfxDevice;

namespace ShaderLab {

class Program;
class PropertySheet;
class TexEnv;

enum LightMode {
  kLightModeAlways = 0,
  kLightModeVertex,
  kLightModeVertexLM,
  kLightModeVertexLMRGBM,
  kLightModeForwardBase,
  kLightModeForwardAdd,
  kLightModePrePassBase,
  kLightModePrePassFinal,
  kLightModeShadowCaster,
  kLightModeShadowCollector,
  kLightModeCount
};
// "ALWAYS" ... "SHADOWCOLLECTOR".
const char* GetLightModeName(int mode);

enum PassType { kPassNormal = 0, kPassUse = 1, kPassGrab = 2 };

struct PassState {
  PassState();
  ~PassState();
  PassState(const PassState&) = delete;
  PassState& operator=(const PassState&) = delete;

  // Makes the device state objects on first use when the pass was built before the device.
  void Apply(const PropertySheet* sheet);
  // Takes a reference to a supported program and merges its channels; an unsupported one marks
  // the state unusable.
  void SetProgram(int slot, Program* program, ChannelBindings& passChannels);
  bool UsesShadows() const;

  // The descriptors the state objects are made from.
  GfxBlendState blendDesc;
  GfxDepthState depthDesc;
  GfxRasterState rasterDesc;
  const DeviceBlendState* blendState = nullptr;
  const DeviceDepthState* depthState = nullptr;
  const DeviceRasterState* rasterState = nullptr;
  FloatValue alphaRef, shininess;
  bool lighting = false;
  bool alphaToMask = false;
  VectorValue color, diffuse, ambient, specular, emission;
  bool separateSpecular = false;
  FloatValue fogStart, fogEnd, fogDensity;
  VectorValue fogColor;
  int fogMode = 0;
  int colorMaterial = 0;
  Program* programs[3] = {nullptr, nullptr, nullptr};
  bool hasUnusableProgram = false;
  // The blend factors and equations behind blendState, for the support check.
  int srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0, blendOp = 0,
      blendOpAlpha = 0;

 private:
  // What an Apply's calls are made from besides the pass's own values and state objects (fixed
  // once the pass is built, its conversion being their only writer, and the state objects once
  // made): the device, the sheet the shaders are given, the keywords that pick the programs'
  // variants and the fog mode the pass draws with.
  struct SetupInputs {
    const GfxDevice* device = nullptr;
    const PropertySheet* sheet = nullptr;
    uint64_t keywords = 0;
    int fogMode = 0;
    bool operator==(const SetupInputs& o) const {
      return device == o.device && sheet == o.sheet && keywords == o.keywords &&
             fogMode == o.fogMode;
    }
  };
  // Whether an Apply with this fog mode makes its calls from nothing but SetupInputs: none of
  // the values it evaluates is read from a property (which can change with no trace here) or is
  // not a number (the device's comparisons would not leave such a call out).
  bool IsReusable(int resolvedFogMode);
  int m_Reusable = -1;  // bit 0: the values but fog's are constants, bit 1: fog's; -1 unknown
  // The last full Apply's inputs and what the device held after it (valid only when the pass was
  // reusable and the device could tell). Apply is left out when both are the same again: each
  // of its calls would set what the device already holds.
  SetupInputs m_LastInputs;
  PassSetupRecord m_LastRecord;
  bool m_LastValid = false;
};

class Pass {
 public:
  explicit Pass(int type);
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  void Retain() { ++m_RefCount; }
  void Release();
  int GetRefCount() const { return m_RefCount; }

  int GetLightMode();
  int GetLightModeAndOptions() const { return m_LightModeAndOptions; }
  // Whether the last GetLightMode found a valid light mode, which asking again while the pass's
  // tags and the tag names stay as they are returns without a word.
  bool HasValidLightMode() const { return m_LightModeCache.generation != -1; }
  bool IsSupported(const PropertySheet* sheet);
  // The channel bindings the draw needs, or null (grab pass).
  const ChannelBindings* ApplyPass(const PropertySheet* sheet);
  void ComputeChannels(ChannelBindings& subShaderChannels, const PropertySheet* sheet);

  PassState& GetState() { return m_State; }
  const PassState& GetState() const { return m_State; }
  ChannelBindings& GetChannels() { return m_Channels; }
  const std::string& GetName() const { return m_Name; }
  void SetName(const std::string& name) { m_Name = name; }
  int GetType() const { return m_Type; }
  std::vector<ParserTexEnv>& GetStages() { return m_Stages; }
  const std::vector<ParserTexEnv>& GetStages() const { return m_Stages; }
  TagMap& GetTags() { return m_Tags; }
  const TagMap& GetTags() const { return m_Tags; }
  // -1 when the pass has no such tag.
  int GetTagValue(int tag) const;
  // The device capabilities the pass needs (DeviceCapabilityBits): its programs, its blend
  // operations, or the render texture a grab fills.
  unsigned GetRequirements() const;
  int GetGrabTextureName() const { return m_GrabTextureName; }
  void SetGrabTextureName(int name) { m_GrabTextureName = name; }
  TextureCombinersHandle* GetCombiners() const { return m_Combiners; }

 private:
  ~Pass();

  int m_RefCount = 1;
  PassState m_State;
  ChannelBindings m_Channels;
  std::string m_Name;
  int m_Type;
  std::vector<ParserTexEnv> m_Stages;
  TextureCombinersHandle* m_Combiners = nullptr;
  int m_LightModeAndOptions = 0;
  // The last valid light mode and what it was worked out from (the tag-name generation, the
  // IDs of the two tags looked at, their values on this pass and the lighting switch), so that
  // asking again costs two look-ups in the pass's own tags while nothing of it changed.
  struct LightModeCache {
    int generation = -1;
    int lightModeTag = -1, optionsTag = -1;
    int lightModeValue = -1, optionsValue = -1;
    bool lighting = false;
    int mode = 0, modeAndOptions = 0;
  } m_LightModeCache;
  TagMap m_Tags;
  int m_GrabTextureName = -1;
};

// The stage's texture environment for drawing with sheet; writes the stage's matrix property
// into it when the stage names one.
TexEnv* GetStageTexEnv(const ParserTexEnv& stage, const PropertySheet* sheet);

// Binds one texture stage of a pass to a texture unit of the device (texture, transform, bias)
// and reports its evaluated constant colour and combiner words; installed into the device.
void ApplyTextureStage(GfxDevice& device, int unit, const ParserTexEnv* stages, int stageIndex,
                       const PropertySheet* sheet, TextureStageResult* result);

// What a pass's stage at index asks of the texture unit (combiner words, texture dimension from
// the sheet of the pass being checked); installed into the OpenGL ES 1.1 device's refusal checks.
bool DescribeTextureStage(const ParserTexEnv* stages, int index, TextureStageDescription* out);

// Whether a pass set up again with nothing changed skips its device calls (on by default); off,
// every pass is set up in full, the behaviour the skip must match.
void SetPassSetupReuse(bool on);
// The scene's fog mode, which passes with fog mode -1 use (render settings set it).
void SetSceneFogMode(int mode);
int GetSceneFogMode();

// Fills a grab pass's texture when a camera renders; installed by the render loop. Without one,
// a grab pass draws nothing special.
using GrabPassHandler = void (*)(Pass& pass);
void SetGrabPassHandler(GrabPassHandler handler);

}  // namespace ShaderLab
