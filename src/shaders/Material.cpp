/*
 * Keeps each material's property values in two forms: saved values looked up by name, and a
 * property sheet that passes are applied with. BuildProperties takes a fresh sheet from the shader
 * and lays the saved values over it; most accessors reach it through EnsureProperties, which
 * builds it on demand. Setters write the saved entry if there is one and then the sheet, so a
 * rebuilt sheet starts from the same values. Saved colours stay as given, while the sheet holds
 * them converted when the colour space is linear. Setters and the sheet's owner callback raise
 * m_PropertiesChanged, and setting a pass lowers it through ClearStateCache.
 */
#include "shaders/Material.h"

#include <cmath>

#include "core/Logging.h"
#include "gfx/GraphicsCaps.h"
#include "image/ImagePixels.h"
#include "math/ColorSpace.h"
#include "shaderlab/IntShader.h"
#include "shaderlab/PropertySheet.h"
#include "shaderlab/TagNames.h"
#include "shaderlab/TexEnv.h"
#include "shaders/ProceduralMaterial.h"
#include "strings/StringUtilities.h"

IMPLEMENT_OBJECT_CLASS(Korva::Material, false)

using ShaderLab::PropertyName;
using ShaderLab::PropertySheet;

namespace Korva {

namespace {

// Not an owning pointer: the destructor clears it when that very material dies, so
// GetDefaultMaterial makes a new one instead of returning a dead object.
Material* gDefaultMaterial = nullptr;

bool IsLinear() { return GetActiveColorSpace() == kLinearColorSpace; }

Vector4f ToVector(const ColorRGBAf& c) { return Vector4f(c.r, c.g, c.b, c.a); }

ShaderLab::TexEnvTexture* AsTexEnvTexture(Texture* texture) { return texture; }

// The cast back from void* holds only because both SetOwner calls below pass a Material pointer.
// Anything else given as a sheet's owner would break here.
void OnSheetOwnerChanged(void* owner) { static_cast<Material*>(owner)->SetPropertiesChanged(); }

// Saved values onto the sheet, driven by what the sheet (the shader) declares.
void ApplySavedProperties(const KorvaPropertySheet& saved, PropertySheet& sheet) {
  // Only names the sheet already holds are set, so the loop adds no entries to the container it
  // walks. A saved value the shader does not declare is skipped here but stays in the saved
  // values, ready for a shader that does declare it.
  for (const auto& [name, value] : sheet.GetFloats()) {
    auto it = saved.m_Floats.find(FastPropertyName(name));
    if (it != saved.m_Floats.end()) sheet.SetFloat(name, it->second);
  }
  for (auto& [name, value] : sheet.GetVectors()) {
    auto it = saved.m_Colors.find(FastPropertyName(name));
    if (it == saved.m_Colors.end()) continue;
    ColorRGBAf c = it->second;
    // The saved colour is left unconverted and only the copy is changed, so rebuilding the sheet
    // many times converts it once each time from the same start. Alpha is not converted.
    if (sheet.IsColor(name) && IsLinear()) {
      c.r = GammaToLinearSpace(c.r);
      c.g = GammaToLinearSpace(c.g);
      c.b = GammaToLinearSpace(c.b);
    }
    value = ToVector(c);
  }
  for (const auto& [name, entry] : sheet.GetTexEnvsMap()) {
    auto it = saved.m_TexEnvs.find(FastPropertyName(name));
    if (it == saved.m_TexEnvs.end()) continue;
    const KorvaTexEnv& t = it->second;
    sheet.SetTextureWithSettings(name, AsTexEnvTexture(t.m_Texture.Dereference()), t.m_Scale.x,
                                 t.m_Scale.y, t.m_Offset.x, t.m_Offset.y, t.m_RotationPivot.x,
                                 t.m_RotationPivot.y, t.m_Rotation);
  }
}

// Fills gaps only: emplace and the count check leave an entry that is already saved untouched, so
// values set earlier win over the shader's defaults.
void AddDefaultProperties(KorvaPropertySheet& saved, const PropertySheet& defaults) {
  for (const auto& [name, value] : defaults.GetFloats())
    saved.m_Floats.emplace(FastPropertyName(name), value);
  for (const auto& [name, value] : defaults.GetVectors()) {
    // Some of the sheet's vectors belong to a texture entry, as its scale and offset or its texel
    // size. They are recognised by address, not by name, and left out so that they are not saved
    // as colours as well.
    bool companion = false;
    for (const auto& [texName, entry] : defaults.GetTexEnvsMap())
      if (entry.scaleOffset == &value || entry.texelSize == &value) companion = true;
    if (!companion)
      saved.m_Colors.emplace(FastPropertyName(name),
                             ColorRGBAf(value.x, value.y, value.z, value.w));
  }
  for (const auto& [name, entry] : defaults.GetTexEnvsMap()) {
    if (saved.m_TexEnvs.count(FastPropertyName(name))) continue;
    KorvaTexEnv t;
    // The texture matrix holds the scale on its diagonal and the offset in elements 12 and 13. A
    // scale of (2, 3) with offset (0.5, 0) is read back from m[0] = 2, m[5] = 3, m[12] = 0.5 and
    // m[13] = 0. The new entry's texture reference stays empty.
    const Matrix4x4f& m = entry.texEnv->m_Matrix;
    t.m_Scale = Vector2f(m[0], m[5]);
    t.m_Offset = Vector2f(m[12], m[13]);
    saved.m_TexEnvs.emplace(FastPropertyName(name), t);
  }
}

// Inserting a range into a map skips keys that are already there, so the destination's own values
// are kept.
void CopyMissingProperties(KorvaPropertySheet& destination, const KorvaPropertySheet& source) {
  destination.m_Floats.insert(source.m_Floats.begin(), source.m_Floats.end());
  destination.m_Colors.insert(source.m_Colors.begin(), source.m_Colors.end());
  destination.m_TexEnvs.insert(source.m_TexEnvs.begin(), source.m_TexEnvs.end());
}

}  // namespace

// The callback is one function shared by all sheets, and every construction registers the same one
// again. It tells materials apart by the owner pointer it is given.
Material::Material(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_ShaderUserNode(this) {
  ShaderLab::SetSheetOwnerChangedFunction(OnSheetOwnerChanged);
}

Material::~Material() {
  if (m_Properties != nullptr) m_Properties->Release();
  m_Properties = nullptr;
  UnlinkFromShader();
  if (gDefaultMaterial == this) gDefaultMaterial = nullptr;
}

// Drops the sheet, since the saved values may just have been replaced; the next EnsureProperties
// builds it anew. The link to the shader's user list goes too and comes back in BuildProperties.
void Material::AwakeFromLoad(int mode) {
  NamedObject::AwakeFromLoad(mode);
  if (m_Properties != nullptr) m_Properties->Release();
  m_Properties = nullptr;
  m_PropertiesChanged = true;
  UnlinkFromShader();
}

namespace {

// NaN as 0, infinities as the largest finite value of their sign; true when value changed.
bool MakeFinite(float& value) {
  if (std::isfinite(value)) return false;
  value = std::isnan(value) ? 0.0f : std::copysign(3.40282347e38f, value);
  return true;
}

}  // namespace

void Material::MakeSavedValuesFinite() {
  auto report = [this](const FastPropertyName& name) {
    LogError("Material '" + std::string(GetName()) + "' has a stored value of '" +
                 name.name.GetName() + "' that is not a finite number; it is made finite",
             GetInstanceID());
  };
  for (auto& [name, value] : m_SavedProperties.m_Floats)
    if (MakeFinite(value)) report(name);
  for (auto& [name, color] : m_SavedProperties.m_Colors) {
    bool changed = false;
    // The |= evaluates MakeFinite for all four components even after one has changed, so each is
    // repaired while the colour is reported once.
    for (int i = 0; i < 4; ++i) changed |= MakeFinite(color.GetPtr()[i]);
    if (changed) report(name);
  }
}

// The saved values are emptied before the defaults are added, because AddDefaultProperties would
// otherwise keep the old ones. The sheet from MakeProperties is a temporary one that must be
// released here.
void Material::Reset() {
  NamedObject::Reset();
  AwakeFromLoad(kAwakeCreatedAtRuntime);
  m_SavedProperties = KorvaPropertySheet();
  if (Shader* shader = GetShader()) {
    PropertySheet* defaults = shader->MakeProperties();
    AddDefaultProperties(m_SavedProperties, *defaults);
    defaults->Release();
  }
  BuildProperties();
}

Shader* Material::GetShader() const {
  Shader* shader = m_Shader.Dereference();
  return shader != nullptr ? shader : Shader::GetDefault();
}

void Material::BuildProperties() {
  if (m_Properties != nullptr) m_Properties->Release();
  m_Properties = nullptr;
  Shader* own = m_Shader.Dereference();
  Shader* shader = own != nullptr ? own : Shader::GetDefault();
  ShaderLab::IntShader* parsed = shader->GetShaderLabShader();
  // The top bit of m_RenderQueue marks a queue set on the material itself, which the shader must
  // not replace. A raw 2000 becomes 3000 under a shader whose queue is 3000, while 0x80000BB8
  // stays as it is and GetActualRenderQueue masks it to 3000.
  if ((m_RenderQueue & 0x80000000u) == 0 && parsed != nullptr)
    m_RenderQueue = static_cast<unsigned>(parsed->GetQueue());
  m_Properties = shader->MakeProperties();
  m_Properties->SetOwner(this);
  ApplySavedProperties(m_SavedProperties, *m_Properties);
  // Only a shader the material really refers to gets it as a user. While the default shader stands
  // in, the node stays out of any list.
  if (own != nullptr)
    own->AddMaterialUser(m_ShaderUserNode);
  else
    UnlinkFromShader();
}

// The reference holds until the sheet is next released, for instance by BuildProperties or
// AwakeFromLoad, so it should not be kept across those calls.
PropertySheet& Material::EnsureProperties() {
  if (m_Properties == nullptr) BuildProperties();
  return *m_Properties;
}

PropertySheet* Material::GetProperties() { return &EnsureProperties(); }

void Material::ClearStateCache() { m_PropertiesChanged = false; }

bool Material::HasProperty(PropertyName name) { return EnsureProperties().HasProperty(name); }

float Material::GetFloat(PropertyName name) {
  const float* v = EnsureProperties().FindFloat(name);
  return v != nullptr ? *v : 0.0f;
}

// Undoes the conversion SetColor makes, so callers get back the colour they passed, up to
// rounding. An undeclared name gives transparent black.
ColorRGBAf Material::GetColor(PropertyName name) {
  PropertySheet& sheet = EnsureProperties();
  const Vector4f* v = sheet.FindVector(name);
  if (v == nullptr) return ColorRGBAf(0, 0, 0, 0);
  ColorRGBAf c(v->x, v->y, v->z, v->w);
  if (sheet.IsColor(name) && IsLinear()) {
    c.r = LinearToGammaSpace(c.r);
    c.g = LinearToGammaSpace(c.g);
    c.b = LinearToGammaSpace(c.b);
  }
  return c;
}

// Reads the saved entry and not the sheet, so it can stay const and never triggers a build.
Texture* Material::GetTexture(PropertyName name) const {
  auto it = m_SavedProperties.m_TexEnvs.find(FastPropertyName(name));
  return it != m_SavedProperties.m_TexEnvs.end() ? it->second.m_Texture.Dereference() : nullptr;
}

std::string Material::GetTag(const std::string& tag, bool firstSubShaderOnly,
                             const std::string& defaultValue) const {
  // Uses the reference directly instead of GetShader: with no shader of its own the material
  // answers with defaultValue, not with the default shader's tag.
  Shader* shader = m_Shader.Dereference();
  if (shader == nullptr || shader->GetShaderLabShader() == nullptr) return defaultValue;
  const int value =
      shader->GetShaderLabShader()->GetTag(ShaderLab::GetTagID(tag), firstSubShaderOnly);
  return value != -1 ? ShaderLab::GetTagName(value) : defaultValue;
}

const std::string* Material::GetShaderDependency(const std::string& name) const {
  Shader* shader = m_Shader.Dereference();
  if (shader == nullptr || shader->GetShaderLabShader() == nullptr) return nullptr;
  return shader->GetShaderLabShader()->GetDependency(name);
}

int Material::GetPassCount() const { return GetShader()->GetPassCount(0); }

int Material::GetActualRenderQueue() {
  // Building the sheet is what copies the shader's queue into m_RenderQueue, so it has to happen
  // before the queue is read.
  EnsureProperties();
  return static_cast<int>(m_RenderQueue & 0x7FFFFFFFu);
}

// An estimate from fixed sizes per entry: a built sheet with two floats and one vector adds 8 * 2
// + 20 = 36 bytes to the two object sizes. The contents of the saved maps are not counted.
int Material::GetRuntimeMemorySize() const {
  int size = static_cast<int>(sizeof(Material));
  if (m_Properties != nullptr) {
    size += static_cast<int>(sizeof(PropertySheet));
    size += 8 * static_cast<int>(m_Properties->GetFloats().size());
    size += 20 * static_cast<int>(m_Properties->GetVectors().size());
    size += 68 * static_cast<int>(m_Properties->GetMatrices().size());
    size += 16 * static_cast<int>(m_Properties->GetTexEnvsMap().size());
    size += 8 * static_cast<int>(m_Properties->GetColorNames().size());
  }
  return size;
}

// The pattern of the setters: the saved entry is changed first, so a sheet built by
// EnsureProperties already carries the value. A name without a saved entry is set on the sheet
// alone and is lost when the sheet is rebuilt.
void Material::SetFloat(PropertyName name, float value) {
  auto it = m_SavedProperties.m_Floats.find(FastPropertyName(name));
  if (it != m_SavedProperties.m_Floats.end()) it->second = value;
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetFloat(name, value);
}

void Material::SetColor(PropertyName name, const ColorRGBAf& color) {
  auto it = m_SavedProperties.m_Colors.find(FastPropertyName(name));
  // Saved before conversion, because ApplySavedProperties converts on every build; saving the
  // linear colour would convert it twice.
  if (it != m_SavedProperties.m_Colors.end()) it->second = color;
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  ColorRGBAf c = color;
  if (sheet.IsColor(name) && IsLinear()) {
    c.r = GammaToLinearSpace(c.r);
    c.g = GammaToLinearSpace(c.g);
    c.b = GammaToLinearSpace(c.b);
  }
  sheet.SetVector(name, ToVector(c));
}

void Material::SetColorComponent(PropertyName name, int component, float value) {
  // The index goes straight into GetPtr(), so this check keeps the write inside the colour's four
  // floats.
  if (component < 0 || component > 3) return;
  auto it = m_SavedProperties.m_Colors.find(FastPropertyName(name));
  if (it != m_SavedProperties.m_Colors.end()) it->second.GetPtr()[component] = value;
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetVectorComponent(name, component,
                           sheet.IsColor(name) && IsLinear() ? GammaToLinearSpace(value) : value);
}

// KorvaPropertySheet has no place for matrices, so the value lives on the sheet alone and must be
// set again after a rebuild.
void Material::SetMatrix(PropertyName name, const Matrix4x4f& matrix) {
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetMatrix(name, matrix);
}

void Material::SetTexture(PropertyName name, Texture* texture) {
  auto it = m_SavedProperties.m_TexEnvs.find(FastPropertyName(name));
  if (it != m_SavedProperties.m_TexEnvs.end()) it->second.m_Texture = PPtr<Texture>(texture);
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetTexture(name, AsTexEnvTexture(texture));
}

void Material::SetTextureScale(PropertyName name, const Vector2f& scale) {
  auto it = m_SavedProperties.m_TexEnvs.find(FastPropertyName(name));
  if (it != m_SavedProperties.m_TexEnvs.end()) it->second.m_Scale = scale;
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetTextureScale(name, scale.x, scale.y);
}

void Material::SetTextureOffset(PropertyName name, const Vector2f& offset) {
  auto it = m_SavedProperties.m_TexEnvs.find(FastPropertyName(name));
  if (it != m_SavedProperties.m_TexEnvs.end()) it->second.m_Offset = offset;
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetTextureOffset(name, offset.x, offset.y);
}

void Material::SetTextureScaleOffsetComponent(PropertyName name, int component, float value) {
  if (component < 0 || component > 3) return;
  auto it = m_SavedProperties.m_TexEnvs.find(FastPropertyName(name));
  if (it != m_SavedProperties.m_TexEnvs.end()) {
    // Components 0 and 1 are the scale's x and y, 2 and 3 the offset's: component 2 with 0.5 sets
    // m_Offset.x to 0.5.
    if (component < 2)
      (component == 0 ? it->second.m_Scale.x : it->second.m_Scale.y) = value;
    else
      (component == 2 ? it->second.m_Offset.x : it->second.m_Offset.y) = value;
  }
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetTextureScaleOffsetComponent(name, component, value);
}

// The saved rotation survives a rebuild of the sheet, but KorvaTexEnv does not transfer it, so it
// is gone after saving and loading.
void Material::SetTextureRotation(PropertyName name, float degrees) {
  auto it = m_SavedProperties.m_TexEnvs.find(FastPropertyName(name));
  if (it != m_SavedProperties.m_TexEnvs.end()) it->second.m_Rotation = degrees;
  PropertySheet& sheet = EnsureProperties();
  m_PropertiesChanged = true;
  sheet.SetTextureRotation(name, degrees);
}

void Material::SetShader(Shader* shader) {
  // The node has to leave the old shader's list before m_Shader changes; BuildProperties then
  // links it to the new one.
  UnlinkFromShader();
  if (shader != nullptr) {
    m_Shader = PPtr<Shader>(shader);
    PropertySheet* defaults = shader->MakeProperties();
    // Values saved under the old shader carry over wherever the new one uses the same name; only
    // missing names get its defaults.
    AddDefaultProperties(m_SavedProperties, *defaults);
    defaults->Release();
    BuildProperties();
    ClearStateCache();
  } else {
    m_Shader = PPtr<Shader>();
    if ((m_RenderQueue & 0x80000000u) == 0 && Shader::GetDefault()->GetShaderLabShader() != nullptr)
      m_RenderQueue = static_cast<unsigned>(Shader::GetDefault()->GetShaderLabShader()->GetQueue());
  }
}

const ChannelBindings* Material::SetPass(int pass, int subShader) {
  Shader* shader = GetShader();
  if (m_PropertiesChanged) ClearStateCache();
  PropertySheet& sheet = EnsureProperties();
  // ApplyPass takes the subshader first and the pass second, the reverse of this method's own
  // order.
  return shader->ApplyPass(subShader, pass, &sheet);
}

const ChannelBindings* Material::SetPassWithShader(int pass, Shader* shader, int subShader) {
  // With the material's own shader this is SetPass, its shader looked up once: the render loops
  // call this for every pass they draw.
  if (m_PropertiesChanged && shader == GetShader()) ClearStateCache();
  // Another shader is still applied with this material's sheet. The changed flag then stays raised
  // until a pass is set with the material's own shader.
  return shader->ApplyPass(subShader, pass, &EnsureProperties());
}

const ChannelBindings* Material::SetPassFromScript(int pass) {
  const int count = GetPassCount();
  // A negative index is as much out of range as one past the end.
  if (pass < 0 || pass >= count) {
    LogError(
        FormatString(
            "Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.",
            pass, GetName(), count),
        GetInstanceID());
    return nullptr;
  }
  // A pass the device cannot run is refused quietly: scripts probe passes this way.
  const unsigned missing =
      GetShader()->GetPassRequirements(0, pass) & ~gGraphicsCaps.GetCapabilityBits();
  // Only requirement bits the device lacks survive the mask: needing 0b0110 where 0b0010 is
  // offered leaves 0b0100, and the pass is not set.
  if (missing != 0) return nullptr;
  return SetPass(pass, 0);
}

Material* Material::CreateMaterial(Shader& shader, int hideFlags) {
  Material* material = NewObject<Material>();
  material->Reset();
  material->AwakeFromLoad(kAwakeCreatedAtRuntime);
  material->SetHideFlags(hideFlags);
  material->SetName(shader.GetName());
  // Assigned directly rather than through SetShader, so adding the defaults, building the sheet
  // and linking to the shader are done by the lines that follow.
  material->m_Shader = PPtr<Shader>(&shader);
  PropertySheet* defaults = shader.MakeProperties();
  AddDefaultProperties(material->m_SavedProperties, *defaults);
  defaults->Release();
  material->BuildProperties();
  return material;
}

Material* Material::CreateMaterial(const Material& source, int hideFlags) {
  Material* material = NewObject<Material>();
  material->Reset();
  material->AwakeFromLoad(kAwakeCreatedAtRuntime);
  material->SetHideFlags(hideFlags);
  material->SetName(source.GetName());
  material->m_Shader = source.m_Shader;
  CopyMissingProperties(material->m_SavedProperties, source.m_SavedProperties);
  material->BuildProperties();
  return material;
}

Material* Material::CreateMaterialFromShaderText(const std::string& text, int hideFlags) {
  Shader* shader = NewObject<Shader>();
  shader->Reset();
  shader->SetHideFlags(hideFlags);
  shader->SetScriptText(text);
  shader->AwakeFromLoad(kAwakeCreatedAtRuntime);  // the text parsed above is not parsed again
  return CreateMaterial(*shader, hideFlags);
}

// m_Shader is never set here, so this material draws with whatever Shader::GetDefault returns.
Material* Material::GetDefaultMaterial() {
  if (gDefaultMaterial == nullptr) {
    gDefaultMaterial = NewObject<Material>();
    gDefaultMaterial->Reset();
    gDefaultMaterial->AwakeFromLoad(kAwakeCreatedAtRuntime);
    gDefaultMaterial->SetHideFlags(13);
  }
  return gDefaultMaterial;
}

Material* Material::GetInstantiatedMaterial(Material* material, int ownerRendererID) {
  if (material == nullptr) material = GetDefaultMaterial();
  // A material already owned by this renderer is its own instance. For renderer 7, a shared
  // material with owner 0 is copied and the copy marked 7; passing that copy in again returns it
  // unchanged.
  if (material->m_OwnerRenderer == ownerRendererID) return material;
  Material* copy = nullptr;
  // A procedural material needs its own clone function, as NewObject<Material> would give a plain
  // material. The class ID check is what makes the downcast valid.
  if (material->GetClassIDVirtual() == ProceduralMaterial::kClassID) {
    copy = ProceduralMaterial::Clone(static_cast<const ProceduralMaterial&>(*material));
  } else {
    copy = NewObject<Material>();
    copy->Reset();
    copy->AwakeFromLoad(kAwakeCreatedAtRuntime);
  }
  copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
  copy->m_Shader = material->m_Shader;
  copy->m_OwnerRenderer = ownerRendererID;
  // Copying the built sheet keeps values that exist only there, such as matrices. The copy must be
  // made its owner, or its changes would be reported to the source. If the source has no sheet, a
  // plain copy builds one on first use from the saved values assigned below.
  if (material->m_Properties != nullptr) {
    if (copy->m_Properties != nullptr) copy->m_Properties->Release();
    copy->m_Properties = new PropertySheet(*material->m_Properties);
    copy->m_Properties->SetOwner(copy);
  }
  // The raw value is copied with its top bit, so a queue set on the source stays fixed in the
  // copy.
  copy->m_RenderQueue = material->m_RenderQueue;
  copy->m_SavedProperties = material->m_SavedProperties;
  // BuildProperties normally makes this link, but it does not run for a copy that was handed a
  // finished sheet.
  if (Shader* shader = copy->m_Shader.Dereference())
    shader->AddMaterialUser(copy->m_ShaderUserNode);
  return copy;
}

}  // namespace Korva
