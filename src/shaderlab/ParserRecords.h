// The plain records the shader-text parser fills (one ParserShader tree per parse), the
// render-state block nested blocks inherit (ParserState), and the texture-stage record that
// passes keep at run time (ParserTexEnv).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shaderlab/ShaderLabValues.h"

namespace ShaderLab {

using TagMap = std::map<int, int>;

struct ParserTextureProperty {
  std::string matrixName;
  std::string defaultTexture;
  int dimension = 5;
  int texGen = 0;
};

enum ParserPropertyType {
  kPropColor = 0,
  kPropVector = 1,
  kPropFloat = 2,
  kPropRange = 3,
  kPropTexture = 4
};

struct ParserProperty {
  std::string name;
  std::string description;
  int type = kPropColor;
  float values[4] = {0, 0, 0, 0};
  ParserTextureProperty texture;
};

// Scalars take their defaults from the initialisers below, colours and fog references from the
// constructor.
struct ParserState {
  ParserState();  // the defaults, with the four global fog property references

  std::string name;
  int zTest = 4;
  int alphaTest = 0;
  FloatValue alphaRef;
  FloatValue shininess;
  int cull = 2;
  bool zWrite = true;
  bool lighting = false;
  bool alphaToMask = false;
  // The alpha pair starts out equal to the colour pair; in a pass where they differ,
  // Pass::GetRequirements asks for separate alpha blending.
  int srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
  int blendOp = 0, blendOpAlpha = 0;
  int colorMask = 15;
  VectorValue color, diffuse, ambient, specular, emission;
  bool separateSpecular = false;
  FloatValue fogStart, fogEnd, fogDensity;
  VectorValue fogColor;
  // PassState::Apply reads a fog mode of -1 as the scene's fog mode.
  int fogMode = -1;
  float offsetFactor = 0.0f, offsetUnits = 0.0f;
  int colorMaterial = 0;
  ParserChannels channels;
  // Both sides are IDs: Pass turns a tag's value back into text with GetTagName.
  TagMap tags;
  int LOD = 0;
};

// Texture and matrix are property indexes, so the sheet given at draw time decides what the stage
// binds.
struct ParserTexEnv {
  int texture = -1;
  // With -1 the texture environment keeps its own matrix; another index makes GetStageTexEnv
  // replace the matrix name and clear the identity flag.
  int matrix = -1;
  uint32_t colorCombine = 0x01010000;
  uint32_t alphaCombine = 0x01050004;
  VectorValue constantColor;
  // ApplyTextureStage evaluates and hands over the constant colour only when this is set, so a
  // stage without one is not mistaken for one with a zero colour.
  bool hasConstantColor = false;

  ParserTexEnv() { constantColor.Set(0, 0, 0, 0); }
};

struct ParserVectorParam {
  std::string name;
  int index;
  int dimension;
};
struct ParserMatrixParam {
  std::string name;
  int index;
  int rows;
};
struct ParserTextureParam {
  std::string name;
  int unit;
  int dimension;
};
struct ParserConstantBuffer {
  std::string name;
  std::vector<ParserMatrixParam> matrixParams;
  std::vector<ParserVectorParam> vectorParams;
  int size = 0;
};
struct ParserBufferBinding {
  std::string name;
  int bindIndex;
};

struct ParserSubProgram {
  // Reserving just saves reallocations: the lists start empty and may grow past these sizes.
  ParserSubProgram() {
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
  }
  std::string text;
  ParserChannels channels;
  uint64_t keywords = 0;
  std::vector<ParserVectorParam> vectorParams;
  std::vector<ParserMatrixParam> matrixParams;
  std::vector<ParserTextureParam> textureParams;
  std::vector<ParserConstantBuffer> constantBuffers;
  std::vector<ParserBufferBinding> bufferBindings;
};

using ParserSubPrograms = std::vector<std::unique_ptr<ParserSubProgram>>;

enum ParserPassType { kParserPassNormal = 0, kParserPassUse = 1, kParserPassGrab = 2 };

struct ParserBasePass {
  explicit ParserBasePass(int t) : type(t) {}
  // Passes are held through std::unique_ptr<ParserBasePass>, so the destructor must be virtual for
  // a derived record's strings and lists to be freed.
  virtual ~ParserBasePass() = default;
  // Set by each derived constructor to its own ParserPassType, which lets a reader of the list
  // choose the right cast.
  int type;
};

struct ParserPass : ParserBasePass {
  ParserPass() : ParserBasePass(kParserPassNormal) {}
  ParserState state;
  std::vector<ParserTexEnv> textureStages;
  // A slot is null until a list is made for it, so test the pointer before looking for entries.
  std::unique_ptr<ParserSubPrograms> programs[3];
};

struct ParserUsePass : ParserBasePass {
  ParserUsePass() : ParserBasePass(kParserPassUse) {}
  std::string name;
};

struct ParserGrabPass : ParserBasePass {
  ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
  std::string name;
  std::string textureName;
  TagMap tags;
};

struct ParserSubShader {
  std::vector<std::unique_ptr<ParserBasePass>> passes;
  TagMap tags;
  int LOD = 0;
};

// Owns the whole tree through unique pointers: it can be moved but not copied, and destroying it
// frees the subshaders, passes and programs below.
struct ParserShader {
  std::vector<ParserProperty> properties;
  std::vector<std::unique_ptr<ParserSubShader>> subShaders;
  std::string name;
  std::string fallback;
  // A list rather than a map, so order and repeated names survive.
  std::vector<std::pair<std::string, std::string>> dependencies;
  bool fallbackOff = false;
};

}  // namespace ShaderLab
