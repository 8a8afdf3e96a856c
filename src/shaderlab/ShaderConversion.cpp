/*
 * Builds the runtime shader from the top down: the text is parsed, the default property sheet is
 * filled, and then subshaders, passes, programs and sub-programs are created from their records.
 * One error list is passed down through these steps, and normal passes add the properties they
 * refer to to their subshader's used list. Failure travels upward: an unsupported sub-program is
 * left out of its program, a UsePass that adds nothing discards its whole subshader, and a shader
 * that ends with no subshader is deleted.
 */
#include "shaderlab/ShaderConversion.h"

#include <algorithm>

#include "gfx/GfxDevice.h"
#include "gfx/GpuProgram.h"
#include "shaderlab/DeviceQueries.h"
#include "shaderlab/GpuProgramFactory.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/Pass.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderErrors.h"
#include "shaderlab/ShaderLabParser.h"
#include "shaderlab/ShaderLabProgram.h"
#include "shaderlab/SubShader.h"
#include "shaderlab/TexEnv.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

namespace {

// Keeps the list free of duplicates, in order of first use; -1 means the value refers to no
// property. With {4, 7} in the list, adding 7 or -1 changes nothing and adding 9 gives {4, 7, 9}.
void AddUsedProperty(std::vector<int>& list, int id) {
  if (id == -1 || std::find(list.begin(), list.end(), id) != list.end()) return;
  list.push_back(id);
}

// A reference for the whole vector takes precedence: only its id is added and the components are
// not looked at. Without one, each of the four components may name a property of its own.
void AddUsedProperties(std::vector<int>& list, const VectorValue& v) {
  if (v.ref != -1) {
    AddUsedProperty(list, v.ref);
    return;
  }
  for (const FloatValue* f : {&v.x, &v.y, &v.z, &v.w}) AddUsedProperty(list, f->ref);
}

// Copies the parsed state and collects the property references in it, so a new state value that
// can refer to a property must also join one of the two loops here, or its property goes missing
// from the used list.
void ConvertState(const ParserState& in, PassState& out, std::vector<int>& used) {
  out.shininess = in.shininess;
  out.alphaRef = in.alphaRef;
  out.fogStart = in.fogStart;
  out.fogEnd = in.fogEnd;
  out.fogDensity = in.fogDensity;
  for (const FloatValue* f :
       {&in.shininess, &in.alphaRef, &in.fogStart, &in.fogEnd, &in.fogDensity})
    AddUsedProperty(used, f->ref);
  out.color = in.color;
  out.diffuse = in.diffuse;
  out.ambient = in.ambient;
  out.specular = in.specular;
  out.emission = in.emission;
  out.fogColor = in.fogColor;
  for (const VectorValue* v :
       {&in.color, &in.diffuse, &in.ambient, &in.specular, &in.emission, &in.fogColor})
    AddUsedProperties(used, *v);
  out.lighting = in.lighting;
  out.alphaToMask = in.alphaToMask;
  out.separateSpecular = in.separateSpecular;
  out.fogMode = in.fogMode;
  out.colorMaterial = in.colorMaterial;
  out.srcBlend = in.srcBlend;
  out.dstBlend = in.dstBlend;
  out.srcBlendAlpha = in.srcBlendAlpha;
  out.dstBlendAlpha = in.dstBlendAlpha;
  out.blendOp = in.blendOp;
  out.blendOpAlpha = in.blendOpAlpha;
  // The blend factors and operations are stored twice, in the pass state's own fields above and in
  // this descriptor, and the two must agree. The colour mask and alpha test go into the descriptor
  // only.
  GfxBlendState& blend = out.blendDesc;
  blend.srcBlend = in.srcBlend;
  blend.dstBlend = in.dstBlend;
  blend.srcBlendAlpha = in.srcBlendAlpha;
  blend.dstBlendAlpha = in.dstBlendAlpha;
  blend.blendOp = in.blendOp;
  blend.blendOpAlpha = in.blendOpAlpha;
  blend.renderTargetWriteMask = in.colorMask;
  blend.alphaTest = in.alphaTest;
  blend.alphaToMask = in.alphaToMask ? 1 : 0;
  out.depthDesc.depthWrite = in.zWrite ? 1 : 0;
  out.depthDesc.depthFunc = in.zTest;
  out.rasterDesc.cullMode = in.cull;
  // The cast cuts a fraction toward zero, so -1.5 units become -1.
  out.rasterDesc.depthBias = static_cast<int>(in.offsetUnits);
  out.rasterDesc.slopeScaledDepthBias = in.offsetFactor;
  // The descriptors are complete by this point; without a device only the creation of the state
  // objects is skipped.
  if (!IsGfxDevice()) return;
  GfxDevice& device = GetGfxDevice();
  out.blendState = device.CreateBlendState(out.blendDesc);
  out.depthState = device.CreateDepthState(out.depthDesc);
  out.rasterState = device.CreateRasterState(out.rasterDesc);
}

// Returns null when the program text is not supported, which Program::AddSubProgram accepts and
// ignores. Otherwise the caller owns the result.
SubProgram* CreateSubProgram(const ParserSubProgram& in, ShaderErrors& errors) {
  if (!IsGpuProgramTextSupported(in.text)) return nullptr;
  SubProgram* sub = new SubProgram(in.text, errors);
  // Bindings that are already present after construction win; the parsed ones are used only while
  // no target is bound.
  if (sub->GetChannels().targetMask == 0)
    sub->GetChannels() = ChannelBindingsFromParser(in.channels);
  GpuProgramParamTable& table = sub->GetParams(0);
  // Runs once for the loose parameters and once for those of the constant buffer. Both go into the
  // same table, which is sorted again after each batch.
  auto addValues = [&table](const std::vector<ParserVectorParam>& vectors,
                            const std::vector<ParserMatrixParam>& matrices) {
    for (const ParserVectorParam& v : vectors)
      table.AddVectorParam(v.index, v.dimension, v.name.c_str());
    for (const ParserMatrixParam& m : matrices)
      table.AddMatrixParam(m.index, m.name.c_str(), m.rows, 4);
    table.Sort();
  };
  addValues(in.vectorParams, in.matrixParams);
  // Only the first constant buffer is read.
  if (!in.constantBuffers.empty())
    addValues(in.constantBuffers[0].vectorParams, in.constantBuffers[0].matrixParams);
  for (const ParserTextureParam& t : in.textureParams)
    table.AddTextureParam(t.unit, t.name.c_str(), t.dimension);
  // The limit is compared with the number of texture parameters, not with their unit numbers: nine
  // textures on a device with eight units mark the program as not supported. AddSubProgram then
  // refuses the variant, so this must happen before the sub-program is added.
  if (static_cast<int>(table.GetTextureParams().size()) > DeviceMaxTexImageUnits() &&
      sub->GetGpuProgram() != nullptr)
    sub->GetGpuProgram()->SetNotSupported();
  return sub;
}

// The capacity is the number of parsed sub-programs, so AddSubProgram cannot run out of slots
// here, and refused variants merely leave some unused. The caller receives a reference that it
// must release.
Program* CreateProgram(const ParserSubPrograms& subPrograms, ShaderErrors& errors) {
  Program* program = new Program(static_cast<int>(subPrograms.size()));
  for (const auto& sub : subPrograms)
    program->AddSubProgram(CreateSubProgram(*sub, errors), sub->keywords);
  return program;
}

Pass* CreatePass(const ParserPass& in, ShaderErrors& errors, std::vector<int>& used) {
  Pass* pass = new Pass(kPassNormal);
  ConvertState(in.state, pass->GetState(), used);
  // The channels have to be in place before the program loop, because SetProgram is given them;
  // assigning them afterwards would discard any change it made.
  pass->GetChannels() = ChannelBindingsFromParser(in.state.channels);
  pass->GetTags() = in.state.tags;
  pass->SetName(in.state.name);
  for (int slot = 0; slot < 3; ++slot) {
    // A slot with no parsed program is left as the new pass has it.
    if (!in.programs[slot]) continue;
    Program* program = CreateProgram(*in.programs[slot], errors);
    pass->GetState().SetProgram(slot, program, pass->GetChannels());
    // Drops the reference that came from CreateProgram; from here the program lives only through
    // what the pass state holds.
    program->Release();
  }
  std::vector<ParserTexEnv>& stages = pass->GetStages();
  for (const ParserTexEnv& source : in.textureStages) {
    ParserTexEnv stage;
    stage.texture = source.texture;
    stage.matrix = source.matrix;
    AddUsedProperty(used, source.matrix);
    stage.colorCombine = source.colorCombine;
    stage.alphaCombine = source.alphaCombine;
    // The colour is copied only when the record has one, so that a stage without it keeps its
    // default and adds no colour properties to the used list.
    if (source.hasConstantColor) {
      stage.constantColor = source.constantColor;
      stage.hasConstantColor = true;
      AddUsedProperties(used, source.constantColor);
    }
    stages.push_back(stage);
  }
  return pass;
}

Pass* CreateGrabPass(const ParserGrabPass& in) {
  Pass* pass = new Pass(kPassGrab);
  pass->SetName(in.name);
  pass->GetTags() = in.tags;
  // An unnamed grab texture is marked by -1, and no property name is made from the empty text.
  pass->SetGrabTextureName(in.textureName.empty() ? -1 : PropertyName(in.textureName).index);
  return pass;
}

// Adds the passes a UsePass names; false when it added none.
bool ResolveUsePass(const ParserUsePass& use, SubShader& target, std::vector<int>& dependencies,
                    ShaderErrors& errors) {
  const std::string& name = use.name;
  // The split is at the last slash because shader names may contain slashes themselves:
  // "FX/Water/BASE" gives shader "FX/Water" and pass "BASE". "BASE" and "/BASE" have no shader
  // part and are refused.
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + name + "'", -1,
                          false);
    return false;
  }
  const std::string shaderName = name.substr(0, slash);
  const std::string passName = name.substr(slash + 1);
  // Shader text is asset data: an over-long name is refused instead of cut to a different name.
  if (shaderName.size() > kMaxUsePassShaderName) {
    errors.AddShaderError("UsePass: shader name too long in '" + name + "'", -1, false);
    return false;
  }
  int instanceID = 0;
  IntShader* other = FindShaderLabShader(shaderName, instanceID);
  // A shader that cannot be found adds no message here; the caller just drops the subshader.
  if (other == nullptr) return false;
  // The dependency is noted before the passes are looked for, so it stays in the list even when
  // the pass is not found. An instance ID of 0 is not recorded.
  if (instanceID != 0) dependencies.push_back(instanceID);
  if (other->GetSubShaderCount() == 0) return false;
  // Only the first subshader of the other shader is searched. The appended passes are added to the
  // valid count here, and zero of them counts as failure.
  const int added = other->GetSubShader(0).AppendPassesNamed(passName, target);
  target.SetValidPassCount(target.GetValidPassCount() + added);
  return added > 0;
}

// Works through the passes in record order and is all or nothing: the first UsePass that fails
// deletes the subshader along with the passes already added, and null is returned. Dependencies
// noted up to then remain in the list.
SubShader* CreateSubShader(const ParserSubShader& in, std::vector<int>& dependencies,
                           ShaderErrors& errors) {
  SubShader* sub = new SubShader;
  for (const auto& base : in.passes) {
    switch (base->type) {
      case kParserPassNormal:
        sub->AddPass(
            CreatePass(static_cast<const ParserPass&>(*base), errors, sub->GetUsedProperties()));
        break;
      case kParserPassGrab:
        sub->AddPass(CreateGrabPass(static_cast<const ParserGrabPass&>(*base)));
        break;
      case kParserPassUse:
        if (!ResolveUsePass(static_cast<const ParserUsePass&>(*base), *sub, dependencies, errors)) {
          delete sub;
          return nullptr;
        }
        break;
      default:
        break;
    }
  }
  sub->GetTags().insert(in.tags.begin(), in.tags.end());
  sub->SetLOD(in.LOD);
  return sub;
}

}  // namespace

IntShader* CreateIntShader(const ParserShader& parsed, ShaderErrors& errors) {
  IntShader* shader = new IntShader;
  // A shader that names itself as fallback gets none, which keeps the lookup from going round in a
  // circle. The message is a warning, so HasErrors does not count it.
  if (parsed.fallback.empty() || parsed.fallback != parsed.name)
    shader->SetFallbackName(parsed.fallback);
  else
    errors.AddShaderError(
        FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true);
  shader->GetDependencies() = parsed.dependencies;

  PropertySheet* sheet = new PropertySheet;
  for (const ParserProperty& p : parsed.properties) {
    const PropertyName id(p.name);
    switch (p.type) {
      case kPropColor:
        // Colours are stored among the vectors; this mark is what tells them apart.
        sheet->MarkColor(id);
        sheet->SetVector(id, p.values[0], p.values[1], p.values[2], p.values[3]);
        break;
      case kPropVector:
        sheet->SetVector(id, p.values[0], p.values[1], p.values[2], p.values[3]);
        break;
      case kPropFloat:
      // A range is stored as a plain float taken from the first value; the sheet gets no limits.
      case kPropRange:
        sheet->SetFloat(id, p.values[0]);
        break;
      case kPropTexture:
        // The sheet takes ownership of the new environment.
        sheet->AddTexEnv(id, new TexEnv(p.texture));
        break;
      default:
        break;
    }
  }
  shader->SetProperties(sheet);

  for (const auto& parsedSub : parsed.subShaders) {
    SubShader* sub = CreateSubShader(*parsedSub, shader->GetDependencyShaders(), errors);
    // Discarded subshaders leave no gap, so positions in the runtime shader can differ from those
    // in the parse records.
    if (sub != nullptr) shader->GetSubShaders().push_back(sub);
  }
  shader->ResolveFallback();
  shader->ResolveDependencies();
  return shader;
}

// The caller owns the returned shader. outParseResult stays filled when the text parsed but null
// is returned for another reason, so the records can still be read.
IntShader* ParseShader(const char* text, size_t length,
                       std::unique_ptr<ParserShader>& outParseResult, ShaderErrors& errors,
                       int renderer) {
  // Removes messages of an earlier run, which would otherwise make the HasErrors test below fail;
  // messages flagged as program errors stay.
  errors.ClearNonProgramErrors();
  outParseResult = ParseShaderText(text, length, renderer, errors);
  if (!outParseResult) return nullptr;
  // Tested before conversion, so an error reported while converting, such as a malformed UsePass,
  // does not reject the shader by itself. It costs one subshader, and the others can still be
  // used.
  if (errors.HasErrors()) return nullptr;
  IntShader* shader = CreateIntShader(*outParseResult, errors);
  if (shader->GetSubShaderCount() == 0) {
    // With the fallback switched off, having no usable subshader is accepted without a message,
    // but the result is still null.
    if (!outParseResult->fallbackOff)
      errors.AddShaderError("No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
  }
  return shader;
}

}  // namespace ShaderLab
