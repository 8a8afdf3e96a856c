/*
 * Checks how LOD groups choose levels by camera distance and how that choice decides which
 * renderers are drawn. The fixture builds registered groups and places the camera through culling
 * parameters. ComputeLODMasks then leaves a mask for each group index, with bit n standing for
 * level n, and the culler compares it with the masks on the scene nodes. Index 0 means that a
 * group is not registered. The manager is shared between tests, so its maximum level has to be put
 * back after each one.
 */
#include <cmath>

#include "LogCapture.h"
#include "RendererTestKit.h"
#include "renderer/Culler.h"
#include "renderer/LODGroup.h"

namespace {

class LODGroupTest : public RendererTest {
 protected:
  // A group on its own object at the origin, levels (0.6, 0.3, 0.1) by default.
  LODGroup& MakeGroup(const std::vector<std::vector<Renderer*>>& levels,
                      std::vector<float> heights = {0.6f, 0.3f, 0.1f}) {
    RenderedObject& holder = Make(Vector3f(0, 0, 0));
    LODGroup* group = NewObject<LODGroup>();
    group->Reset();
    // The heights alone decide how many levels there are. Levels without a renderer list stay
    // empty, so MakeGroup({}) gives three levels that draw nothing but still produce masks.
    std::vector<LOD> lods(heights.size());
    for (size_t i = 0; i < heights.size(); ++i) {
      lods[i].screenRelativeHeight = heights[i];
      if (i < levels.size())
        for (Renderer* r : levels[i]) lods[i].renderers.push_back(LODRenderer{PPtr<Renderer>(r)});
    }
    group->SetLODs(lods);
    holder.gameObject->AttachComponent(*group);
    group->AwakeFromLoad(kAwakeActivate);
    groups.push_back(group);
    return *group;
  }
  // Groups are deactivated while their objects and the scene still exist. A test may have
  // deactivated its group already, so this relies on a second call being harmless.
  void TearDown() override {
    for (LODGroup* g : groups) {
      g->Deactivate(Korva::kNormalDeactivate);
    }
    GetLODGroupManager().SetMaximumLODLevel(0);
    RendererTest::TearDown();
  }
  // The box is wide enough that its planes reject nothing near the origin, which leaves the
  // distance as the only thing that matters.
  static CullingParameters At(float distance) {
    CullingParameters p = BoxCullingParameters(1000);
    p.lodPosition = Vector3f(0, 0, -distance);
    p.lodFieldOfView = 60;
    return p;
  }
  std::vector<LODGroup*> groups;
};

TEST_F(LODGroupTest, ResetWithContextMakesThreeLevels) {
  LODGroup* group = NewObject<LODGroup>();
  group->Reset();
  group->ResetWithContext(0);
  ASSERT_EQ(group->GetLODs().size(), 3u);
  EXPECT_FLOAT_EQ(group->GetLODs()[0].screenRelativeHeight, 0.6f);
  EXPECT_FLOAT_EQ(group->GetLODs()[2].screenRelativeHeight, 0.1f);
  DestroyObjectNow(group);
}

TEST_F(LODGroupTest, DistanceSelectsTheLevel) {
  LODGroup& group = MakeGroup({});
  LODGroupManager& manager = GetLODGroupManager();
  const int index = group.GetGroupIndex();
  ASSERT_GE(index, 1);
  // With a 60 degree view and a group of size 1, the screen height is 1 / (1.155 × distance).
  // Distance 1 gives 0.87, above 0.6, so level 0 and mask 1. Distance 2 gives 0.43, so level 1 and
  // mask 2. Distance 10 gives 0.087, below the last height of 0.1, so nothing is drawn.
  const std::pair<float, uint8_t> cases[] = {{1, 1}, {2, 2}, {10, 0}};
  for (auto [distance, mask] : cases) {
    manager.ComputeLODMasks(At(distance));
    EXPECT_EQ(manager.GetMask(index), mask) << distance;
  }
  manager.SetMaximumLODLevel(1);
  manager.ComputeLODMasks(At(1));
  EXPECT_EQ(manager.GetMask(index), 2) << "level 0 is skipped";
}

TEST_F(LODGroupTest, FadeBandActivatesBothLevels) {
  LODGroup& group = MakeGroup({});
  group.SetScreenRelativeTransitionHeight(0.1f);
  group.Refresh();
  LODGroupManager& manager = GetLODGroupManager();
  const int index = group.GetGroupIndex();
  EXPECT_NEAR(manager.GetEntry(index).fadeDistance, 1 / 0.5f - 1 / 0.6f, 1e-5);
  // Turns a camera distance into the unit of 1 / height. 1.3 becomes 1.501, inside the fade band
  // that runs from 1.333 to 1.667, so levels 0 and 1 are both active.
  const float s = 2 * std::tan(30 * 3.14159265f / 180);
  const float distance = 1.3f;
  manager.ComputeLODMasks(At(distance));
  EXPECT_EQ(manager.GetMask(index), 3);
  // (1.667 - 1.501) / 0.333 is about 0.497, the share left to level 0; level 1 gets the rest. The
  // second argument of GetLODFade is the renderer's own level mask.
  const float expected = (1 / 0.6f - distance * s) / (1 / 0.5f - 1 / 0.6f);
  EXPECT_NEAR(manager.GetLODFade(index, 1), expected, 1e-4);
  EXPECT_NEAR(manager.GetLODFade(index, 2), 1 - expected, 1e-4);
  EXPECT_FLOAT_EQ(manager.GetLODFade(index, 3), 0.999f) << "in both levels: fully drawn";
  EXPECT_FLOAT_EQ(manager.GetLODFade(index, 0), 0.999f);
}

TEST_F(LODGroupTest, MaximumLevelIsKeptWithinTheMaskByte) {
  std::vector<float> heights;
  for (int i = 0; i < 8; ++i) heights.push_back(0.8f / (1 << i));
  LODGroup& group = MakeGroup({}, heights);
  group.SetScreenRelativeTransitionHeight(0.1f);
  group.Refresh();
  LODGroupManager& manager = GetLODGroupManager();
  manager.SetMaximumLODLevel(9);
  EXPECT_EQ(manager.GetMaximumLODLevel(), 7);
  // Distance 1 maps to 1.155, inside level 0's fade band of 1.071 to 1.25, so without the maximum
  // two levels would be active. With it, only bit 7 may be set.
  manager.ComputeLODMasks(At(1));
  EXPECT_EQ(manager.GetMask(group.GetGroupIndex()), 0x80) << "the last level, not culled";
  manager.SetMaximumLODLevel(40);
  manager.ComputeLODMasks(At(1));
  EXPECT_EQ(manager.GetMask(group.GetGroupIndex()), 0x80);
}

TEST_F(LODGroupTest, RenderersAreLinkedFilteredAndUnlinked) {
  RenderedObject& near = Make(Vector3f(0, 0, 0));
  RenderedObject& both = Make(Vector3f(0, 0, 0));
  RenderedObject& far = Make(Vector3f(0, 0, 0));
  // Gives the renderers their scene nodes, which the mask checks below look up by handle.
  UpdateAllRenderers();
  LODGroup& group = MakeGroup({{near.renderer, both.renderer}, {both.renderer, far.renderer}});
  EXPECT_EQ(scene->GetNode(both.renderer->GetSceneHandle()).lodMask, 3u);
  EXPECT_EQ(scene->GetNode(far.renderer->GetSceneHandle()).lodMask, 2u);

  LogCapture log;
  // far already belongs to the first group, so this claim is logged and the first link stays.
  MakeGroup({{far.renderer}});
  EXPECT_TRUE(log.Contains("is registered with more than one LODGroup", true));
  EXPECT_EQ(far.renderer->GetLODGroup(), &group);

  Culler culler;
  VisibleNodes visible;
  CullingParameters p = At(2);  // level 1
  culler.Cull(p, nullptr, visible);
  std::vector<BaseRenderer*> drawn;
  // The objects that hold the groups have renderers of their own and are drawn too, so the checks
  // look for particular pointers instead of a total.
  for (const VisibleNode& n : visible) drawn.push_back(n.renderer);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), near.renderer), 0);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), both.renderer), 1);
  EXPECT_EQ(std::count(drawn.begin(), drawn.end(), far.renderer), 1);

  group.Deactivate(Korva::kNormalDeactivate);
  EXPECT_EQ(near.renderer->GetLODGroup(), nullptr);
  EXPECT_EQ(scene->GetNode(near.renderer->GetSceneHandle()).lodMask, 0u);
  p = At(2);
  culler.Cull(p, nullptr, visible);
  EXPECT_GE(visible.size(), 3u) << "unlinked renderers draw at every distance";
}

TEST_F(LODGroupTest, DisabledGroupHidesItsRenderers) {
  RenderedObject& r = Make(Vector3f(0, 0, 0));
  UpdateAllRenderers();
  LODGroup& group = MakeGroup({{r.renderer}});
  // A disabled group loses its index but keeps its renderers hidden. Deactivating, as in the test
  // above, unlinks them and lets them draw at every distance.
  group.SetEnabled(false);
  EXPECT_EQ(group.GetGroupIndex(), 0);
  Culler culler;
  VisibleNodes visible;
  CullingParameters p = At(1);
  culler.Cull(p, nullptr, visible);
  for (const VisibleNode& n : visible) EXPECT_NE(n.renderer, r.renderer);
}

}  // namespace
