/*
 * Installs the class callbacks through which the renderer area's object classes are registered.
 * Renderer, the scene registry and LODGroup get their own registration, while five derived
 * renderer IDs get a placeholder built on Renderer. Each registration first asks whether its class
 * is already known and then does nothing, so the callbacks can run in different orders or more
 * than once.
 */
#include "renderer/RendererClasses.h"

#include "baseclasses/StubClassKit.h"
#include "graphics/Transform.h"
#include "renderer/AnimationCulling.h"
#include "renderer/IntermediateRenderer.h"
#include "renderer/LODGroup.h"
#include "renderer/PlaceholderRenderer.h"
#include "renderer/Renderer.h"
#include "renderer/Scene.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Material.h"

namespace {

void RegisterRenderer() {
  // RegisterPlaceholder calls this for every derived ID, so the class is often registered already.
  if (Object::GetClassInfo(Renderer::kClassID) != nullptr) return;
  Renderer::RegisterClass();
  RegisterObjectTransferFunctions<Renderer>();
}

void RegisterScene() {
  if (Object::GetClassInfo(Korva::Scene::kClassID) != nullptr) return;
  Korva::Scene::RegisterClass();
  RegisterObjectTransferFunctions<Korva::Scene>();
}

void RegisterLODGroup() {
  if (Object::GetClassInfo(LODGroup::kClassID) != nullptr) return;
  LODGroup::RegisterClass();
  RegisterObjectTransferFunctions<LODGroup>();
}

// Besides the class setup, this gives the scene its LOD functions. The lambdas capture nothing and
// ask for the manager on every call, so no manager pointer is stored in the hooks.
void InitializeLODGroups() {
  LODGroup::InitializeClass();
  SetSceneLODHooks(
      {[](const CullingParameters& p) { return GetLODGroupManager().ComputeLODMasks(p); },
       [](uint32_t group, uint32_t mask) { return GetLODGroupManager().GetLODFade(group, mask); }});
}

// Linear search of the stub records; an ID without a record is named "Renderer".
const char* StubName(int classID) {
  int count = 0;
  const StubClassRecord* records = GetStubClassRecords(&count);
  for (int i = 0; i < count; ++i)
    if (records[i].classID == classID) return records[i].name;
  return "Renderer";
}

// The callback takes no arguments, so the class ID has to be a template parameter: each ID yields
// its own function to point at.
template <int ID>
void RegisterPlaceholder() {
  if (Object::GetClassInfo(ID) != nullptr) return;
  // The base class goes first, because the placeholder is registered as a kind of Renderer.
  RegisterRenderer();
  PlaceholderRenderer<ID>::Register(StubName(ID));
}

// The renderer classes of the areas above this one: until such an area registers its own class
// (or where it is not linked), an object of that class still loads and acts as a Renderer.
template <int... IDs>
void ReplaceDerivedRenderers() {
  (Object::ReplaceClassCallbacks(IDs, &RegisterPlaceholder<IDs>, nullptr, nullptr), ...);
}

}  // namespace

void RegisterRendererClasses() {
  Object::ReplaceClassCallbacks(Renderer::kClassID, &RegisterRenderer, &Renderer::InitializeClass,
                                nullptr);
  Object::ReplaceClassCallbacks(Korva::Scene::kClassID, &RegisterScene, nullptr, nullptr);
  Object::ReplaceClassCallbacks(LODGroup::kClassID, &RegisterLODGroup, &InitializeLODGroups,
                                &LODGroup::CleanupClass);
  ReplaceDerivedRenderers<
      DerivedRendererClassID::kMeshRenderer, DerivedRendererClassID::kParticleRenderer,
      DerivedRendererClassID::kTrailRenderer, DerivedRendererClassID::kSkinnedMeshRenderer,
      DerivedRendererClassID::kParticleSystemRenderer>();
  IntermediateRenderer::InitializePool();
  InstallAnimationCulling();
}
