// TreeDatabase: the trees placed on a terrain (instances) and their prototypes (prefabs), and
// the run-time data tree rendering needs per prototype: the prefab's mesh, private material
// copies with their tints and cutoff factors, billboard material copies and size measures.
#pragma once

#include <vector>

#include "baseclasses/GameObject.h"
#include "baseclasses/PPtr.h"
#include "geometry/AABB.h"
#include "math/ColorRGBA.h"
#include "math/Vector3f.h"

class Mesh;
class TerrainData;
namespace Korva {
class Material;
}

struct TreePrototype {
  PPtr<Korva::GameObject> prefab;
  float bendFactor = 1.0f;

  static const char* GetTypeString() { return "TreePrototype"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
  }
};

struct TreeInstance {
  Vector3f position;  // normalised to the terrain's world size
  float widthScale = 1.0f;
  float heightScale = 1.0f;
  ColorRGBA32 color;
  ColorRGBA32 lightmapColor;
  int index = 0;  // prototype

  static const char* GetTypeString() { return "TreeInstance"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(position, "position");
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.TransferWithTypeString(index, "index", "int");
  }
};

class TreeDatabase {
 public:
  // The run-time data of one prototype. Measures are set only when the build got that far.
  struct Prototype {
    Prototype() = default;
    ~Prototype();
    Prototype(const Prototype&) = delete;
    Prototype& operator=(const Prototype&) = delete;

    // From the prefab: false (after logging why) when the prototype cannot be used.
    bool Build(PPtr<Korva::GameObject> prefab, float bendFactor);
    // Copies material j and its billboard variant; false when its shader names no billboard
    // shader.
    bool PrepareMaterial(int j, Korva::Material& source);
    void DestroyMaterials();

    PPtr<Korva::GameObject> prefab;
    PPtr<Mesh> mesh;
    std::vector<float> alphaCutoffFactors;
    std::vector<Korva::Material*> materials;
    std::vector<ColorRGBAf> materialColors;
    std::vector<Korva::Material*> billboardMaterials;
    float height = 0, visibleHeight = 0, width = 0, aspectRatio = 0;
    AABB bounds;
    float bendFactor = 1.0f;
    bool measured = false;
  };

  explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}
  ~TreeDatabase();
  TreeDatabase(const TreeDatabase&) = delete;
  TreeDatabase& operator=(const TreeDatabase&) = delete;

  // Rebuilds every run-time prototype, then tells the terrain's users (flags 8).
  void BuildPrototypes();

  std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
  std::vector<TreeInstance>& GetInstances() { return m_TreeInstances; }
  const std::vector<TreeInstance>& GetInstances() const { return m_TreeInstances; }
  const std::vector<Prototype*>& GetRuntimePrototypes() const { return m_Prototypes; }

 private:
  void DestroyPrototypes();

  TerrainData* m_Owner;
  std::vector<TreePrototype> m_TreePrototypes;
  std::vector<TreeInstance> m_TreeInstances;
  std::vector<Prototype*> m_Prototypes;
};

// The shared mesh of a prefab's mesh filter component (class 33), or null. Installed by the
// area that owns the mesh filter; without one no prefab has a mesh.
using PrefabMeshLookup = Mesh* (*)(Korva::Component& meshFilter);
void SetPrefabMeshLookup(PrefabMeshLookup lookup);
Mesh* GetPrefabMesh(Korva::GameObject& prefab);
