/*
 * Tests how the render manager orders and updates its lists of cameras, renderables and render
 * callbacks. Cameras come from the fixture and enter or leave the lists as their depth, target
 * texture or enabled state demands, while renderables and behaviour nodes are registered by hand.
 * The tests then read the lists back, or run the callback walk, and compare the order.
 */
#include <utility>

#include "CameraTestKit.h"
#include "baseclasses/Behaviour.h"
#include "camera/Camera.h"
#include "textures/RenderTexture.h"

namespace {

using Strings = std::vector<std::string>;

// The list holds instance ids, so each one must still belong to a live object: the lookup result
// is dereferenced unchecked.
Strings Names(const RenderManager::CameraList& list) {
  Strings names;
  for (int id : list) names.push_back(Object::LookupInstanceID(id)->GetName());
  return names;
}

TEST_F(CameraTest, CamerasAreKeptInDepthOrderWithTiesAfter) {
  MakeCamera("a", 0);
  MakeCamera("b", -1);
  MakeCamera("c", 0);
  MakeCamera("d", 2);
  // Depths sort as -1, 0, 0, 2; c shares depth 0 with a and was made later, so it follows a.
  EXPECT_EQ(Names(manager->GetScreenCameras()), (Strings{"b", "a", "c", "d"}));
}

TEST_F(CameraTest, TargetTextureMovesACameraOffScreen) {
  CameraObject& a = MakeCamera("a", 5);
  MakeCamera("b", 0);
  RenderTexture* texture = NewObject<RenderTexture>();
  texture->Reset();
  a.camera->SetTargetTexture(texture);
  EXPECT_EQ(Names(manager->GetScreenCameras()), (Strings{"b"}));
  EXPECT_EQ(Names(manager->GetTextureCameras()), (Strings{"a"}));
  a.camera->SetTargetTexture(nullptr);
  EXPECT_EQ(Names(manager->GetScreenCameras()), (Strings{"b", "a"}));
  DestroyObjectNow(texture);
}

TEST_F(CameraTest, RemovingTheActiveCameraFallsBackToTheFirstOnScreen) {
  CameraObject& a = MakeCamera("a", 0);
  CameraObject& b = MakeCamera("b", 1);
  manager->SetActiveCamera(b.camera);
  // Disabling b takes away the active camera, so a takes over; once a is disabled too, no camera
  // is left and the result is null.
  b.camera->SetEnabled(false);
  EXPECT_EQ(manager->GetActiveCamera(), a.camera);
  a.camera->SetEnabled(false);
  EXPECT_EQ(manager->GetActiveCamera(), nullptr);
}

// A renderable that records the queue it was registered at.
struct QueueRenderable : Renderable {
  explicit QueueRenderable(int q, Strings* log) : queue(q), out(log) {}
  void RenderRenderable(const VisibleNodes&) override { out->push_back(std::to_string(queue)); }
  int queue;
  Strings* out;
};

TEST_F(CameraTest, RenderablesKeepInsertionOrderAmongEqualKeys) {
  Strings log;
  QueueRenderable a(3000, &log), b(1000, &log), c(3000, &log);
  manager->RegisterRenderable(3000, &a);
  manager->RegisterRenderable(1000, &b);
  manager->RegisterRenderable(3000, &c);
  std::vector<Renderable*> order;
  for (auto& entry : manager->GetRenderables()) order.push_back(entry.second);
  // Key 1000 leads although it was registered second, and the two entries at 3000 stay in the
  // order a, c.
  EXPECT_EQ(order, (std::vector<Renderable*>{&b, &a, &c}));
  manager->UnregisterRenderable(&a);
  EXPECT_EQ(manager->GetRenderables().size(), 2u);
}

TEST_F(CameraTest, OnRenderObjectWalkSkipsAddedAndRemoved) {
  // Behaviour itself is abstract: cameras stand in for the script behaviours.
  Behaviour* behaviours[3];
  std::vector<std::unique_ptr<ListNode<Behaviour>>> nodes;
  for (auto*& b : behaviours) {
    b = NewObject<Camera>();
    ASSERT_NE(b, nullptr);
    nodes.emplace_back(new ListNode<Behaviour>(b));
  }
  // The callback lambda captures nothing, so it reaches the test's data through these statics.
  static std::vector<Behaviour*> called;
  static std::vector<std::unique_ptr<ListNode<Behaviour>>>* allNodes;
  static RenderManager* theManager;
  called.clear();
  allNodes = &nodes;
  theManager = manager;
  manager->AddOnRenderObject(*nodes[0]);
  manager->AddOnRenderObject(*nodes[1]);
  RenderManager::SetOnRenderObjectFunc([](Behaviour& b) {
    called.push_back(&b);
    // Being static, the flag lets the list edits happen on the first call but not in the second
    // pass.
    static bool once = true;
    if (std::exchange(once, false)) {
      (*allNodes)[1]->RemoveFromList();                // removed during the walk: not called
      theManager->AddOnRenderObject(*(*allNodes)[2]);  // added during the walk: next pass
    }
  });
  manager->CallOnRenderObject();
  EXPECT_EQ(called, (std::vector<Behaviour*>{behaviours[0]}));
  called.clear();
  manager->CallOnRenderObject();
  EXPECT_EQ(called, (std::vector<Behaviour*>{behaviours[0], behaviours[2]}));
  RenderManager::SetOnRenderObjectFunc(nullptr);
  // The nodes refer to the behaviours, so they go first.
  nodes.clear();
  for (Behaviour* b : behaviours) DestroyObjectNow(b);
}

}  // namespace
