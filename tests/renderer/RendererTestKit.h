// Scene objects with a Transform, a test renderer of fixed local bounds and a listener that
// records the visibility messages, over a scene registry in its manager slot; and culling
// parameters for an axis-aligned box of planes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "renderer/CullingParameters.h"
#include "renderer/Renderer.h"
#include "renderer/Scene.h"

// A renderer whose local bounds are set by the test; counts its draws.
class TestRenderer : public Renderer {
  DECLARE_OBJECT_CLASS(TestRenderer, Renderer, 218)
 public:
  TestRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
  void Render(int, const ChannelBindings&) override { ++renders; }
  void UpdateLocalAABB() override { m_TransformInfo.localAABB = localBounds; }
  void SetLocalBounds(const AABB& bounds) {
    localBounds = bounds;
    BoundsChanged();
  }

  AABB localBounds{Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)};
  int renders = 0;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

// Records "OnBecameVisible", "OnBecameInvisible" and "OnWillRenderObject"; runs an optional
// action inside each.
class VisibilityListener : public Korva::Component {
  DECLARE_OBJECT_CLASS(VisibilityListener, Korva::Component, 217)
 public:
  VisibilityListener(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
  static void InitializeClass();
  UInt32 GetSupportedMessages() override {
    return wantsWillRender ? static_cast<UInt32>(Korva::kSupportsWillRenderObject) : 0u;
  }

  std::vector<std::string> events;
  std::function<void(const std::string&)> action;
  bool wantsWillRender = false;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

struct RenderedObject {
  Korva::GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  TestRenderer* renderer = nullptr;
  VisibilityListener* listener = nullptr;
  int instanceID = 0;
};

class RendererTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  RenderedObject& Make(const Vector3f& position, bool active = true, bool wantsWillRender = false);
  // Destroys the object and its components now.
  void Destroy(RenderedObject& object);
  bool IsAlive(const RenderedObject& object) const;
  std::vector<std::string> TakeEvents(RenderedObject& object);

  Korva::Scene* scene = nullptr;
  std::vector<std::unique_ptr<RenderedObject>> objects;
};

// Planes of the box [-half, half]^3 facing inwards, the far plane (+z) sixth.
CullingParameters BoxCullingParameters(float half);
