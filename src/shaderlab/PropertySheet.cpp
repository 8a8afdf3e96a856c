/*
 * Stores shader property values by name and keeps a texture property's environment in step with
 * two companion vectors, one for scale and offset and one for texel size. Texture setters find or
 * create the entry, update its TexEnv, then write the companions from the environment's resulting
 * state, so that order matters. The entries hold pointers to the companion values, which live in
 * the sheet's own vector map or in the built-in table. A layout stamp is renewed when entries are
 * added or an environment is replaced, which tells holders of cached look-ups to search again.
 */
#include "shaderlab/PropertySheet.h"

#include <atomic>
#include <cstring>
#include <string>

#include "core/Logging.h"
#include "shaderlab/BuiltinParams.h"
#include "shaderlab/TexEnv.h"
#include "shaderlab/TexEnvTexture.h"
#include "strings/StringUtilities.h"

namespace ShaderLab {

PropertySheet* g_GlobalProperties = nullptr;

namespace {
SheetOwnerChangedFunction gOwnerChanged = nullptr;
}

void SetSheetOwnerChangedFunction(SheetOwnerChangedFunction function) { gOwnerChanged = function; }
// Does nothing until a function is installed, and skips a null owner, so the installed function
// never has to handle null.
void NotifySheetOwnerChanged(void* owner) {
  if (gOwnerChanged != nullptr && owner != nullptr) gOwnerChanged(owner);
}

// One counter serves all sheets, so a stamp identifies a layout across sheets as well as within
// one. Relaxed order is enough because the numbers need only be distinct; they publish no other
// data.
uint64_t PropertySheet::NextLayoutStamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// The environments are cloned, since each sheet deletes its own. The vectors are copied before the
// body runs, so CompleteCompanions finds the copied companions and points the new entries into
// this sheet's map, not the source's. The last-entry cache is not copied, as it would point into
// the other sheet.
PropertySheet::PropertySheet(const PropertySheet& other)
    : ThreadSharedObject(),
      m_Layout(NextLayoutStamp()),
      m_Floats(other.m_Floats),
      m_Vectors(other.m_Vectors),
      m_Matrices(other.m_Matrices),
      m_ColorNames(other.m_ColorNames) {
  for (const auto& [name, source] : other.m_TexEnvs) {
    TexEnvProperty entry;
    entry.texEnv = new TexEnv(*source.texEnv);
    entry.texEnv->m_Sheet = this;
    CompleteCompanions(name, entry, &source);
    m_TexEnvs.emplace(name, entry);
  }
}

PropertySheet::~PropertySheet() {
  for (auto& [name, entry] : m_TexEnvs) {
    // The environment may still be linked in its texture's list of users, so it is taken out
    // before its memory goes.
    entry.texEnv->Unlink();
    delete entry.texEnv;
  }
}

void PropertySheet::SetVectorComponent(PropertyName name, int component, float value) {
  if (component < 0 || component > 3) return;
  auto [it, inserted] = m_Vectors.try_emplace(name);
  it->second[component] = value;
  // Overwriting an existing vector keeps the stamp, because the entry stays where it is and only
  // its contents change.
  if (inserted) m_Layout = NextLayoutStamp();
}

// The result points at the sheet's own value, not at a copy; null means the sheet has no such
// float.
const float* PropertySheet::FindFloat(PropertyName name) const {
  auto it = m_Floats.find(name);
  return it != m_Floats.end() ? &it->second : nullptr;
}
const Vector4f* PropertySheet::FindVector(PropertyName name) const {
  auto it = m_Vectors.find(name);
  return it != m_Vectors.end() ? &it->second : nullptr;
}
const Matrix4x4f* PropertySheet::FindMatrix(PropertyName name) const {
  auto it = m_Matrices.find(name);
  return it != m_Matrices.end() ? &it->second : nullptr;
}

// Companions kept in the vector map count too: once "_MainTex" has been set as a texture,
// "_MainTex_ST" is found as well, unless that name is a built-in vector.
bool PropertySheet::HasProperty(PropertyName name) const {
  return m_Floats.count(name) || m_Vectors.count(name) || m_Matrices.count(name) ||
         m_TexEnvs.count(name);
}

TexEnv* PropertySheet::GetTexEnv(PropertyName name) const {
  auto it = m_TexEnvs.find(name);
  return it != m_TexEnvs.end() ? it->second.texEnv : nullptr;
}

const TexEnvProperty* PropertySheet::FindTexEnvProperty(PropertyName name) const {
  auto it = m_TexEnvs.find(name);
  return it != m_TexEnvs.end() ? &it->second : nullptr;
}

// Fills in whichever companion pointers are still null, so calling it again on a complete entry
// changes nothing. For "_MainTex" the names are "_MainTex_ST" and "_MainTex_TexelSize". With a
// source, that entry's companion values are then copied over.
void PropertySheet::CompleteCompanions(PropertyName name, TexEnvProperty& entry,
                                       const TexEnvProperty* source) {
  auto companion = [&](Vector4f*& slot, const char* suffix, const Vector4f& defaultValue) {
    if (slot != nullptr) return;
    const std::string text = std::string(name.GetName()) + suffix;
    int builtin = LookupBuiltinVector(text.c_str());
    // A built-in companion lives outside the sheet, so the entry points at the built-in value and
    // no vector is added here.
    if (builtin >= 0) {
      slot = &BuiltinVectorValue(builtin);
      return;
    }
    PropertyName companionName(text);
    // An existing vector keeps its value, since emplace does not overwrite; the default applies
    // just to a new one. The entry keeps this address, so it relies on map values not moving.
    auto inserted = m_Vectors.emplace(companionName, defaultValue);
    Note(inserted);
    slot = &inserted.first->second;
  };
  companion(entry.scaleOffset, "_ST", Vector4f(1, 1, 0, 0));
  companion(entry.texelSize, "_TexelSize", Vector4f(1, 1, 1, 1));
  if (source != nullptr) {
    if (source->scaleOffset != nullptr) *entry.scaleOffset = *source->scaleOffset;
    if (source->texelSize != nullptr) *entry.texelSize = *source->texelSize;
  }
}

TexEnvProperty& PropertySheet::GetOrCreateTexEnvProperty(PropertyName name) {
  // The lights set the global sheet's light texture before each of their passes: the entry found
  // last is kept while the sheet gains none.
  if (m_LastTexEnv != nullptr && m_LastTexEnvName == name && m_LastTexEnvLayout == m_Layout)
    return *m_LastTexEnv;
  auto it = m_TexEnvs.find(name);
  if (it == m_TexEnvs.end()) {
    TexEnvProperty entry;
    entry.texEnv = new TexEnv;
    entry.texEnv->m_Sheet = this;
    CompleteCompanions(name, entry, nullptr);
    m_Layout = NextLayoutStamp();
    it = m_TexEnvs.emplace(name, entry).first;
  }
  // Recorded after any insertion, so the remembered stamp is the new one and the next call for
  // this name hits the cache.
  m_LastTexEnv = &it->second;
  m_LastTexEnvName = name;
  m_LastTexEnvLayout = m_Layout;
  return it->second;
}

// Takes ownership of texEnv, which must not be null. If the name exists, its old environment is
// deleted while the entry and its companion pointers stay.
void PropertySheet::AddTexEnv(PropertyName name, TexEnv* texEnv) {
  auto it = m_TexEnvs.find(name);
  if (it != m_TexEnvs.end()) {
    it->second.texEnv->Unlink();
    delete it->second.texEnv;
    it->second.texEnv = texEnv;
    texEnv->m_Sheet = this;
    // The entry has not moved, but pointers to the old environment are now dead, so the stamp must
    // change here too.
    m_Layout = NextLayoutStamp();
    return;
  }
  TexEnvProperty entry;
  entry.texEnv = texEnv;
  texEnv->m_Sheet = this;
  CompleteCompanions(name, entry, nullptr);
  m_TexEnvs.emplace(name, entry);
  m_Layout = NextLayoutStamp();
}

// Puts the companions back to the defaults a new property gets. The entry itself stays, so
// pointers to it remain good.
void PropertySheet::ClearTexture(TexEnvProperty& entry) {
  entry.texEnv->SetTexture(0, 0, nullptr, nullptr);
  if (entry.scaleOffset != nullptr) *entry.scaleOffset = Vector4f(1, 1, 0, 0);
  if (entry.texelSize != nullptr) *entry.texelSize = Vector4f(1, 1, 1, 1);
}

void PropertySheet::SetTextureCommon(PropertyName name, TexEnvProperty& entry,
                                     TexEnvTexture* texture) {
  // Must come first: SetTexture is handed the scale-offset address, and FinishSetTexture writes
  // through both companion pointers without checking them.
  CompleteCompanions(name, entry, nullptr);
  entry.texEnv->SetTexture(texture->GetTexEnvTextureID(), texture->GetTexEnvDimension(), texture,
                           entry.scaleOffset);
}

// Reads the environment's final state, so it runs after the texture and any transform settings are
// in place. Scale is multiplied by the texture's UV scale and offset is not: scale 2 with UV scale
// 0.5 and offset 0.25 gives 1 and 0.25.
void PropertySheet::FinishSetTexture(PropertyName name, TexEnvProperty& entry,
                                     TexEnvTexture* texture) {
  const TexEnv& env = *entry.texEnv;
  *entry.scaleOffset =
      Vector4f(env.m_UVScale[0] * env.m_Transform[0], env.m_UVScale[1] * env.m_Transform[1],
               env.m_Transform[2], env.m_Transform[3]);
  *entry.texelSize = Vector4f(texture->GetTexEnvTexelSizeX(), texture->GetTexEnvTexelSizeY(),
                              static_cast<float>(texture->GetTexEnvDeviceWidth()),
                              static_cast<float>(texture->GetTexEnvDeviceHeight()));
  const int dimension = texture->GetTexEnvDimension();
  // A mismatch is only reported; the texture stays assigned.
  if (env.m_DeclaredDim == kTexDimAny || env.m_DeclaredDim == dimension) return;
  LogError(
      FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                   GetTextureDimensionName(dimension), GetTextureDimensionName(env.m_DeclaredDim),
                   name.GetName()));
}

namespace {

// Compares bits, not numbers: 0.0 and -0.0 differ, while a NaN equals an identical NaN. A match
// therefore means that writing the value would change nothing.
bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

}  // namespace

bool PropertySheet::HoldsTextureAlready(const TexEnvProperty& entry, TexEnvTexture& texture) const {
  const TexEnv& env = *entry.texEnv;
  // Last among the texture's users: linking it at their end again moves nothing.
  if (entry.scaleOffset == nullptr || entry.texelSize == nullptr ||
      env.m_TextureListNode.GetNext() != &*texture.GetTexEnvUsers().end())
    return false;
  TexEnvTextureValues values;
  texture.GetTexEnvValues(values);
  const unsigned id = values.textureID;
  const int dimension = values.dimension;
  // A dimension that conflicts with the declared one counts as not held, so SetTexture takes the
  // full path and FinishSetTexture reports the error again.
  if (id == 0 || env.m_BoundTextureID != id || env.m_TextureID != id || env.m_TexDim != dimension ||
      env.m_ScaleOffsetTarget != entry.scaleOffset ||
      (env.m_DeclaredDim != kTexDimAny && env.m_DeclaredDim != dimension))
    return false;
  const float uv[2] = {values.uvScaleX, values.uvScaleY};
  const float bias = values.mipBias;
  if (!SameBits(uv, env.m_UVScale, sizeof uv) || !SameBits(&bias, &env.m_MipBias, sizeof bias))
    return false;
  // Must stay the same calculation as in FinishSetTexture. If the two drift apart, needed updates
  // are skipped or the shortcut stops matching.
  const Vector4f scaleOffset(uv[0] * env.m_Transform[0], uv[1] * env.m_Transform[1],
                             env.m_Transform[2], env.m_Transform[3]);
  const Vector4f texelSize(values.texelSizeX, values.texelSizeY,
                           static_cast<float>(values.deviceWidth),
                           static_cast<float>(values.deviceHeight));
  return SameBits(&scaleOffset, entry.scaleOffset, sizeof scaleOffset) &&
         SameBits(&texelSize, entry.texelSize, sizeof texelSize);
}

TexEnv* PropertySheet::SetTexture(PropertyName name, TexEnvTexture* texture) {
  TexEnvProperty& entry = GetOrCreateTexEnvProperty(name);
  if (texture == nullptr) {
    ClearTexture(entry);
    return entry.texEnv;
  }
  // The lights set their texture again before each of their passes: an environment already
  // bound to it, with every value setting it would write, is left as it is.
  if (HoldsTextureAlready(entry, *texture)) return entry.texEnv;
  SetTextureCommon(name, entry, texture);
  FinishSetTexture(name, entry, texture);
  return entry.texEnv;
}

// Unlike SetTexture, this always does the full assignment, because the transform may differ even
// when the texture does not. With a null texture the settings are ignored.
void PropertySheet::SetTextureWithSettings(PropertyName name, TexEnvTexture* texture, float scaleX,
                                           float scaleY, float offsetX, float offsetY, float pivotX,
                                           float pivotY, float degrees) {
  TexEnvProperty& entry = GetOrCreateTexEnvProperty(name);
  if (texture == nullptr) {
    ClearTexture(entry);
    return;
  }
  SetTextureCommon(name, entry, texture);
  // Set between the two shared steps so that FinishSetTexture builds the scale-offset companion
  // from the new values.
  entry.texEnv->SetOffset(offsetX, offsetY);
  entry.texEnv->SetScale(scaleX, scaleY);
  entry.texEnv->SetRotationPivot(pivotX, pivotY);
  entry.texEnv->SetRotation(degrees);
  FinishSetTexture(name, entry, texture);
}

// The environment gets the plain scale and the companion the scale times the UV scale: x = 3 with
// UV scale 0.5 stores 1.5. Keeping the plain value lets FinishSetTexture recompute the product for
// another texture.
void PropertySheet::SetTextureScale(PropertyName name, float x, float y) {
  TexEnvProperty& entry = GetOrCreateTexEnvProperty(name);
  entry.texEnv->SetScale(x, y);
  if (entry.scaleOffset != nullptr) {
    entry.scaleOffset->x = x * entry.texEnv->m_UVScale[0];
    entry.scaleOffset->y = y * entry.texEnv->m_UVScale[1];
  }
}

void PropertySheet::SetTextureOffset(PropertyName name, float x, float y) {
  TexEnvProperty& entry = GetOrCreateTexEnvProperty(name);
  entry.texEnv->SetOffset(x, y);
  if (entry.scaleOffset != nullptr) {
    entry.scaleOffset->z = x;
    entry.scaleOffset->w = y;
  }
}

void PropertySheet::SetTextureScaleOffsetComponent(PropertyName name, int component, float value) {
  // Checked before the look-up, so a bad component does not create a property.
  if (component < 0 || component > 3) return;
  TexEnvProperty& entry = GetOrCreateTexEnvProperty(name);
  entry.texEnv->SetTransformComponent(component, value);
  if (entry.scaleOffset != nullptr) {
    // Components 0 and 1 are scale and take the UV scale; 2 and 3 are offset and do not. With a V
    // scale of 0.5, the value 4 is stored as 2 for component 1 but as 4 for component 3.
    float v = value;
    if (component == 0) v *= entry.texEnv->m_UVScale[0];
    if (component == 1) v *= entry.texEnv->m_UVScale[1];
    (*entry.scaleOffset)[component] = v;
  }
}

// The companions are left alone, as their four values hold scale and offset and have no place for
// an angle.
void PropertySheet::SetTextureRotation(PropertyName name, float degrees) {
  GetOrCreateTexEnvProperty(name).texEnv->SetRotation(degrees);
}

}  // namespace ShaderLab
