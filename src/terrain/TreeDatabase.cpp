/*
 * Builds the run-time data for drawing tree prototypes and owns the material copies made for it.
 * BuildPrototypes discards the old set, creates one Prototype per m_TreePrototypes entry and lets
 * Build fill it: mesh and renderer first, then materials through PrepareMaterial, then measures.
 * The mesh comes from a function that SetPrefabMeshLookup must install beforehand; until then no
 * Build succeeds.
 */
#include "terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>

#include "core/Logging.h"
#include "mesh/Mesh.h"
#include "renderer/Renderer.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"
#include "shaders/ScriptMapper.h"
#include "shaders/Shader.h"
#include "terrain/TerrainData.h"
#include "terrain/TerrainObjects.h"

namespace {

constexpr int kMeshFilterClassID = 33;
PrefabMeshLookup g_PrefabMeshLookup = nullptr;

// Takes the pointer by reference and nulls it, so a slot can be destroyed twice or refilled, as
// PrepareMaterial does.
void DestroyMaterialCopy(Korva::Material*& material) {
  if (material != nullptr) DestroyObjectNow(material);
  material = nullptr;
}

}  // namespace

void SetPrefabMeshLookup(PrefabMeshLookup lookup) { g_PrefabMeshLookup = lookup; }

Mesh* GetPrefabMesh(Korva::GameObject& prefab) {
  Korva::Component* filter = prefab.QueryComponent(kMeshFilterClassID);
  if (filter == nullptr || g_PrefabMeshLookup == nullptr) return nullptr;
  return g_PrefabMeshLookup(*filter);
}

TreeDatabase::Prototype::~Prototype() { DestroyMaterials(); }

void TreeDatabase::Prototype::DestroyMaterials() {
  for (Korva::Material*& material : materials) DestroyMaterialCopy(material);
  for (Korva::Material*& material : billboardMaterials) DestroyMaterialCopy(material);
  materials.clear();
  billboardMaterials.clear();
}

bool TreeDatabase::Prototype::Build(PPtr<Korva::GameObject> prefabReference, float bend) {
  prefab = prefabReference;
  Korva::GameObject* object = prefab.Dereference();
  if (object == nullptr) {
    LogInfo("A tree couldn't be loaded because the prefab is missing");
    return false;
  }
  const std::string name = object->GetName();
  const SInt32 context = object->GetInstanceID();
  Mesh* sharedMesh = GetPrefabMesh(*object);
  Renderer* renderer = static_cast<Renderer*>(object->QueryComponent(Renderer::kClassID));
  if (sharedMesh == nullptr || renderer == nullptr) {
    LogInfo("The tree " + name +
                " couldn't be instanced because the prefab contains no valid mesh renderer",
            context);
    return false;
  }
  mesh = PPtr<Mesh>(sharedMesh);
  const int count = renderer->GetMaterialCount();
  // All materials are checked before the first copy is made, so a Build that fails here has
  // created none.
  for (int j = 0; j < count; ++j) {
    if (renderer->GetMaterial(j).Dereference() == nullptr) {
      LogInfo("The tree " + name + " couldn't be instanced because one of the materials is missing",
              context);
      return false;
    }
  }
  // assign overwrites old pointers without destroying them, so Build relies on a prototype that
  // holds no copies yet, as BuildPrototypes gives it.
  materials.assign(static_cast<size_t>(count), nullptr);
  billboardMaterials.assign(static_cast<size_t>(count), nullptr);
  materialColors.assign(static_cast<size_t>(count), ColorRGBAf(1, 1, 1, 1));
  alphaCutoffFactors.assign(static_cast<size_t>(count), 0.0f);
  for (int j = 0; j < count; ++j) {
    Korva::Material* source = renderer->GetMaterial(j).Dereference();
    // A false result is only logged; Build goes on and still succeeds.
    if (!PrepareMaterial(j, *source))
      LogInfo("The tree " + name +
                  " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting "
                  "will not work correctly.",
              context);
  }
  const AABB& box = sharedMesh->GetLocalAABB();
  const Vector3f c = box.m_Center, e = box.m_Extent;
  // With centre y 3 and extent y 4 the box runs from -1 to 7: height is 8, while visibleHeight,
  // the part above the origin, is 7.
  height = e.y + e.y;
  visibleHeight = c.y + e.y;
  // Measures the farthest reach from the origin, not from the box centre: c.x 0.5 and e.x 2, with
  // less in z, reach 2.5, so width is 4.75.
  width = 1.9f * std::max({std::fabs(c.x - e.x), std::fabs(c.x + e.x), std::fabs(c.z - e.z),
                           std::fabs(c.z + e.z)});
  aspectRatio = width / height;
  bounds = box;
  bendFactor = bend;
  // Set last, so it stays false after an early return, when the measures still hold their
  // defaults.
  measured = true;
  return true;
}

bool TreeDatabase::Prototype::PrepareMaterial(int j, Korva::Material& source) {
  if (j < 0 || static_cast<size_t>(j) >= materials.size()) return true;
  const size_t k = static_cast<size_t>(j);
  static const ShaderLab::PropertyName kColor("_Color"), kCutoff("_Cutoff");
  materialColors[k] = source.HasProperty(kColor) ? source.GetColor(kColor) : ColorRGBAf(1, 1, 1, 1);
  alphaCutoffFactors[k] = 1.0f;
  // Scales the material's own cutoff to 0.5: a _Cutoff of 0.25 gives a factor of 2. Without the
  // property the factor stays 1.
  if (source.HasProperty(kCutoff)) alphaCutoffFactors[k] = 0.5f / source.GetFloat(kCutoff);
  DestroyMaterialCopy(materials[k]);
  materials[k] = Korva::Material::CreateMaterial(source, kTerrainHideFlags);
  DestroyMaterialCopy(billboardMaterials[k]);
  billboardMaterials[k] = Korva::Material::CreateMaterial(source, kTerrainHideFlags);
  Korva::Material* billboard = billboardMaterials[k];
  if (billboard == nullptr) return false;
  const std::string shaderName = billboard->GetTag("BillboardShader", false, "");
  if (shaderName.empty()) return false;
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
  // A shader name that is not found falls back to the default shader and still counts as success.
  billboard->SetShader(shader != nullptr ? shader : Shader::GetDefault());
  return true;
}

TreeDatabase::~TreeDatabase() { DestroyPrototypes(); }

void TreeDatabase::DestroyPrototypes() {
  for (Prototype* prototype : m_Prototypes) delete prototype;
  m_Prototypes.clear();
}

void TreeDatabase::BuildPrototypes() {
  DestroyPrototypes();
  m_Prototypes.reserve(m_TreePrototypes.size());
  for (size_t i = 0; i < m_TreePrototypes.size(); ++i) m_Prototypes.push_back(new Prototype());
  // A failed Build leaves its entry in place, so position i means the same prototype in both
  // lists.
  for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
    m_Prototypes[i]->Build(m_TreePrototypes[i].prefab, m_TreePrototypes[i].bendFactor);
  if (m_Owner != nullptr) m_Owner->NotifyUsers(TerrainData::kTreePrototypesChanged);
}
