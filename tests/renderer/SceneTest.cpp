/*
 * Exercises the scene's node list and culling through live renderers: removal, visibility
 * messages, filters, scratch memory, callbacks that change the scene, intermediate renderers and
 * occlusion data. A typical test makes objects, calls UpdateAllRenderers, culls through a
 * TestCamera, and then checks the camera's visible list, the scene's nodes or the recorded events.
 * Visibility state belongs to the scene and is shared by its cameras, so tests call
 * EndFrameVisibility to mark the frame boundary. The last test swaps in a fake occlusion kit that
 * reads a tiny data format, and puts back a fresh scene when done.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LogCapture.h"
#include "RendererTestKit.h"
#include "renderer/Culler.h"
#include "renderer/IntermediateRenderer.h"
#include "renderer/OcclusionKit.h"
#include "shaders/Material.h"

namespace {

using Strings = std::vector<std::string>;

// One camera's cull with its own culler, as a camera runs it.
struct TestCamera {
  // The culler stays tied to the list it last filled: Flush on it empties visible, as
  // RecursiveCullAndFlushErrors checks, so the two live together here.
  Culler culler;
  VisibleNodes visible;
  // Taken by value, so a temporary can be passed and a test can go on editing its own copy between
  // culls.
  void Cull(CullingParameters p) { culler.Cull(p, nullptr, visible); }
  // Compares addresses only and reads nothing through r.
  bool Sees(const BaseRenderer* r) const {
    for (const VisibleNode& n : visible)
      if (n.renderer == r) return true;
    return false;
  }
};

TEST_F(RendererTest, RemovingMovesTheLastNodeIntoTheHole) {
  for (int i = 0; i < 5; ++i) Make(Vector3f(0, 0, 0));
  UpdateAllRenderers();
  // The handles must be exactly 0 to 4 here, since each one is used as an index; the order of
  // creation is not relied on.
  std::vector<TestRenderer*> o(5);  // by handle
  for (auto& object : objects) o[object->renderer->GetSceneHandle()] = object->renderer;
  // Taking node 3 out of 0..4 pulls node 4 into its slot, so that renderer's stored handle has to
  // change from 4 to 3 along with the node.
  o[3]->SetEnabled(false);
  EXPECT_EQ(scene->GetNodeCount(), 4);
  EXPECT_EQ(o[4]->GetSceneHandle(), 3);
  EXPECT_EQ(scene->GetNode(3).renderer, o[4]);
  o[4]->SetEnabled(false);  // now the last: nothing moves
  EXPECT_EQ(scene->GetNodeCount(), 3);
  EXPECT_EQ(o[2]->GetSceneHandle(), 2);

  LogCapture log;
  // Three nodes are left, so 7 is past the end and -1 is below the start; each must log an error
  // and return null.
  EXPECT_EQ(scene->RemoveRenderer(7), nullptr);
  EXPECT_EQ(scene->RemoveRenderer(-1), nullptr);
  EXPECT_EQ(log.Count("Invalid SceneHandle"), 2);
}

TEST_F(RendererTest, VisibilityMessagesAcrossCamerasAndFrames) {
  RenderedObject& a = Make(Vector3f(0, 0, 0));
  UpdateAllRenderers();
  TestCamera one, two;
  // Frame 1: both cameras see it, one message.
  scene->EndFrameVisibility();
  // The first cull sends the message; the second finds the object already marked visible and stays
  // silent.
  one.Cull(BoxCullingParameters(10));
  two.Cull(BoxCullingParameters(10));
  EXPECT_EQ(TakeEvents(a), Strings{"visible"});
  // Frame 2: nobody sees it; nothing yet.
  scene->EndFrameVisibility();
  // UpdateAllRenderers is not called after the move, so the cull has to work from the new position
  // without it.
  a.transform->SetPosition(Vector3f(100, 0, 0));
  one.Cull(BoxCullingParameters(10));
  EXPECT_FALSE(one.Sees(a.renderer));
  // One camera missing the object proves nothing, as another may still see it in this frame; the
  // verdict waits for the frame boundary.
  EXPECT_TRUE(TakeEvents(a).empty());
  // Start of frame 3: invisible.
  scene->EndFrameVisibility();
  EXPECT_EQ(TakeEvents(a), Strings{"invisible"});
  // A further boundary without a sighting must not repeat the message.
  scene->EndFrameVisibility();
  EXPECT_TRUE(TakeEvents(a).empty());
}

TEST_F(RendererTest, MovedNodeKeepsItsVisibilityState) {
  RenderedObject& a = Make(Vector3f(0, 0, 0));
  RenderedObject& b = Make(Vector3f(1, 0, 0));
  UpdateAllRenderers();
  TestCamera cam;
  cam.Cull(BoxCullingParameters(10));
  // Drops the first "visible", so that a later one would show up as a repeat.
  TakeEvents(b);
  // Node 0 is removed and b moves from handle 1 to 0. Its visibility state must move too: if it
  // kept the state of the slot, b could be announced twice or never be reported as gone.
  a.renderer->SetEnabled(false);
  ASSERT_EQ(b.renderer->GetSceneHandle(), 0);
  cam.Cull(BoxCullingParameters(10));
  EXPECT_TRUE(TakeEvents(b).empty()) << "no second OnBecameVisible";
  // This boundary closes the frame in which b was seen; the one after the next cull closes a frame
  // in which it was not, and only that one sends "invisible".
  scene->EndFrameVisibility();
  b.transform->SetPosition(Vector3f(100, 0, 0));
  cam.Cull(BoxCullingParameters(10));
  scene->EndFrameVisibility();
  EXPECT_EQ(TakeEvents(b), Strings{"invisible"});
}

TEST_F(RendererTest, FiltersByMaskLayerDistanceAndLOD) {
  RenderedObject& nearObject = Make(Vector3f(0, 0, 5));
  RenderedObject& farObject = Make(Vector3f(0, 0, 9));
  farObject.gameObject->SetLayer(8);
  UpdateAllRenderers();
  // The filters read the layer from the node, so the game object's new layer must have reached it.
  ASSERT_EQ(scene->GetNode(farObject.renderer->GetSceneHandle()).layer, 8u);

  TestCamera cam;
  CullingParameters p = BoxCullingParameters(10);
  cam.Cull(p);
  EXPECT_EQ(cam.visible.size(), 2u);

  p.layerCullDistances[8] = 7;  // planar: the far plane moved to z = 7 for layer 8
  // With half extents of 0.5 the far object spans z 8.5 to 9.5, wholly beyond 7. The near one is
  // on layer 0, whose distance is untouched, so it stays.
  cam.Cull(p);
  EXPECT_TRUE(cam.Sees(nearObject.renderer));
  EXPECT_FALSE(cam.Sees(farObject.renderer));

  p = BoxCullingParameters(10);
  p.layerCullMode = kLayerCullSpherical;
  p.layerCullDistances[8] = 0;  // 0: not distance-culled
  // The near object's closest face is 4.5 from the origin, beyond the limit of 3, while layer 8
  // with its 0 is left alone.
  p.layerCullDistances[0] = 3;
  cam.Cull(p);
  EXPECT_FALSE(cam.Sees(nearObject.renderer));
  EXPECT_TRUE(cam.Sees(farObject.renderer));

  p = BoxCullingParameters(10);
  // Only bit 8 is set, which leaves just the far object; a mask of 0 then leaves none.
  p.cullingMask = 1u << 8;
  cam.Cull(p);
  EXPECT_EQ(cam.visible.size(), 1u);
  p.cullingMask = 0;
  cam.Cull(p);
  EXPECT_TRUE(cam.visible.empty());

  // LOD: mask 0 is drawn whatever the masks say; a mask must share a bit with its group's.
  static uint8_t masks[2] = {0, 2};
  // The hooks are global state, so they are saved here and put back at the end of the test.
  const SceneLODHooks saved = GetSceneLODHooks();
  // The lambdas capture nothing; masks can be named inside because it is static. Group 0 gets mask
  // 0 and group 1 gets mask 2, and the fade is 0.25 whatever is asked.
  SetSceneLODHooks({[](const CullingParameters&) -> const uint8_t* { return masks; },
                    [](uint32_t, uint32_t) { return 0.25f; }});
  // Group 1 has mask 2, and 1 & 2 is 0, so the near object is hidden. The far object's own mask is
  // 0, which skips the test.
  scene->SetRendererLOD(nearObject.renderer->GetSceneHandle(), 1, 1);
  scene->SetRendererLOD(farObject.renderer->GetSceneHandle(), 0, 0);
  cam.Cull(BoxCullingParameters(10));
  EXPECT_FALSE(cam.Sees(nearObject.renderer));
  ASSERT_TRUE(cam.Sees(farObject.renderer));
  EXPECT_FLOAT_EQ(cam.visible[0].lodFade, 0.25f);
  // Now 3 & 2 is 2, a shared bit, so the near object is drawn again.
  scene->SetRendererLOD(nearObject.renderer->GetSceneHandle(), 1, 3);
  cam.Cull(BoxCullingParameters(10));
  EXPECT_TRUE(cam.Sees(nearObject.renderer));
  SetSceneLODHooks(saved);
}

TEST_F(RendererTest, ScratchMovesToTheHeapAbove496Nodes) {
  for (int i = 0; i < 496; ++i) Make(Vector3f(0, 0, 0));
  UpdateAllRenderers();
  TestCamera cam;
  // The counter is static and keeps running across scenes, so only its change means anything.
  int before = Korva::Scene::GetHeapScratchCount();
  cam.Cull(BoxCullingParameters(10));
  EXPECT_EQ(Korva::Scene::GetHeapScratchCount(), before);
  EXPECT_EQ(cam.visible.size(), 496u);
  // The 497th node is the first that no longer fits, and one cull must then take exactly one heap
  // block.
  Make(Vector3f(0, 0, 0));
  UpdateAllRenderers();
  cam.Cull(BoxCullingParameters(10));
  EXPECT_EQ(Korva::Scene::GetHeapScratchCount(), before + 1);
  EXPECT_EQ(cam.visible.size(), 497u);
}

TEST_F(RendererTest, WillRenderRunsUnderTheLockAndTransformIsCopiedAfter) {
  RenderedObject& a = Make(Vector3f(0, 0, 0), true, true);
  UpdateAllRenderers();
  ASSERT_TRUE(scene->GetNode(0).willRender);
  // The handler moves the object during the cull. The visible list must copy the transform after
  // the callback, so its matrix holds x = 2 and not the 0 that was culled.
  a.listener->action = [&](const std::string& event) {
    if (event != "willrender") return;
    EXPECT_TRUE(scene->IsLocked());
    a.transform->SetPosition(Vector3f(2, 0, 0));
  };
  TestCamera cam;
  cam.Cull(BoxCullingParameters(10));
  ASSERT_EQ(cam.visible.size(), 1u);
  EXPECT_FLOAT_EQ(cam.visible[0].transformInfo.worldMatrix.Get(0, 3), 2.0f);
  EXPECT_FALSE(scene->IsLocked());
}

// Scripts may destroy their object inside the callbacks of a cull: nothing may keep a pointer.
TEST_F(RendererTest, DestroyingInsideCullCallbacksLeavesNoDanglingRenderer) {
  // Each pass destroys the object at a different point of the cull, once in each callback, and
  // must end with the same result.
  for (const char* when : {"willrender", "visible"}) {
    // The references outlive later calls to Make because objects holds each RenderedObject through
    // its own pointer.
    RenderedObject& doomed = Make(Vector3f(0, 0, 0), true, true);
    RenderedObject& other = Make(Vector3f(1, 0, 0), true, true);
    UpdateAllRenderers();
    const std::string trigger = when;
    doomed.listener->action = [&, trigger](const std::string& event) {
      if (event == trigger) Destroy(doomed);
    };
    TestCamera cam;
    cam.Cull(BoxCullingParameters(10));
    EXPECT_FALSE(IsAlive(doomed)) << when;
    ASSERT_EQ(cam.visible.size(), 1u) << when;
    EXPECT_EQ(cam.visible[0].renderer, other.renderer);
    // While the scene is locked a removed node may stay behind with a null renderer, so null is
    // accepted and only a pointer to something else fails.
    for (int h = 0; h < scene->GetNodeCount(); ++h) {
      if (scene->GetNode(h).renderer != nullptr) {
        EXPECT_EQ(scene->GetNode(h).renderer, other.renderer) << when;
      }
    }
    // Closes the gap that the locked removal left, after which the survivor must hold handle 0.
    scene->ApplyPendingRemovals();
    EXPECT_EQ(scene->GetNodeCount(), 1) << when;
    EXPECT_EQ(other.renderer->GetSceneHandle(), 0);
    // The first boundary ends the frame in which the survivor was seen, the second a frame without
    // a sighting, so its visibility has run out before the next pass.
    scene->EndFrameVisibility();
    scene->EndFrameVisibility();
    Destroy(other);
  }
}

TEST_F(RendererTest, DisabledInsideWillRenderIsSkippedByLaterCameras) {
  RenderedObject& a = Make(Vector3f(0, 0, 0), true, true);
  UpdateAllRenderers();
  a.listener->action = [&](const std::string& event) {
    if (event == "willrender") a.renderer->SetEnabled(false);
  };
  TestCamera first, second;
  first.Cull(BoxCullingParameters(10));
  // The node is still counted, yet the second camera must skip it; only ApplyPendingRemovals takes
  // it out of the list.
  EXPECT_EQ(scene->GetNodeCount(), 1) << "only marked while locked";
  second.Cull(BoxCullingParameters(10));
  EXPECT_TRUE(second.visible.empty());
  scene->ApplyPendingRemovals();
  EXPECT_EQ(scene->GetNodeCount(), 0);
}

TEST_F(RendererTest, InvisibleHandlerThatDisablesStillStepsTheMovedNode) {
  RenderedObject& a = Make(Vector3f(0, 0, 0));
  RenderedObject& b = Make(Vector3f(1, 0, 0));
  UpdateAllRenderers();
  TestCamera cam;
  cam.Cull(BoxCullingParameters(10));
  scene->EndFrameVisibility();
  TakeEvents(a);
  TakeEvents(b);
  // If a sits in slot 0, disabling it inside the handler moves b into that slot while the scene is
  // walking the nodes. The walk must look at the slot again, or b would miss its "invisible".
  a.listener->action = [&](const std::string& event) {
    if (event == "invisible") a.renderer->SetEnabled(false);
  };
  scene->EndFrameVisibility();  // neither seen in the frame that just ended
  EXPECT_EQ(TakeEvents(a), Strings{"invisible"});
  EXPECT_EQ(TakeEvents(b), Strings{"invisible"}) << "moved into the visited place";
  EXPECT_EQ(scene->GetNodeCount(), 1);
}

TEST_F(RendererTest, RecursiveCullAndFlushErrors) {
  RenderedObject& a = Make(Vector3f(0, 0, 0), true, true);
  UpdateAllRenderers();
  TestCamera cam;
  LogCapture log;
  a.listener->action = [&](const std::string& event) {
    if (event == "willrender") {
      VisibleNodes inner;
      CullingParameters p = BoxCullingParameters(10);
      // Reuses the culler whose cull is still running: the call must log an error and leave the
      // inner list empty, and the Flush after it must be refused as well.
      cam.culler.Cull(p, nullptr, inner);
      EXPECT_TRUE(inner.empty());
      cam.culler.Flush();
    }
  };
  cam.Cull(BoxCullingParameters(10));
  EXPECT_TRUE(log.Contains("Recursive culling with the same camera is not possible"));
  EXPECT_TRUE(log.Contains("Flushing Culler but we havent completed rendering", true));
  log.Clear();
  // Without the handler the same culler must work again, which shows that the refused calls left
  // no state behind.
  a.listener->action = nullptr;
  cam.Cull(BoxCullingParameters(10));
  cam.culler.Flush();
  EXPECT_TRUE(cam.visible.empty());
  EXPECT_TRUE(log.Records().empty());
  EXPECT_FALSE(IsRenderingOrCulling());
}

TEST_F(RendererTest, IntermediateRenderersAreCulledAndCleared) {
  IntermediateRenderers& list = scene->GetIntermediateRenderers();
  list.ClearFrom(0);
  EXPECT_EQ(list.size(), 0u);
  Matrix4x4f m;
  m.SetTranslate(Vector3f(0, 0, 1));
  // The test never deletes these renderers: they are handed to the list and dropped through its
  // clear calls.
  list.Add(new IntermediateRenderer(m, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), nullptr, 0));
  // The next two span z 99 to 101, outside the box of 10, so only the first one can be seen.
  m.SetTranslate(Vector3f(0, 0, 100));
  list.Add(new IntermediateRenderer(m, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), nullptr, 0));
  list.Add(new IntermediateRenderer(m, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), nullptr, 0));
  // Consecutive blocks of the renderers' pool are as aligned as heap allocations.
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list[i]) % alignof(std::max_align_t), 0u) << i;
  TestCamera cam;
  cam.Cull(BoxCullingParameters(10));
  ASSERT_EQ(cam.visible.size(), 1u);
  EXPECT_FLOAT_EQ(cam.visible[0].transformInfo.worldAABB.m_Center.z, 1.0f);
  // Drops the entries from index 1 on and keeps the first.
  list.ClearFrom(1);
  EXPECT_EQ(list.size(), 1u);
  scene->ClearIntermediateRenderers();
  EXPECT_EQ(list.size(), 0u);
}

// A test kit with a trivial data format: "PVS1", object count, portal count, then each object's
// user index; every query returns all objects, unfrustum-tested.
struct TestData {
  std::vector<int> users;
  int portals = 0;
};
class TestOcclusionKit : public OcclusionKit {
 public:
  // The header takes 12 bytes: tag, object count and portal count, 4 bytes each. The user indices
  // follow, so four objects make 12 + 16 = 28 bytes.
  OcclusionData* LoadData(const uint8_t* bytes, int count) override {
    if (count < 12 || std::memcmp(bytes, "PVS1", 4) != 0) return nullptr;
    auto* data = new TestData();
    int objects = 0;
    std::memcpy(&objects, bytes + 4, 4);
    std::memcpy(&data->portals, bytes + 8, 4);
    data->users.resize(objects);
    std::memcpy(data->users.data(), bytes + 12, 4 * objects);
    // The opaque handle is really a TestData pointer; the accessors and FreeData depend on casting
    // it back to that type.
    return reinterpret_cast<OcclusionData*>(data);
  }
  void FreeData(OcclusionData* data) override { delete reinterpret_cast<TestData*>(data); }
  std::vector<uint8_t> SaveData(const OcclusionData&) override { return {}; }
  int GetObjectCount(const OcclusionData& d) override {
    return static_cast<int>(reinterpret_cast<const TestData&>(d).users.size());
  }
  int GetPortalCount(const OcclusionData& d) override {
    return reinterpret_cast<const TestData&>(d).portals;
  }
  int GetObjectUserIndex(const OcclusionData& d, int i) override {
    return reinterpret_cast<const TestData&>(d).users[i];
  }
  int GetPortalUserIndex(const OcclusionData&, int) override { return -1; }
  int GetPortalBufferSize(const OcclusionData& d) override {
    // One bit per portal, rounded up to whole 32-bit words and given in bytes: 0 portals need 0, 1
    // needs 4 and 33 need 8.
    return (GetPortalCount(d) + 31) / 32 * 4;
  }
  // The kit itself serves as the query and remembers the object count, so it supports one set of
  // data at a time and DestroyQuery has nothing to free.
  OcclusionQuery* MakeQuery(const OcclusionData& d, void*) override {
    queryObjects = GetObjectCount(d);
    return reinterpret_cast<OcclusionQuery*>(this);
  }
  void DestroyQuery(OcclusionQuery*) override {}
  void SetPortalStates(OcclusionQuery*, uint32_t*, int) override {}
  OcclusionBuffer* MakeBuffer(void* storage) override {
    return static_cast<OcclusionBuffer*>(storage);
  }
  void AttachBuffer(OcclusionQuery*, OcclusionBuffer*) override {}
  void DetachBuffer(OcclusionQuery*) override {}
  bool Query(OcclusionQuery*, uint32_t, const OcclusionCamera&, std::vector<int>& v) override {
    v.clear();
    for (int i = 0; i < queryObjects; ++i) v.push_back(i);
    ++queries;
    return false;
  }
  // Hides boxes that start at x = 50 or beyond: an object at x = 60 has its minimum at 59.5 and
  // fails, one at x = 2 passes.
  bool IsBoxVisible(OcclusionBuffer*, const Vector3f& min, const Vector3f&) override {
    return min.x < 50;
  }
  int queryObjects = 0;
  int queries = 0;
};

}  // namespace

// Builds a data block in the kit's format and fills the scene's binding array directly. It stands
// outside the unnamed namespaces, so it has external linkage and can be named elsewhere.
struct SceneTestAccess {
  static void Load(Korva::Scene& scene, const std::vector<int>& users,
                   const std::vector<Object*>& objects) {
    std::vector<uint8_t> bytes(12 + 4 * users.size());
    std::memcpy(bytes.data(), "PVS1", 4);
    const int count = static_cast<int>(users.size()), portals = 0;
    std::memcpy(&bytes[4], &count, 4);
    std::memcpy(&bytes[8], &portals, 4);
    std::memcpy(&bytes[12], users.data(), 4 * users.size());
    scene.LoadPVSData(bytes);
    scene.m_PVSObjectsArray.clear();
    for (Object* o : objects) scene.m_PVSObjectsArray.push_back(PPtr<Object>(o));
    // Marks the bindings as stale; the test then expects BeginFrameRendering to rebuild them.
    scene.m_RebuildPVS = true;
  }
};

namespace {

TEST_F(RendererTest, PVSBindingsPlaceObjectsAtTheirIndexWithPlaceholders) {
  scene->RebuildPVSBindings();
  EXPECT_FALSE(scene->HasQueryObject()) << "no data, no query object";

  TestOcclusionKit kit;
  SetOcclusionKit(&kit);
  RenderedObject& a = Make(Vector3f(0, 0, 0));
  RenderedObject& b = Make(Vector3f(1, 0, 0));
  RenderedObject& c = Make(Vector3f(2, 0, 0));
  RenderedObject& d = Make(Vector3f(60, 0, 0));
  UpdateAllRenderers();
  // Each entry of the first list is an index into the second. Node 0 takes entry 1 (b), node 1
  // takes entry 0 (a), node 2 takes the null entry and becomes a placeholder, and 7 is past the
  // three entries. With c and d behind them that makes five nodes.
  SceneTestAccess::Load(*scene, {1, 0, 2, 7}, {a.renderer, b.renderer, nullptr});
  scene->BeginFrameRendering();
  ASSERT_TRUE(scene->HasQueryObject());
  EXPECT_EQ(b.renderer->GetSceneHandle(), 0);
  EXPECT_EQ(a.renderer->GetSceneHandle(), 1);
  EXPECT_EQ(scene->GetNode(2).renderer, nullptr);
  EXPECT_EQ(scene->GetNode(2).pvsIndex, 2);
  EXPECT_EQ(scene->GetNodeCount(), 5) << "object 3's user index is outside the array: no node";
  EXPECT_GT(c.renderer->GetSceneHandle(), 2);
  EXPECT_GT(d.renderer->GetSceneHandle(), 2);

  TestCamera cam;
  // The box reaches to 100, so d at x = 60 is inside the planes and only the occlusion test can
  // hide it.
  cam.Cull(BoxCullingParameters(100));
  EXPECT_EQ(kit.queries, 1);
  EXPECT_TRUE(cam.Sees(a.renderer));
  EXPECT_TRUE(cam.Sees(b.renderer));
  EXPECT_TRUE(cam.Sees(c.renderer));
  EXPECT_FALSE(cam.Sees(d.renderer)) << "dynamic objects go through the box test";

  // PVS slots never move: removing one only empties it.
  a.renderer->SetEnabled(false);
  EXPECT_EQ(scene->GetNodeCount(), 5);
  EXPECT_EQ(scene->GetNode(1).renderer, nullptr);
  for (auto& o : objects) Destroy(*o);
  objects.clear();
  // The order matters: the slot is emptied before its scene dies, and the scene, which holds data
  // made by the kit, is destroyed while the kit is still set. A new scene is then installed for
  // the fixture, and the local kit is unset before it goes out of scope.
  SetManagerInContext(kSceneSlot, nullptr);
  DestroyObjectNow(scene);
  scene = NewObject<Korva::Scene>();
  SetManagerInContext(kSceneSlot, scene);
  SetOcclusionKit(nullptr);
}

}  // namespace
