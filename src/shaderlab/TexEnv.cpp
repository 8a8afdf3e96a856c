/*
 * Holds the texture, transform and lookup logic behind texture properties. SetTexture records the
 * bound texture and joins its list of users, through which the texture later pushes UV scale and
 * mip bias changes. The transform setters store seven numbers and rebuild the matrix from them,
 * and GetMatrix adds the UV scale on top. At draw time FindTexEnv picks the environment and a
 * prepare method reads out its state, filling in a default texture ID if it has none. The fallback
 * environments at the end serve stages for which nothing bound qualifies.
 */
#include "shaderlab/TexEnv.h"

#include <cmath>

#include "core/Logging.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/DeviceQueries.h"
#include "shaderlab/ParserRecords.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/TexEnvTexture.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

const char* GetTextureDimensionName(int dimension) {
  static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
  return dimension >= 0 && dimension < kTexDimCount ? kNames[dimension] : "";
}

TexEnv::TexEnv()
    : m_TexDim(kTexDimNone),
      m_DeclaredDim(kTexDimAny),
      m_BoundTextureID(0),
      m_TextureID(0),
      m_TextureListNode(this),
      m_Sheet(nullptr),
      m_ScaleOffsetTarget(nullptr),
      m_UVScale{1.0f, 1.0f},
      m_MipBias(0.0f),
      m_TexGen(kTexGenDisabled) {
  ResetTransform();
}

// The copy gets its own list node and no sheet or scale-offset target, so changing it neither
// notifies the original's owner nor writes into its vector.
TexEnv::TexEnv(const TexEnv& other)
    : m_TexDim(other.m_TexDim),
      m_DeclaredDim(other.m_DeclaredDim),
      m_BoundTextureID(other.m_BoundTextureID),
      m_TextureID(other.m_TextureID),
      m_TextureListNode(this),
      m_Sheet(nullptr),
      m_ScaleOffsetTarget(nullptr),
      m_UVScale{other.m_UVScale[0], other.m_UVScale[1]},
      m_MipBias(other.m_MipBias),
      m_Matrix(other.m_Matrix),
      m_MatrixName(other.m_MatrixName),
      m_IsIdentity(other.m_IsIdentity),
      m_TexGen(other.m_TexGen),
      m_DefaultTextureName(other.m_DefaultTextureName) {
  for (int i = 0; i < 7; ++i) m_Transform[i] = other.m_Transform[i];
  // Joins the users of the same texture right after the original, so the texture's later pushes
  // reach the copy too.
  if (other.m_TextureListNode.IsInList())
    m_TextureListNode.InsertBefore(*other.m_TextureListNode.GetNext());
}

TexEnv::TexEnv(const ParserTextureProperty& property)
    : m_TexDim(property.dimension),
      m_DeclaredDim(property.dimension),
      m_BoundTextureID(0),
      m_TextureID(0),
      m_TextureListNode(this),
      m_Sheet(nullptr),
      m_ScaleOffsetTarget(nullptr),
      m_UVScale{1.0f, 1.0f},
      m_MipBias(0.0f),
      m_TexGen(property.texGen) {
  m_DefaultTextureName.Init(property.defaultTexture.c_str());
  if (!property.matrixName.empty()) m_MatrixName.Init(property.matrixName.c_str());
  m_Matrix.SetIdentity();
  const float identity[7] = {1, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) m_Transform[i] = identity[i];
  // With a matrix property the value is known only at lookup, so the identity cannot be promised.
  m_IsIdentity = property.matrixName.empty();
}

// Leaving the list keeps the texture from pushing changes into a destroyed environment.
TexEnv::~TexEnv() { m_TextureListNode.RemoveFromList(); }

// A built-in environment's name: an index in the built-in table. The unset name (-1) carries
// the table's bits too, but names no environment.
static bool IsBuiltinTexEnv(PropertyName name) {
  return name.index != -1 && IsBuiltinTexEnvName(name.index) &&
         GetBuiltinIndex(name.index) < kBuiltinTexEnvCount;
}

// A default name leads to a built-in environment or to one in the global sheet. Built-in names
// that are not texture environments give null.
static TexEnv* LookupDefaultEnv(PropertyName defaultName) {
  if (defaultName.index == -1) return nullptr;
  if (IsBuiltinTexEnv(defaultName)) return &BuiltinTexEnvValue(GetBuiltinIndex(defaultName.index));
  if (IsBuiltinName(defaultName.index)) return nullptr;
  return g_GlobalProperties != nullptr ? g_GlobalProperties->GetTexEnv(defaultName) : nullptr;
}

void TexEnv::SetTexture(unsigned textureID, int dimension, TexEnvTexture* texture,
                        Vector4f* scaleOffsetTarget) {
  // Stays 0 when only a default texture is used, which is how Qualifies tells a real binding from
  // a borrowed ID.
  m_BoundTextureID = textureID;
  m_ScaleOffsetTarget = scaleOffsetTarget;
  if (textureID != 0) {
    m_TextureID = textureID;
  } else {
    TexEnv* fallback = LookupDefaultEnv(m_DefaultTextureName);
    // Takes the default's ID as it is now; a later change to the default is not followed. An
    // environment that is its own default gets 0, which the prepare methods replace.
    m_TextureID = (fallback != nullptr && fallback != this) ? fallback->m_TextureID : 0;
  }
  m_TexDim = dimension;
  // Cleared first, so that unbinding leaves nothing of the previous texture's scale or bias.
  m_UVScale[0] = m_UVScale[1] = 1.0f;
  m_MipBias = 0.0f;
  if (texture != nullptr) {
    m_UVScale[0] = texture->GetTexEnvUVScaleX();
    m_UVScale[1] = texture->GetTexEnvUVScaleY();
    m_MipBias = texture->GetTexEnvMipBias();
    m_TextureListNode.InsertBefore(*texture->GetTexEnvUsers().end());
    // A mismatch is only logged; the binding above stands.
    CheckTextureDimension(texture->GetTexEnvDimension(), m_DeclaredDim);
  } else {
    m_TextureListNode.RemoveFromList();
  }
}

// A null texture unbinds and returns early, leaving texelSizeOut and the built-in vector as they
// were. Otherwise x and y receive the texel size, z and w the device width and height.
void TexEnv::SetTexture(TexEnvTexture* texture, Vector4f* texelSizeOut, int builtinVectorIndex) {
  if (texture == nullptr) {
    SetTexture(0, 0, nullptr, nullptr);
    return;
  }
  SetTexture(texture->GetTexEnvTextureID(), texture->GetTexEnvDimension(), texture, nullptr);
  Vector4f texel(texture->GetTexEnvTexelSizeX(), texture->GetTexEnvTexelSizeY(),
                 static_cast<float>(texture->GetTexEnvDeviceWidth()),
                 static_cast<float>(texture->GetTexEnvDeviceHeight()));
  if (texelSizeOut != nullptr) *texelSizeOut = texel;
  if (builtinVectorIndex != -1) BuiltinVectorValue(builtinVectorIndex) = texel;
}

// Replaces the ID in use but not the bound ID or the dimension. Leaving the user list stops
// further pushes from the texture bound before, which would overwrite the scale given here.
void TexEnv::SetTextureInfo(unsigned textureID, float uvScaleX, float uvScaleY) {
  m_TextureID = textureID;
  m_TextureListNode.RemoveFromList();
  m_UVScale[0] = uvScaleX;
  m_UVScale[1] = uvScaleY;
  m_ScaleOffsetTarget = nullptr;
  m_MipBias = 0.0f;
}

void TexEnv::ResetTransform() {
  m_MatrixName = PropertyName();
  m_Matrix.SetIdentity();
  m_IsIdentity = true;
  const float identity[7] = {1, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) m_Transform[i] = identity[i];
}

// Builds u' = m[0]*u + m[4]*v + m[12] and v' = m[1]*u + m[5]*v + m[13]: scale and rotation about
// the pivot, then the offset. The translation terms make the pivot land on pivot plus offset. With
// scale 2, pivot 0.5, no offset and no rotation, m[12] is 0.5 - 1 = -0.5, so u = 0.5 stays 0.5 and
// u = 1 becomes 1.5.
void TexEnv::ComputeTransformMatrix() {
  const float sx = m_Transform[0], sy = m_Transform[1], ox = m_Transform[2], oy = m_Transform[3];
  const float px = m_Transform[4], py = m_Transform[5], r = m_Transform[6];
  float s = 0.0f, c = 1.0f;
  if (r != 0.0f) {
    const float a = r / 360.0f * 2.0f * 3.1415927f;
    s = std::sin(a);
    c = std::cos(a);
  }
  m_Matrix.SetZero();
  m_Matrix[0] = c * sx;
  m_Matrix[1] = -s * sx;
  m_Matrix[4] = s * sy;
  m_Matrix[5] = c * sy;
  m_Matrix[10] = 1.0f;
  m_Matrix[15] = 1.0f;
  m_Matrix[12] = px + ox - px * c * sx - py * s * sy;
  m_Matrix[13] = py + oy + px * s * sx - py * c * sy;
}

// Values within 1e-6 of neutral are snapped to it, so rounding noise does not cost the identity
// flag. The flag is only ever cleared here, since another part of the transform may still be set:
// scale 2 followed by scale 1 leaves it false until ResetTransform.
void TexEnv::SetTransformPair(int at, float x, float y, float neutral) {
  if (std::fabs(x - neutral) < 1e-6f && std::fabs(y - neutral) < 1e-6f) {
    m_Transform[at] = m_Transform[at + 1] = neutral;
  } else {
    m_Transform[at] = x;
    m_Transform[at + 1] = y;
    m_IsIdentity = false;
  }
  ComputeTransformMatrix();
}

void TexEnv::SetScale(float x, float y) { SetTransformPair(0, x, y, 1.0f); }

void TexEnv::SetOffset(float x, float y) { SetTransformPair(2, x, y, 0.0f); }

// The identity flag needs no change: with scale 1 and no rotation the pivot terms cancel, px - px
// * 1 = 0.
void TexEnv::SetRotationPivot(float x, float y) {
  m_Transform[4] = x;
  m_Transform[5] = y;
  ComputeTransformMatrix();
}

void TexEnv::SetRotation(float degrees) {
  m_Transform[6] = degrees;
  if (std::fabs(degrees) >= 1e-6f) m_IsIdentity = false;
  ComputeTransformMatrix();
}

// Clears the identity flag even for a neutral value, unlike the pair setters. An index outside 0
// to 6 is ignored.
void TexEnv::SetTransformComponent(int index, float value) {
  if (index < 0 || index >= 7) return;
  m_IsIdentity = false;
  m_Transform[index] = value;
  ComputeTransformMatrix();
}

// Drops the matrix property, which GetMatrix would otherwise prefer. The seven transform numbers
// stay as they were, so the next scale, offset or rotation call rebuilds the matrix from them and
// replaces this one.
void TexEnv::SetMatrix(const Matrix4x4f& matrix) {
  m_MatrixName = PropertyName();
  m_Matrix = matrix;
  m_IsIdentity = false;
}

void TexEnv::SetUVScale(float x, float y) {
  m_UVScale[0] = x;
  m_UVScale[1] = y;
  // Keeps the sheet's vector in step: the texture's scale multiplies the property's, so 0.5 and 2
  // store 1, while the offset is written unchanged.
  if (m_ScaleOffsetTarget != nullptr)
    *m_ScaleOffsetTarget =
        Vector4f(x * m_Transform[0], y * m_Transform[1], m_Transform[2], m_Transform[3]);
  NotifyChanged();
}

void TexEnv::SetMipBias(float bias) {
  m_MipBias = bias;
  NotifyChanged();
}

void TexEnv::NotifyChanged() {
  // Environments outside a sheet, or in a sheet without an owner, have nobody to tell.
  if (m_Sheet != nullptr && m_Sheet->GetOwner() != nullptr)
    NotifySheetOwnerChanged(m_Sheet->GetOwner());
}

void TexEnv::GetMatrix(const PropertySheet* sheet, Matrix4x4f& outMatrix, bool& outIdentity) const {
  if (m_MatrixName.index != -1)
    outMatrix = GetMatrixProperty(sheet, m_MatrixName.index);
  else
    outMatrix = m_Matrix;
  // A matrix property is never reported as identity, whatever value it yields.
  outIdentity = m_IsIdentity && m_MatrixName.index == -1;
  if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f) {
    // Scales the finished u and v, translation included: these are the four factors of each output
    // coordinate, so a scale of 0.5 halves the whole result.
    for (int i : {0, 4, 8, 12}) outMatrix[i] *= m_UVScale[0];
    for (int i : {1, 5, 9, 13}) outMatrix[i] *= m_UVScale[1];
    outIdentity = false;
  }
}

void TexEnv::PrepareTexEnvData(PropertyName name, const PropertySheet* sheet, TexEnvData& data) {
  data = TexEnvData{};
  // The default ID is stored in the environment, so the lookup is not repeated once it gave a
  // nonzero ID. A dimension of none or any becomes 2D here, giving the record a concrete one.
  if (m_TextureID == 0) {
    m_TextureID = GetDefaultTextureID(m_DeclaredDim);
    if (m_TexDim == kTexDimNone || m_TexDim == kTexDimAny) m_TexDim = kTexDim2D;
  }
  data.textureID = m_TextureID;
  data.nameID = name;
  // Dimension 2 with texgen 3 packs to 0x32.
  data.dimAndTexGen = static_cast<uint8_t>((m_TexDim & 0xF) | ((m_TexGen & 0xF) << 4));
  data.mipBias = m_MipBias;
  bool identity = false;
  GetMatrix(sheet, data.matrix, identity);
  data.flags = identity ? 1 : 0;
}

const Matrix4x4f& TexEnv::PrepareForDraw(const PropertySheet* sheet, Matrix4x4f& scratch,
                                         unsigned& textureID, uint8_t& dimAndTexGen, float& mipBias,
                                         bool& identity) {
  if (m_TextureID == 0) {
    m_TextureID = GetDefaultTextureID(m_DeclaredDim);
    if (m_TexDim == kTexDimNone || m_TexDim == kTexDimAny) m_TexDim = kTexDim2D;
  }
  textureID = m_TextureID;
  dimAndTexGen = static_cast<uint8_t>((m_TexDim & 0xF) | ((m_TexGen & 0xF) << 4));
  mipBias = m_MipBias;
  // The case in which GetMatrix would copy m_Matrix unchanged. The reference returned points into
  // this environment, so a later transform call changes what it shows; otherwise it points at the
  // caller's scratch.
  if (m_MatrixName.index == -1 && m_UVScale[0] == 1.0f && m_UVScale[1] == 1.0f) {
    identity = m_IsIdentity;
    return m_Matrix;
  }
  GetMatrix(sheet, scratch, identity);
  return scratch;
}

void CheckTextureDimension(int textureDimension, int declaredDimension) {
  if (declaredDimension == kTexDimAny || textureDimension == declaredDimension) return;
  LogError(FormatString("Error assigning %s texture to %s texture property: Dimensions must match",
                        GetTextureDimensionName(textureDimension),
                        GetTextureDimensionName(declaredDimension)));
}

bool IsTexEnvDimensionSupported(int dimension) {
  if (dimension == kTexDim3D) return DeviceHas3DTextures();
  if (dimension == kTexDimCUBE) return DeviceHasCubemaps();
  return true;
}

// Tests the bound ID, not the one in use, so an environment living on its default texture is
// passed over and the search goes on.
static bool Qualifies(const TexEnv* env, int dimension) {
  return env != nullptr && env->m_BoundTextureID != 0 &&
         (env->m_TexDim == dimension || dimension == kTexDimAny);
}

// Tries the built-in environment, the sheet's, the default named by the sheet's, then the global
// sheet's; the first with a bound texture of the wanted dimension wins.
TexEnv* FindTexEnv(const PropertySheet* sheet, PropertyName name, int dimension) {
  if (IsBuiltinTexEnv(name)) {
    TexEnv* env = &BuiltinTexEnvValue(GetBuiltinIndex(name.index));
    if (Qualifies(env, dimension)) return env;
  }
  if (sheet != nullptr) {
    TexEnv* env = sheet->GetTexEnv(name);
    if (Qualifies(env, dimension)) return env;
    if (env != nullptr) {
      TexEnv* fallback = LookupDefaultEnv(env->m_DefaultTextureName);
      if (Qualifies(fallback, dimension)) return fallback;
    }
  }
  if (g_GlobalProperties != nullptr) {
    TexEnv* env = g_GlobalProperties->GetTexEnv(name);
    if (Qualifies(env, dimension)) return env;
  }
  // An out-of-range dimension is mapped to "any" because GetFallbackTexEnv indexes its table
  // without a check.
  return &GetFallbackTexEnv(dimension >= 0 && dimension < kTexDimCount ? dimension : kTexDimAny);
}

// Unlike FindTexEnv this accepts an environment with no texture bound. The global sheet is asked
// only when the sheet has no entry at all.
void GetTexEnvDimension(const PropertySheet* sheet, PropertyName name, int& outDimension,
                        int& outTexGen) {
  const TexEnv* env = nullptr;
  if (IsBuiltinTexEnv(name)) {
    env = &BuiltinTexEnvValue(GetBuiltinIndex(name.index));
  } else if (!IsBuiltinName(name.index) && name.index != -1) {
    if (sheet != nullptr) env = sheet->GetTexEnv(name);
    if (env == nullptr && g_GlobalProperties != nullptr) env = g_GlobalProperties->GetTexEnv(name);
  }
  if (env == nullptr) {
    outDimension = -1;
    outTexGen = -1;
    return;
  }
  outDimension = env->m_TexDim;
  outTexGen = env->m_TexGen;
}

void BindTexGenChannel(ChannelBindings& channels, int texGen, int unit) {
  switch (texGen) {
    case kTexGenSphereMap:
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
      channels.Bind(kShaderChannelNormal, kVertexCompNormal);
      break;
    case kTexGenObject:
      break;
    default:
      channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0 + unit);
      break;
  }
}

namespace {
TexEnv* gFallbackTexEnvs[kTexDimCount] = {};
DefaultTextureIDFunction gDefaultTextureID = nullptr;
}  // namespace

void CreateFallbackTexEnvs() {
  for (int i = 0; i < kTexDimCount; ++i) {
    // Existing entries are kept, so a repeated call neither leaks them nor invalidates references
    // already handed out.
    if (gFallbackTexEnvs[i] != nullptr) continue;
    gFallbackTexEnvs[i] = new TexEnv;
    gFallbackTexEnvs[i]->m_TexDim = i;
    gFallbackTexEnvs[i]->m_DeclaredDim = i;
  }
}

void DestroyFallbackTexEnvs() {
  for (int i = kTexDimCount - 1; i >= 0; --i) {
    delete gFallbackTexEnvs[i];
    // Nulling the entry lets GetFallbackTexEnv build the table anew; references obtained before
    // are dead.
    gFallbackTexEnvs[i] = nullptr;
  }
}

TexEnv& GetFallbackTexEnv(int dimension) {
  if (gFallbackTexEnvs[dimension] == nullptr) CreateFallbackTexEnvs();
  return *gFallbackTexEnvs[dimension];
}

void SetDefaultTextureIDFunction(DefaultTextureIDFunction function) {
  gDefaultTextureID = function;
}
unsigned GetDefaultTextureID(int dimension) {
  // Without a registered function the answer is 0, so the environment's ID stays 0 and the next
  // prepare asks again.
  return gDefaultTextureID != nullptr ? gDefaultTextureID(dimension) : 0;
}

}  // namespace ShaderLab
