// PlaceholderRenderer: the stand-in for renderer classes whose own area is not built yet (trail,
// particle and skinned mesh renderers, ...). It is a real Renderer, so code that reaches any
// class-25 object as a Renderer is right; it has no local bounds of its own and draws nothing.
#pragma once

#include "renderer/Renderer.h"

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
