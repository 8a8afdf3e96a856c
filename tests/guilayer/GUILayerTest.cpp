// The GUI layer: the element list's queued changes, z order and per-camera layer masks, the
// half-open hit test, and cameras that draw their layer last.
#include "GUILayerTestKit.h"
#include "guilayer/GUILayer.h"
#include "scene/GameObjectUtility.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(GUILayerTest, CamerasDrawTheListedElementsInZOrderThroughTheirOwnMasks) {
  MakeCamera("wide", 0);
  Camera& narrow = MakeCamera("narrow", 1);
  narrow.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
  // Only bit 0 is set, so this camera draws elements on layer 0 and skips the one moved to layer
  // 5. Its half-width viewport is 0.5 * 64 = 32 pixels, which is where the "@32" entries come
  // from.
  narrow.SetCullingMask(1u << 0);
  auto& back = MakeElement<RecordingElement>("RecordingElement", Vector3f(0, 0, 1));
  back.GetGameObject().SetName("back");
  auto& front = MakeElement<RecordingElement>("RecordingElement", Vector3f(0, 0, -2));
  front.GetGameObject().SetName("front");
  auto& hidden = MakeElement<RecordingElement>("RecordingElement", Vector3f(0, 0, 0));
  hidden.GetGameObject().SetName("layer5");
  hidden.GetGameObject().SetLayer(5);
  manager->RenderCameras();
  // The wide camera has depth 0 and so logs its whole list before the narrow one at depth 1.
  // Within a camera the order follows z: -2, 0, 1.
  EXPECT_EQ(RecordingElement::Log(),
            (Strings{"front@64", "layer5@64", "back@64", "front@32", "back@32"}))
      << "lowest z first; the narrow camera does not see layer 5";
  EXPECT_EQ(GetGUIElementList()->GetElements().size(), 3u) << "an unseen element stays listed";

  // Enabled and disabled again before the next draw: the list is as it was.
  RecordingElement::Log().clear();
  // The remove and the add are both queued before a draw applies them, and together must leave
  // back listed exactly once.
  back.SetEnabled(false);
  back.SetEnabled(true);
  front.SetEnabled(false);
  manager->RenderCameras();
  EXPECT_EQ(RecordingElement::Log(), (Strings{"layer5@64", "back@64", "back@32"}));

  RecordingElement::Log().clear();
  narrow.QueryComponent<GUILayer>()->SetEnabled(false);
  manager->RenderCameras();
  EXPECT_EQ(RecordingElement::Log(), (Strings{"layer5@64", "back@64"})) << "a disabled layer";
}

TEST_F(GUILayerTest, AnElementDestroyedBetweenDrawsLeavesThroughItsQueuedRemove) {
  Camera& camera = MakeCamera("c");
  auto& element = MakeElement<RecordingElement>("RecordingElement", Vector3f(0, 0, 0));
  camera.Render(0);  // applies the add
  ASSERT_EQ(GetGUIElementList()->GetElements().size(), 1u);
  // Destruction only queues the remove. The next Render has to apply it before walking the list,
  // or it would reach a dead element.
  DestroyGameObjectHierarchy(element.GetGameObject());
  RecordingElement::Log().clear();
  camera.Render(0);
  EXPECT_TRUE(RecordingElement::Log().empty());
  EXPECT_TRUE(GetGUIElementList()->GetElements().empty());
}

TEST_F(GUILayerTest, HitTestIsHalfOpenOnBothAxes) {
  auto& element = MakeElement<RecordingElement>("RecordingElement", Vector3f(0, 0, 0));
  // The rectangle is x, y, width, height, so it spans 10 to 40 across and 20 to 60 up. The minimum
  // edges count as inside and the maximum edges as outside: x = 39.9 hits, x = 40 misses.
  element.rect = Rectf(10, 20, 30, 40);
  const Rectf camera(0, 0, kWidth, kHeight);
  const struct {
    Vector2f point;
    bool inside;
  } cases[] = {{{10, 20}, true},  {{39.9f, 59.9f}, true}, {{40, 30}, false},
               {{20, 60}, false}, {{9.99f, 30}, false},   {{20, 19.99f}, false}};
  for (const auto& c : cases)
    EXPECT_EQ(element.HitTest(c.point, camera), c.inside) << c.point.x << ", " << c.point.y;
}

}  // namespace
