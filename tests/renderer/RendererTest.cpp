/*
 * Follows a renderer through scene registration, visibility messages, transform data, materials,
 * lightmap index and stored bytes. Registration is queued and takes effect in UpdateAllRenderers,
 * so tests that read a scene handle or cull call it first. A cull reports visibility to the
 * listener on the same object, and TakeEvents drains what was recorded. The remaining tests query
 * the renderer directly and need no update.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "LogCapture.h"
#include "RendererTestKit.h"
#include "TransferTestSupport.h"
#include "renderer/Culler.h"
#include "shaders/Material.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(RendererTest, RegistersOnlyThroughTheUpdateListWhileActiveEnabledAndVisible) {
  RenderedObject& inactive = Make(Vector3f(0, 0, 0), false);
  inactive.renderer->AwakeFromLoad(kAwakeInactive);
  UpdateAllRenderers();
  EXPECT_EQ(inactive.renderer->GetSceneHandle(), -1);

  inactive.gameObject->Activate();
  EXPECT_EQ(inactive.renderer->GetSceneHandle(), -1) << "registration waits for the update";
  UpdateAllRenderers();
  // The scene is new for each test and this is its only renderer, so the handle must be 0.
  EXPECT_EQ(inactive.renderer->GetSceneHandle(), 0);
  EXPECT_EQ(GetRendererUpdateListCount(), 0);

  // Hiding removes the renderer from the scene at once, while showing it again waits for the next
  // update.
  inactive.renderer->SetVisible(false);
  EXPECT_EQ(inactive.renderer->GetSceneHandle(), -1);
  inactive.renderer->SetVisible(true);
  UpdateAllRenderers();
  EXPECT_EQ(inactive.renderer->GetSceneHandle(), 0);
}

TEST_F(RendererTest, DisablingSendsBecameInvisibleOnlyWhenVisible) {
  RenderedObject& a = Make(Vector3f(0, 0, 0));
  // At x = 100 this one lies outside the box of half size 10. It never became visible, so
  // disabling it must stay silent.
  RenderedObject& b = Make(Vector3f(100, 0, 0));
  UpdateAllRenderers();
  CullingParameters p = BoxCullingParameters(10);
  Culler culler;
  VisibleNodes visible;
  culler.Cull(p, nullptr, visible);
  EXPECT_EQ(TakeEvents(a), Strings{"visible"});
  EXPECT_TRUE(a.renderer->IsVisibleInScene());
  a.renderer->SetEnabled(false);
  EXPECT_EQ(TakeEvents(a), Strings{"invisible"});
  b.renderer->SetEnabled(false);
  EXPECT_TRUE(TakeEvents(b).empty());
}

TEST_F(RendererTest, TransformInfoSeparatesScale) {
  struct Case {
    Vector3f scale;
    float invScale;
    Vector3f localExtent;
  };
  // A uniform scale is kept apart: 2 gives an inverse of 0.5 and leaves the local extent at 0.5. A
  // non-uniform scale goes into the local box, so y becomes 0.5 × 2 = 1 and the inverse stays 1.
  const Case cases[] = {
      {Vector3f(1, 1, 1), 1.0f, Vector3f(0.5f, 0.5f, 0.5f)},
      {Vector3f(2, 2, 2), 0.5f, Vector3f(0.5f, 0.5f, 0.5f)},
      {Vector3f(1, 2, 1), 1.0f, Vector3f(0.5f, 1.0f, 0.5f)},
  };
  for (const Case& c : cases) {
    RenderedObject& o = Make(Vector3f(3, 0, 0));
    o.transform->SetLocalScale(c.scale);
    const TransformInfo& info = o.renderer->GetTransformInfo();
    EXPECT_FLOAT_EQ(info.invScale, c.invScale);
    EXPECT_FLOAT_EQ(info.localAABB.m_Extent.y, c.localExtent.y);
    // World bounds come from the full matrix whatever the separation did.
    EXPECT_FLOAT_EQ(info.worldAABB.m_Extent.y, 0.5f * c.scale.y);
    EXPECT_FLOAT_EQ(info.worldAABB.m_Center.x, 3.0f);
  }
}

TEST_F(RendererTest, StaticBatchRootFallsBackToIdentity) {
  RenderedObject& root = Make(Vector3f(5, 0, 0));
  RenderedObject& o = Make(Vector3f(1, 0, 0));
  o.renderer->SetMaterialCount(1);
  o.renderer->SetSubsetIndices({4});
  o.renderer->SetStaticBatchRoot(root.transform);
  // The root's matrix replaces the renderer's own, so x is 5 and not 1.
  EXPECT_FLOAT_EQ(o.renderer->GetTransformInfo().worldMatrix.Get(0, 3), 5.0f);
  Destroy(root);
  // The object itself has not moved, so the change is announced by hand before the matrix is read
  // again. The result is 0, the identity, and not the object's own position of 1.
  o.renderer->TransformChanged();
  EXPECT_FLOAT_EQ(o.renderer->GetTransformInfo().worldMatrix.Get(0, 3), 0.0f);
}

TEST_F(RendererTest, MaterialsInstanceOnceAndSubsetIndicesGrow) {
  RenderedObject& o = Make(Vector3f(0, 0, 0));
  Korva::Material* instance = o.renderer->GetInstantiatedMaterial(0);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(o.renderer->GetMaterialCount(), 1);
  EXPECT_EQ(std::string(instance->GetName()).find(" (Instance)") != std::string::npos, true);
  // Asking again returns the same instance, so a caller may change it repeatedly without piling up
  // copies.
  EXPECT_EQ(o.renderer->GetInstantiatedMaterial(0), instance);
  EXPECT_EQ(o.renderer->GetMaterial(0).GetInstanceID(), instance->GetInstanceID());

  o.renderer->SetMaterialCount(2);
  o.renderer->SetSubsetIndices({5, 6});
  o.renderer->SetMaterialCount(3);
  // The indices already set are kept, and the added slot gets its own number, 2.
  EXPECT_EQ(o.renderer->GetSubsetIndices(), (std::vector<UInt32>{5, 6, 2}));
  EXPECT_EQ(o.renderer->GetSubsetIndex(1), 6);
  DestroyObjectNow(instance);
}

TEST_F(RendererTest, LightmapIndexRules) {
  RenderedObject& o = Make(Vector3f(0, 0, 0));
  LogCapture log;
  // Too large an index is logged and stored as 255.
  o.renderer->SetLightmapIndex(300);
  EXPECT_EQ(o.renderer->GetLightmapIndexRaw(), 255);
  EXPECT_TRUE(log.Contains("Lightmap index must be less than 256"));
  log.Clear();
  // From here on nothing may be logged: -1 is a valid value, 253 still counts as lightmapped and
  // 254 does not.
  o.renderer->SetLightmapIndex(-1);
  EXPECT_EQ(o.renderer->GetLightmapIndex(), -1);
  o.renderer->SetLightmapIndex(253);
  EXPECT_TRUE(o.renderer->IsLightmapped());
  o.renderer->SetLightmapIndex(254);
  EXPECT_FALSE(o.renderer->IsLightmapped());
  EXPECT_TRUE(log.Records().empty());
}

TEST_F(RendererTest, LightProbePositionFallsBackToOriginOnNaN) {
  RenderedObject& o = Make(Vector3f(2, 3, 4));
  EXPECT_FLOAT_EQ(o.renderer->GetLightProbeInterpolationPosition().y, 3.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  o.renderer->SetLocalBounds(AABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 1)));
  const Vector3f p = o.renderer->GetLightProbeInterpolationPosition();
  // Only x was made NaN, yet y is 0 as well and not 3: the whole position falls back, not just the
  // bad component.
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
}

TEST_F(RendererTest, StoredLayoutIsPacked) {
  RenderedObject& o = Make(Vector3f(0, 0, 0));
  o.renderer->SetMaterialCount(2);
  o.renderer->SetLightmapIndex(7);
  transfer_test::Bytes bytes = transfer_test::WriteBytes(*o.renderer);
  // game object ref 8, 4 bytes of flags and index, 16 tiling, 4 + 2 × 8 materials,
  // 4 subsets, 8 root, 1 + 3 pad, 8 anchor.
  ASSERT_EQ(bytes.size(), 8u + 4 + 16 + 4 + 16 + 4 + 8 + 4 + 8);
  EXPECT_EQ(bytes[8], 1);   // enabled
  EXPECT_EQ(bytes[11], 7);  // lightmap index
  // The four floats begin at 12, after the 8-byte reference and the 4 bytes of flags and index.
  float tiling[4];
  std::memcpy(tiling, &bytes[12], 16);
  EXPECT_EQ(tiling[0], 1.0f);
  EXPECT_EQ(tiling[2], 0.0f);
}

}  // namespace
