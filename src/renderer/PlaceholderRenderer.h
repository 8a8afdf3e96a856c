// PlaceholderRenderer: the stand-in for a renderer class that an area above this one defines
// (mesh, particle, trail, skinned mesh and particle system renderers), for as long as that area
// has not registered its own class, and always where the renderer is linked without it (the
// tests of the areas below those). It is a real Renderer, so code that reaches any class-25
// object as a Renderer is right; it has no local bounds of its own and draws nothing.
#pragma once

#include "renderer/Renderer.h"

// The class ids of the renderers the areas above this one define; each area checks its class
// against its id here.
namespace DerivedRendererClassID {
constexpr int kMeshRenderer = 23;
constexpr int kParticleRenderer = 26;
constexpr int kTrailRenderer = 96;
constexpr int kSkinnedMeshRenderer = 137;
constexpr int kParticleSystemRenderer = 199;
}  // namespace DerivedRendererClassID

template <int ID>
class PlaceholderRenderer : public Renderer {
 public:
  typedef Renderer Super;
  static constexpr int kClassID = ID;
  static int GetClassIDStatic() { return ID; }
  int GetClassIDVirtual() const override { return ID; }

  PlaceholderRenderer(MemoryLabel label, ObjectCreationMode mode)
      : Renderer(kRendererUnknown, label, mode) {}
  void Render(int, const ChannelBindings&) override {}

  static Object* Produce(MemoryLabel label, ObjectCreationMode mode) {
    return ObjectProducer<PlaceholderRenderer, false>::Produce(label, mode);
  }
  static void Register(const char* name) {
    Object::RegisterClassInfo(ID, Renderer::kClassID, name,
                              static_cast<int>(sizeof(PlaceholderRenderer)), &Produce, false);
  }
};
