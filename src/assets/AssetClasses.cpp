#include "assets/AssetClasses.h"

#include "assets/AssetBundle.h"
#include "assets/TextAsset.h"
#include "baseclasses/StubClassKit.h"
#include "serialize/TransferFunctions.h"

namespace {

constexpr int kShaderClassID = 48;
constexpr int kMonoScriptClassID = 115;

// A derived class registered first (the shaders area's Shader) registers TextAsset's class info
// with its own: the passes are still TextAsset's to register, or its text is never stored.
void RegisterTextAsset() {
  if (Object::GetClassInfo(TextAsset::kClassID) == nullptr) TextAsset::RegisterClass();
  RegisterObjectTransferFunctions<TextAsset>();
}

void RegisterAssetBundle() {
  if (Object::GetClassInfo(AssetBundle::kClassID) != nullptr) return;
  AssetBundle::RegisterClass();
  RegisterObjectTransferFunctions<AssetBundle>();
}

// A text-based asset whose own area is not built yet: a TextAsset under its class id, with the
// TextAsset passes (found through the base class).
template <int ClassID>
Object* ProduceTextAssetStandIn(MemoryLabel label, ObjectCreationMode mode) {
  typedef StubClass<TextAsset> StandIn;
  void* memory = AllocateObjectMemory(sizeof(StandIn), alignof(StandIn), label);
  return new (memory) StandIn(label, mode, ClassID);
}

template <int ClassID>
void RegisterTextAssetStandIn() {
  if (Object::GetClassInfo(TextAsset::kClassID) == nullptr) RegisterTextAsset();
  const char* name = ClassID == kShaderClassID ? "Shader" : "MonoScript";
  Object::RegisterClassInfo(ClassID, TextAsset::kClassID, name,
                            static_cast<int>(sizeof(StubClass<TextAsset>)),
                            &ProduceTextAssetStandIn<ClassID>, false);
}

}  // namespace

void RegisterAssetClasses() {
  Object::ReplaceClassCallbacks(TextAsset::kClassID, &RegisterTextAsset, nullptr, nullptr);
  Object::ReplaceClassCallbacks(AssetBundle::kClassID, &RegisterAssetBundle, nullptr, nullptr);
  Object::ReplaceClassCallbacks(kShaderClassID, &RegisterTextAssetStandIn<kShaderClassID>, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(kMonoScriptClassID, &RegisterTextAssetStandIn<kMonoScriptClassID>,
                                nullptr, nullptr);
}
