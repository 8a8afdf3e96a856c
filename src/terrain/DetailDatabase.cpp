/*
 * Turns detail prototypes into vertex data and gathers their textures in one atlas. The work can
 * come in two steps: BuildAtlasFromPreloadData packs a stored texture list and keeps the
 * rectangles, then BuildPrototypes makes the geometry, registers that atlas and reuses the
 * rectangles. Without a usable preloaded result, BuildPrototypes packs the atlas itself. An
 * instance id of 0 on m_Atlas is what marks an atlas still waiting to be registered. Prototypes,
 * textures and rectangles are matched by index throughout.
 */
#include "terrain/DetailDatabase.h"

#include <algorithm>

#include "gfx/GraphicsCaps.h"
#include "mesh/Mesh.h"
#include "renderer/Renderer.h"
#include "shaderlab/PropertyName.h"
#include "shaders/Material.h"
#include "terrain/TerrainObjects.h"
#include "textures/Texture2D.h"

namespace {

constexpr int kWrapClamp = 1;

template <class T, class Iterator>
void CopyChannel(Iterator source, size_t count, std::vector<T>* out) {
  out->resize(count);
  for (size_t i = 0; i < count; ++i, ++source) (*out)[i] = *source;
}

void ClearGeometry(DetailPrototype& prototype) {
  prototype.vertices.clear();
  prototype.uvs.clear();
  prototype.colors.clear();
  prototype.triangles.clear();
}

int MaxAtlasSize() {
  // The inner max keeps the limit at 1 or more even if the reported texture size is 0.
  return std::min(DetailDatabase::kMaxAtlasSize, std::max(gGraphicsCaps.maxTextureSize, 1));
}

}  // namespace

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_Owner(owner), m_TreeDatabase(trees) {}

// The atlas belongs to this object; the prototypes' own textures are only referenced.
DetailDatabase::~DetailDatabase() { DestroyTerrainTexture(m_Atlas); }

// A null result does not always mean empty geometry: a valid mesh whose material has no 2D main
// texture keeps its vertices.
Texture2D* DetailDatabase::BuildPrototypeGeometry(DetailPrototype& prototype) {
  Korva::GameObject* prefab =
      prototype.usePrototypeMesh != 0 ? prototype.prototype.Dereference() : nullptr;
  // Mesh mode with an unresolved prefab also comes this way, but gets no texture and ends up empty
  // instead of turning into a quad.
  if (prefab == nullptr) {
    Texture2D* texture = prototype.usePrototypeMesh == 0
                             ? ResolveTexture2D(prototype.prototypeTexture.GetInstanceID())
                             : nullptr;
    if (texture == nullptr) {
      ClearGeometry(prototype);
      return nullptr;
    }
    // A quad one unit wide and high, centred on x and standing on y = 0. The arrays below follow
    // the same corner order, so corners 0 and 3 get the dark bottom color.
    prototype.vertices = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0),
                          Vector3f(0.5f, 0, 0)};
    prototype.uvs = {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 1), Vector2f(1, 0)};
    const ColorRGBA32 bottom(160, 160, 160, 0), top(255, 255, 255, 255);
    prototype.colors = {bottom, top, top, bottom};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
    return texture;
  }
  Renderer* renderer = static_cast<Renderer*>(prefab->QueryComponent(Renderer::kClassID));
  Korva::Material* material = nullptr;
  // Each prototype has one atlas rectangle, so a renderer with several materials cannot be
  // represented.
  if (renderer != nullptr && renderer->GetMaterialCount() == 1)
    material = renderer->GetMaterial(0).Dereference();
  Mesh* mesh = material != nullptr ? GetPrefabMesh(*prefab) : nullptr;
  if (mesh == nullptr || mesh->GetVertexCount() == 0 || !mesh->IsAvailable(kVertexChannelUV)) {
    ClearGeometry(prototype);
    return nullptr;
  }
  TriangleIndices indices;
  mesh->GetTriangles(indices);
  const size_t count = mesh->GetVertexCount();
  // The empty test must come first, because max_element would then return end, which cannot be
  // read. Indices must also fit the UInt16 triangle list: a mesh of 70000 vertices is refused if
  // it uses index 65536.
  if (indices.empty() ||
      *std::max_element(indices.begin(), indices.end()) >= std::min<size_t>(count, 65536)) {
    ClearGeometry(prototype);
    return nullptr;
  }
  CopyChannel(mesh->GetVertexBegin(), count, &prototype.vertices);
  if (mesh->IsAvailable(kVertexChannelColor)) {
    CopyChannel(mesh->GetChannelBegin<ColorRGBA32>(kVertexChannelColor), count, &prototype.colors);
  } else {
    // Missing colors and normals are filled in, so these arrays stay as long as vertices.
    prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
  }
  if (mesh->IsAvailable(kVertexChannelNormal)) {
    CopyChannel(mesh->GetNormalBegin(), count, &prototype.normals);
  } else {
    prototype.normals.assign(count, Vector3f(0, 1, 0));
  }
  CopyChannel(mesh->GetChannelBegin<Vector2f>(kVertexChannelUV), count, &prototype.uvs);
  prototype.triangles.assign(indices.begin(), indices.end());
  static const ShaderLab::PropertyName kMainTex("_MainTex");
  Texture* texture = material->GetTexture(kMainTex);
  return texture != nullptr && Object::IsDerivedFromClassID(*texture, Texture2D::kClassID)
             ? static_cast<Texture2D*>(texture)
             : nullptr;
}

void DetailDatabase::MoveIntoRect(DetailPrototype& prototype, const Rectf& rect) {
  for (Vector2f& uv : prototype.uvs) {
    uv.x = rect.x + uv.x * rect.width;
    uv.y = rect.y + uv.y * rect.height;
  }
}

void DetailDatabase::BuildPrototypes() {
  std::vector<Texture2D*> textures(m_DetailPrototypes.size(), nullptr);
  for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    textures[i] = BuildPrototypeGeometry(m_DetailPrototypes[i]);

  if (m_Atlas == nullptr) {
    m_Atlas = NewObject<Texture2D>(kMemTexture);
    // The dirty flag stays set here, so the next BuildPrototypesIfDirty tries again.
    if (m_Atlas == nullptr) return;
    m_Atlas->Reset();
    m_Atlas->AwakeFromLoad(kAwakeCreatedAtRuntime);
    m_Atlas->SetHideFlags(kTerrainHideFlags);
    m_Atlas->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kInitMipMap, 1);
    m_Atlas->SetWrapMode(kWrapClamp);
  } else if (m_Atlas->GetInstanceID() == 0) {
    // This atlas came from BuildAtlasFromPreloadData, which leaves registration to this call.
    RegisterTerrainTexture(*m_Atlas);
    m_Atlas->SetWrapMode(kWrapClamp);
    // The stored rectangles pair with the prototypes only when the preload list had one
    // texture per prototype; otherwise the atlas is packed again here.
    if (m_AtlasRects.size() == m_DetailPrototypes.size()) {
      for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        MoveIntoRect(m_DetailPrototypes[i], m_AtlasRects[i]);
      m_Atlas->AwakeFromLoad(kAwakeInactive);
      m_PrototypesDirty = false;
      return;
    }
  }

  // Null entries are kept so that rects[i] still belongs to prototype i.
  std::vector<AtlasTexture*> sources(textures.size(), nullptr);
  for (size_t i = 0; i < textures.size(); ++i) sources[i] = textures[i];
  std::vector<Rectf> rects(textures.size());
  if (!textures.empty() && PackTextures(m_Atlas, MaxAtlasSize(), static_cast<int>(sources.size()),
                                        sources.data(), rects.data(), 0, true, false)) {
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
      MoveIntoRect(m_DetailPrototypes[i], rects[i]);
  }
  m_PrototypesDirty = false;
}

void DetailDatabase::BuildAtlasFromPreloadData() {
  if (m_PreloadTextureAtlasData.empty()) return;
  std::vector<AtlasTexture*> textures;
  for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData) {
    Texture2D* texture = ResolveTexture2D(reference.GetInstanceID());
    // One unresolved texture abandons the whole preload, as skipping it would shift the later
    // rectangles to the wrong prototypes. BuildPrototypes then does the packing.
    if (texture == nullptr) return;
    textures.push_back(texture);
  }
  Texture2D* atlas = NewUnregisteredTexture2D();
  if (atlas == nullptr) return;
  m_AtlasRects.assign(textures.size(), Rectf());
  if (!PackTextures(atlas, MaxAtlasSize(), static_cast<int>(textures.size()), textures.data(),
                    m_AtlasRects.data(), 0, false, false)) {
    // Rectangles without their atlas must not be left for BuildPrototypes to pair up.
    m_AtlasRects.clear();
    DestroyTerrainTexture(atlas);
    return;
  }
  // The previous atlas is given up only once the new one is packed.
  DestroyTerrainTexture(m_Atlas);
  m_Atlas = atlas;
}
