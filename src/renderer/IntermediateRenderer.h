// Intermediate renderers: drawables that live for one frame only (a mesh, a material and a
// matrix that is not a scene component), kept by a camera or the scene and deleted when the
// frame's rendering is over. IntermediateRenderers is the owning list.
#pragma once

#include <vector>

#include "renderer/BaseRenderer.h"

class IntermediateRenderer : public BaseRenderer {
 public:
  IntermediateRenderer(const Matrix4x4f& matrix, const AABB& localBounds,
                       PPtr<Korva::Material> material, int layer);
  ~IntermediateRenderer() override;

  // Nothing here: no call of this program queues a drawable of its own yet.
  void Render(int, const ChannelBindings&) override {}
  void UpdateTransformInfo() override;
  int GetLayer() const override { return m_Layer; }
  int GetMaterialCount() const override { return 1; }
  PPtr<Korva::Material> GetMaterial(int) const override { return m_Material; }
  // The mesh an intermediate renderer draws was destroyed: it draws nothing from now on.
  virtual void OnMeshDestroyed() {}

  // Blocks of the pool "IntermediateRenderer".
  static void* operator new(size_t size);
  static void operator delete(void* block);
  static void InitializePool();
  static void CleanupPool();

 private:
  PPtr<Korva::Material> m_Material;
  int m_Layer;
};

class IntermediateRenderers {
 public:
  IntermediateRenderers() = default;
  ~IntermediateRenderers() { ClearFrom(0); }
  IntermediateRenderers(const IntermediateRenderers&) = delete;
  IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

  void Add(IntermediateRenderer* renderer) { m_Renderers.push_back(renderer); }
  // Deletes every renderer from index on (empty entries skipped) and shrinks to index.
  void ClearFrom(size_t index);
  size_t size() const { return m_Renderers.size(); }
  bool empty() const { return m_Renderers.empty(); }
  IntermediateRenderer* operator[](size_t i) const { return m_Renderers[i]; }

 private:
  std::vector<IntermediateRenderer*> m_Renderers;
};
