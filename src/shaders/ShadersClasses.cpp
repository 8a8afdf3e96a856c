#include "shaders/ShadersClasses.h"

#include "serialize/TransferFunctions.h"
#include "shaderlab/IntShader.h"
#include "shaders/Material.h"
#include "shaders/ProceduralMaterial.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"

namespace {

void RegisterShader() { RegisterClassWithTransferOnce<Shader>(); }
void RegisterMaterial() { RegisterClassWithTransferOnce<Korva::Material>(); }
void RegisterScriptMapper() { RegisterClassWithTransferOnce<ScriptMapper>(); }
// Known to the object model so that copies get instance ids, but without transfer functions:
// one is only ever made by copying another, never read from a file.
void RegisterProceduralMaterial() {
  if (Object::GetClassInfo(ProceduralMaterial::kClassID) == nullptr)
    ProceduralMaterial::RegisterClass();
}

}  // namespace

void RegisterShadersClasses() {
  Object::ReplaceClassCallbacks(Shader::kClassID, &RegisterShader, nullptr, nullptr);
  Object::ReplaceClassCallbacks(Korva::Material::kClassID, &RegisterMaterial, nullptr, nullptr);
  Object::ReplaceClassCallbacks(ScriptMapper::kClassID, &RegisterScriptMapper, nullptr, nullptr);
  Object::ReplaceClassCallbacks(ProceduralMaterial::kClassID, &RegisterProceduralMaterial, nullptr,
                                nullptr);
  ShaderLab::SetShaderLabShaderLookup(&::FindShaderLabShader);
}
