// Internal calls of KorvaEngine.Material and KorvaEngine.Shader.
#include <mono/metadata/object.h>

#include "camera/RenderLoop.h"
#include "math/Matrix4x4f.h"
#include "math/Vector2f.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptSelectedPass.h"
#include "shaderlab/PropertyName.h"
#include "shaderlab/ShaderKeywords.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/Texture.h"

namespace {

// The property id of a managed name. Scripts pass the same short ASCII names every frame, so
// those are narrowed on the stack; anything else goes through a UTF-8 copy.
ShaderLab::PropertyName PropertyNameFromManaged(MonoString* name) {
  if (name == nullptr) return ShaderLab::PropertyName("");
  const int length = mono_string_length(name);
  const mono_unichar2* chars = mono_string_chars(name);
  if (length < 256) {
    char narrow[256];
    int i = 0;
    for (; i < length && chars[i] < 128; ++i) narrow[i] = static_cast<char>(chars[i]);
    if (i == length) {
      narrow[length] = '\0';
      return ShaderLab::PropertyName(narrow);
    }
  }
  return ShaderLab::PropertyName(MonoStringToCpp(name));
}

Korva::Material& ThisMaterial(MonoObject* self) { return GetThisOrRaise<Korva::Material>(self); }

// A new material (and a shader made from text) stays across level loads, as an object the
// script owns should.
void BindNewMaterial(MonoObject* mono, Korva::Material* material) {
  KeepAcrossLevelLoad(material);
  if (mono != nullptr) AttachMonoWrapper(mono, material);
}

}  // namespace

void Material_CUSTOM_Internal_CreateWithString(MonoObject* mono, MonoString* contents) {
  Korva::Material* material =
      Korva::Material::CreateMaterialFromShaderText(MonoStringToCpp(contents), 0);
  KeepAcrossLevelLoad(material->GetShader());
  BindNewMaterial(mono, material);
}

void Material_CUSTOM_Internal_CreateWithShader(MonoObject* mono, MonoObject* shader) {
  Shader* source = ScriptingObjectToNative<Shader>(shader);
  if (source == nullptr) source = Shader::GetDefault();
  BindNewMaterial(mono, Korva::Material::CreateMaterial(*source, 0));
}

MonoObject* Material_CUSTOM_get_shader(MonoObject* self) {
  return GetMonoWrapper(ThisMaterial(self).GetShader());
}

// A pass outside the shader's passes, negative ones included, is reported and refused; so,
// silently, is one that needs an option the quality level does not enable. An applied pass is
// what the scripts' immediate mesh draws use next.
MonoBoolean Material_CUSTOM_SetPass(MonoObject* self, int pass) {
  Korva::Material& material = ThisMaterial(self);
  if (pass >= 0 && pass < material.GetPassCount() && !IsPassEnabledByQuality(pass, material))
    return 0;
  const ChannelBindings* channels = material.SetPassFromScript(pass);
  if (channels == nullptr) return 0;
  RecordScriptSelectedPass(material.GetShader(), *channels);
  return 1;
}

int Material_CUSTOM_get_passCount(MonoObject* self) { return ThisMaterial(self).GetPassCount(); }

MonoString* Material_CUSTOM_GetTag(MonoObject* self, MonoString* tag, MonoBoolean searchFallbacks,
                                   MonoString* defaultValue) {
  Korva::Material& material = ThisMaterial(self);
  return MonoStringNewFromCpp(
      material.GetTag(MonoStringToCpp(tag), searchFallbacks == 0, MonoStringToCpp(defaultValue)));
}

MonoBoolean Material_CUSTOM_HasProperty(MonoObject* self, MonoString* name) {
  return ThisMaterial(self).HasProperty(PropertyNameFromManaged(name)) ? 1 : 0;
}

float Material_CUSTOM_GetFloat(MonoObject* self, MonoString* name) {
  return ThisMaterial(self).GetFloat(PropertyNameFromManaged(name));
}

void Material_CUSTOM_SetFloat(MonoObject* self, MonoString* name, float value) {
  ThisMaterial(self).SetFloat(PropertyNameFromManaged(name), value);
}

ColorRGBAf Material_CUSTOM_GetColor(MonoObject* self, MonoString* name) {
  return ThisMaterial(self).GetColor(PropertyNameFromManaged(name));
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, MonoString* name, const void* color) {
  ThisMaterial(self).SetColor(PropertyNameFromManaged(name),
                              *static_cast<const ColorRGBAf*>(color));
}

MonoObject* Material_CUSTOM_GetTexture(MonoObject* self, MonoString* name) {
  return GetMonoWrapper(ThisMaterial(self).GetTexture(PropertyNameFromManaged(name)));
}

void Material_CUSTOM_SetTexture(MonoObject* self, MonoString* name, MonoObject* texture) {
  Korva::Material& material = ThisMaterial(self);
  material.SetTexture(PropertyNameFromManaged(name), ScriptingObjectToNative<Texture>(texture));
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(MonoObject* self, MonoString* name,
                                                    const Vector2f* offset) {
  ThisMaterial(self).SetTextureOffset(PropertyNameFromManaged(name), *offset);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(MonoObject* self, MonoString* name,
                                                   const Vector2f* scale) {
  ThisMaterial(self).SetTextureScale(PropertyNameFromManaged(name), *scale);
}

void Material_CUSTOM_INTERNAL_CALL_SetMatrix(MonoObject* self, MonoString* name,
                                             const Matrix4x4f* matrix) {
  ThisMaterial(self).SetMatrix(PropertyNameFromManaged(name), *matrix);
}

// False when the shader fell back to the error shader.
MonoBoolean Shader_CUSTOM_get_isSupported(MonoObject* self) {
  return GetThisOrRaise<Shader>(self).IsSupported() ? 1 : 0;
}

void Shader_CUSTOM_set_maximumLOD(MonoObject* self, int lod) {
  Shader& shader = GetThisOrRaise<Shader>(self);
  if (shader.GetMaximumLOD() != lod) shader.SetMaximumLOD(lod);
}

// Keywords past the 64th get no bit: they change nothing.
void Shader_CUSTOM_EnableKeyword(MonoString* keyword) {
  ShaderLab::EnableShaderKeyword(ShaderLab::CreateShaderKeyword(MonoStringToCpp(keyword)));
}

void Shader_CUSTOM_DisableKeyword(MonoString* keyword) {
  ShaderLab::DisableShaderKeyword(ShaderLab::CreateShaderKeyword(MonoStringToCpp(keyword)));
}
