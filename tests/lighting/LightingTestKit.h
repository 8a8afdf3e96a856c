// Lights and lit objects on scene objects for the lighting tests, over render settings (with
// their light manager) in their slot and a recording fake device.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeGfxDevice.h"
#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "lighting/Light.h"
#include "lighting/LightManager.h"
#include "lighting/RenderSettings.h"

class LightingTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // An active light on its own scene object, at position, pointing along +Z turned by euler
  // degrees (x then y).
  Light& MakeLight(int type, const Vector3f& position, float intensity = 1.0f,
                   const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1));
  void AimLight(Light& light, float xDegrees, float yDegrees);
  // A visible node of a unit box at position on layer 0 (no renderer object: layer via stub).
  VisibleNode MakeNode(const Vector3f& position, float halfSize = 0.5f);
  void DestroyLight(Light& light);

  FakeGfxDevice device;
  RenderSettings* settings = nullptr;
  LightManager* lights = nullptr;
  // The scene objects made, by instance id: a test may destroy one itself.
  std::vector<SInt32> objects;
};

// A renderer stand-in for nodes: layer and type only.
class NodeRenderer : public BaseRenderer {
 public:
  NodeRenderer() : BaseRenderer(kRendererMesh) {}
  void Render(int, const ChannelBindings&) override {}
  void UpdateTransformInfo() override {}
  int GetLayer() const override { return layer; }
  int GetMaterialCount() const override { return 0; }
  PPtr<Korva::Material> GetMaterial(int) const override { return PPtr<Korva::Material>(); }
  int layer = 0;
};
