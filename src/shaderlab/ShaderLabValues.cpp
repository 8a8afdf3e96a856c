/*
 * Resolves the float, vector and matrix properties that settings refer to, and turns parsed vertex
 * channel bindings into the record the device uses. The getters share one search order and return
 * copies, so no caller holds a pointer into a sheet. A binding starts as a source name, becomes a
 * channel number, and passes through Bind, which writes the source array and both masks together.
 * ChannelBindingsFromParser then copies the collected state.
 */
#include "shaderlab/ShaderLabValues.h"

#include "shaderlab/BuiltinParams.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/ShaderErrors.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

float GetFloatProperty(const PropertySheet* sheet, int name) {
  if (name == -1) return 0.0f;
  // A built-in float has no storage of its own: it is the x of the built-in vector with that
  // index.
  if (IsBuiltinName(name)) return BuiltinVectorValue(GetBuiltinIndex(name)).x;
  PropertyName key(name);
  if (sheet != nullptr)
    if (const float* v = sheet->FindFloat(key)) return *v;
  if (g_GlobalProperties != nullptr)
    if (const float* v = g_GlobalProperties->FindFloat(key)) return *v;
  return 0.0f;
}

Vector4f GetVectorProperty(const PropertySheet* sheet, int name) {
  if (name == -1) return Vector4f();
  if (IsBuiltinName(name)) return BuiltinVectorValue(GetBuiltinIndex(name));
  PropertyName key(name);
  if (sheet != nullptr)
    if (const Vector4f* v = sheet->FindVector(key)) return *v;
  if (g_GlobalProperties != nullptr)
    if (const Vector4f* v = g_GlobalProperties->FindVector(key)) return *v;
  return Vector4f();
}

Matrix4x4f GetMatrixProperty(const PropertySheet* sheet, int name) {
  if (name == -1) return Matrix4x4f();
  if (IsBuiltinName(name)) return BuiltinMatrixValue(GetBuiltinIndex(name));
  PropertyName key(name);
  if (sheet != nullptr)
    if (const Matrix4x4f* m = sheet->FindMatrix(key)) return *m;
  if (g_GlobalProperties != nullptr)
    if (const Matrix4x4f* m = g_GlobalProperties->FindMatrix(key)) return *m;
  return Matrix4x4f();
}

int GetSourceChannel(const std::string& name) {
  static const char* const kNames[] = {"VERTEX",   "NORMAL",    "COLOR",
                                       "TEXCOORD", "TEXCOORD1", "TANGENT"};
  // The match is on the whole upper-cased text and the position in kNames is the result:
  // "texcoord1" gives 4, "TEXCOORD0" gives -1. Reordering the table would renumber the channels.
  std::string upper = ToUpper(name);
  for (int i = 0; i < 6; ++i)
    if (upper == kNames[i]) return i;
  return -1;
}

bool IsValidChannelBinding(int source, int target, ShaderErrors& errors) {
  bool valid = false;
  // Generic attributes accept every source; the fixed targets below accept only their own kind of
  // data.
  if (target >= kVertexCompAttrib0 && target <= kVertexCompAttrib15)
    valid = true;
  else if ((source == kShaderChannelVertex && target == kVertexCompVertex) ||
           (source == kShaderChannelNormal && target == kVertexCompNormal) ||
           (source == kShaderChannelColor && target == kVertexCompColor))
    valid = true;
  else if ((source == kShaderChannelTexCoord0 || source == kShaderChannelTexCoord1 ||
            source == kShaderChannelTangent) &&
           target >= kVertexCompTexCoord && target <= kVertexCompTexCoord7)
    valid = true;
  if (!valid)
    errors.AddShaderError(FormatString("Invalid channel binding (%d to %d)", source, target), 0,
                          false);
  return valid;
}

// The range test keeps the shift defined, since shifting by a negative count or by 32 and more is
// not; 5 gives 0x20.
static inline uint32_t MaskBit(int n) { return (n >= 0 && n < 32) ? (1u << n) : 0u; }

void ParserChannels::Bind(int source, int target, bool validate, ShaderErrors* errors) {
  // Comes first because target indexes sources below.
  if (target < 0 || target >= kVertexCompCount) return;
  if (validate && errors != nullptr && !IsValidChannelBinding(source, target, *errors)) return;
  // An unknown source name passes the check for an ATTR input; it is skipped so that no
  // channel -1 is ever read.
  if (source < 0) return;
  sources[target] = source;
  targetMask |= MaskBit(target);
  sourceMask |= MaskBit(source);
}

// Targets bound in other replace the ones here, while its unbound targets (-1) leave them alone.
// The pairs are not validated again.
void ParserChannels::MergeFrom(const ParserChannels& other) {
  for (int t = 0; t < kVertexCompCount; ++t)
    if (other.sources[t] != -1) Bind(other.sources[t], t, false, nullptr);
}

ChannelBindings ChannelBindingsFromParser(const ParserChannels& channels) {
  ChannelBindings bindings;
  for (int t = 0; t < kVertexCompCount; ++t)
    bindings.sources[t] = static_cast<int8_t>(channels.sources[t]);
  bindings.targetMask = channels.targetMask;
  bindings.sourceMask = channels.sourceMask;
  // Called last, once the sources and both masks hold their final values.
  bindings.RecomputeStandardMapping();
  return bindings;
}

}  // namespace ShaderLab
