/*
 * Fits fog into a GLSL shader pair by plain text search and insertion, without parsing the
 * language. PatchShaderFogGLES20 puts the declarations in front of both texts first, so positions
 * found afterwards already include them. SkipToNextStatement then finds the spot behind the
 * statement that writes the position or the colour, where the fog code goes in.
 */
#include "gfx/GLSLFogPatch.h"

#include <cstring>

#include "strings/StringUtilities.h"

namespace {

const char kVertexDeclarations[] =
    "uniform highp vec4 _korva_FogParams;\nvarying lowp float _korva_FogVar;\n";
const char kFragmentDeclarations[] =
    "uniform lowp vec4 _korva_FogColor;\nvarying lowp float _korva_FogVar;\n";

// With density 0.01, a z of 100 gives exp2(-1) = 0.5 and a z of 200 gives exp2(-4) = 0.0625; the
// plain exponential form gives 0.25 there.
const char kSquaredExponentialFog[] =
    "  float _patchFog = _korva_FogParams.x * gl_Position.z;\n"
    "  _patchFog = _patchFog * _patchFog;\n"
    "  _korva_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
const char kExponentialFog[] =
    "  float _patchFog = _korva_FogParams.y * gl_Position.z;\n"
    "  _korva_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
const char kLinearFog[] =
    "  _korva_FogVar = clamp (_korva_FogParams.z * gl_Position.z + _korva_FogParams.w, 0.0, "
    "1.0);\n";

const char kFragColorVariable[] = "_patchFragColor";
const char kFragColorDeclaration[] = "lowp vec4 _patchFragColor;\n";
// A factor of 1 keeps the shader's own colour, 0 gives pure fog colour; alpha is untouched.
const char kFogBlend[] =
    "  _patchFragColor.rgb = mix (_korva_FogColor.rgb, _patchFragColor.rgb, _korva_FogVar); ";

const char* VertexFogCode(int fogMode) {
  switch (fogMode) {
    case 3:
      return kSquaredExponentialFog;
    case 2:
      return kExponentialFog;
    case 1:
      return kLinearFog;
    default:
      return "";
  }
}

bool IsBlankOrControl(char c) { return c == ' ' || (c >= 9 && c <= 13); }

}  // namespace

bool SkipToNextStatement(const std::string& text, size_t& position) {
  position = text.find(';', position);
  if (position == std::string::npos) {
    position = text.size();
    return false;
  }
  ++position;
  while (position < text.size() && (text[position] == '\r' || text[position] == '\n')) ++position;
  return position < text.size();
}

bool PatchShaderFogGLES20(std::string& vertex, std::string& fragment, int fogMode) {
  vertex.insert(0, kVertexDeclarations);
  fragment.insert(0, kFragmentDeclarations);

  size_t vertexPosition = vertex.find("gl_Position");
  if (vertexPosition == std::string::npos) return false;
  if (!SkipToNextStatement(vertex, vertexPosition)) return false;
  vertex.insert(vertexPosition, VertexFogCode(fogMode));

  std::string output = "gl_FragData[0]";
  size_t outputPosition = fragment.find(output);
  if (outputPosition == std::string::npos) {
    output = "gl_FragColor";
    outputPosition = fragment.find(output);
  }
  if (outputPosition == std::string::npos) return false;
  // outputPosition stays valid: it is the first match, so the text before it does not change.
  ReplaceString(fragment, output, kFragColorVariable);

  size_t statementEnd = outputPosition;
  if (!SkipToNextStatement(fragment, statementEnd)) return false;

  // Declare the colour variable where the statement that wrote the output begins.
  size_t statementStart = outputPosition;
  // The declarations put in front contain a ';', so the walk back stops there at the latest.
  while (statementStart > 0 && fragment[statementStart] != ';' && fragment[statementStart] != '{')
    --statementStart;
  if (statementStart < fragment.size()) ++statementStart;
  while (statementStart < fragment.size() && IsBlankOrControl(fragment[statementStart]))
    ++statementStart;
  fragment.insert(statementStart, kFragColorDeclaration);

  // statementEnd was measured before this text went in ahead of it, so it shifts by 27 characters;
  // sizeof also counts the closing zero.
  const size_t declarationLength = sizeof kFragColorDeclaration - 1;
  fragment.insert(statementEnd + declarationLength,
                  std::string(kFogBlend) + output + " = " + kFragColorVariable + ";\n");
  return true;
}

bool IsArrayUniformName(const char* name, int length, int size, bool* isArray) {
  *isArray = length >= 4 && std::strncmp(name + length - 3, "[0]", 3) == 0;
  return size >= 2 ? true : *isArray;
}
