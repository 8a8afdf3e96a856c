// Animations that cull: by the renderers of their hierarchy (each renderer culls for one
// animation only) and by a box tested against each camera's cull through the scene.
#include "LogCapture.h"
#include "RendererTestKit.h"
#include "animation/Animation.h"
#include "renderer/AnimationCulling.h"
#include "renderer/Culler.h"

namespace {

class AnimationCullingTest : public RendererTest {
 protected:
  void TearDown() override {
    for (Animation* animation : animations)
      if (Object::LookupInstanceID(animation->GetInstanceID()) == animation) {
        animation->GetGameObjectPtr()->RemoveComponentAtIndex(
            animation->GetGameObjectPtr()->GetComponentCount() - 1);
        DestroyObjectNow(animation);
      }
    animations.clear();
    RendererTest::TearDown();
    EXPECT_EQ(GetAnimationCullingLinkCount(), 0);
  }
  Animation& AddAnimation(RenderedObject& object, int cullingType) {
    auto* animation = NewObject<Animation>();
    animation->Reset();
    object.gameObject->AttachComponent(*animation);
    animation->AwakeFromLoad(kAwakeCreatedAtRuntime);
    animation->SetCullingType(cullingType);
    animations.push_back(animation);
    return *animation;
  }
  // One frame's rendering: the nodes no cull saw last frame report first, then a camera culls.
  void Frame() {
    scene->BeginFrameRendering();
    CullingParameters parameters = BoxCullingParameters(10);
    culler.Cull(parameters, nullptr, visible);
  }

  std::vector<Animation*> animations;
  Culler culler;
  VisibleNodes visible;
};

TEST_F(AnimationCullingTest, RendererCullingFollowsAnyRendererOfTheHierarchy) {
  RenderedObject& root = Make(Vector3f(0, 0, 0));
  RenderedObject& child = Make(Vector3f(0, 0, 0));
  child.transform->SetParent(root.transform);
  UpdateAllRenderers();
  Animation& animation = AddAnimation(root, Animation::kCulling_BasedOnRenderers);
  EXPECT_FALSE(animation.IsVisible());

  child.renderer->RendererBecameVisible();
  EXPECT_TRUE(animation.IsVisible());
  root.renderer->RendererBecameVisible();
  child.renderer->RendererBecameInvisible();
  EXPECT_TRUE(animation.IsVisible()) << "the root's renderer is still seen";
  root.renderer->RendererBecameInvisible();
  EXPECT_FALSE(animation.IsVisible());

  // A destroyed renderer leaves the list; the other one still reports.
  Destroy(child);
  root.renderer->RendererBecameVisible();
  EXPECT_TRUE(animation.IsVisible());
}

TEST_F(AnimationCullingTest, ASecondAnimationOverTheSameRendererStopsCulling) {
  RenderedObject& root = Make(Vector3f(0, 0, 0));
  RenderedObject& child = Make(Vector3f(0, 0, 0));
  child.transform->SetParent(root.transform);
  Animation& first = AddAnimation(root, Animation::kCulling_BasedOnRenderers);
  LogCapture log;
  Animation& second = AddAnimation(child, Animation::kCulling_BasedOnRenderers);
  EXPECT_EQ(second.GetCullingType(), Animation::kCulling_AlwaysAnimate);
  EXPECT_EQ(log.Count("Multiple visibility culling animations in the same hierarchy, animation "
                      "culling for animation component in Object will be turned off."),
            1);
  EXPECT_EQ(first.GetCullingType(), Animation::kCulling_BasedOnRenderers);
  EXPECT_EQ(GetAnimationCullingLinkCount(), 1);
}

TEST_F(AnimationCullingTest, BoxCullingIsReportedByEachCull) {
  struct Case {
    int type;
    AABB userBox;
  } cases[] = {{Animation::kCulling_BasedOnUserBounds, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))},
               {Animation::kCulling_BasedOnClipBounds, AABB()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    RenderedObject& object = Make(Vector3f(0, 0, 0));
    Animation& animation = AddAnimation(object, c.type);
    animation.SetUserAABB(c.userBox);
    Frame();
    EXPECT_TRUE(animation.IsVisible());
    // The box moves with the transform: a frame whose cameras did not see it ends its
    // visibility when the next frame's rendering begins.
    object.transform->SetLocalPosition(Vector3f(50, 0, 0));
    Frame();
    Frame();
    EXPECT_FALSE(animation.IsVisible());
    object.transform->SetLocalPosition(Vector3f(0, 0, 0));
    Frame();
    EXPECT_TRUE(animation.IsVisible());
    animation.SetCullingType(Animation::kCulling_AlwaysAnimate);
    EXPECT_EQ(GetAnimationCullingLinkCount(), 0);
  }
}

}  // namespace
