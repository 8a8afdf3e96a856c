// The Animation component and the animation manager: stored form, playing by name, layers and
// cross-fades, the queue and its clones, the state order, manager membership and the safe walk.
#include <functional>

#include "AnimationTestRig.h"
#include "LogCapture.h"
#include "TransferTestSupport.h"
#include "serialize/TypeTreeTransfer.h"

namespace {

std::function<void(AnimationEvent&)>* g_OnEvent = nullptr;
bool CallEvent(AnimationEvent& event, AnimationState&, Korva::Component*) {
  if (g_OnEvent != nullptr) (*g_OnEvent)(event);
  return true;
}

class AnimationComponentTest : public AnimationRigTest {
 protected:
  void TearDown() override {
    AnimationState::SetEventInvoker(nullptr);
    g_OnEvent = nullptr;
    AnimationRigTest::TearDown();
  }
  AnimationClip* Looping(const char* name) {
    AnimationClip* clip = NewClip(name);
    clip->SetWrapMode(kWrapLoop);
    AddPositionCurve(clip, "", Vector3f(), Vector3f(1, 0, 0));
    return clip;
  }
  AnimationClip* Once(const char* name, float end = 1.0f) {
    AnimationClip* clip = NewClip(name);
    AddPositionCurve(clip, "", Vector3f(), Vector3f(1, 0, 0), end);
    return clip;
  }
};

TEST_F(AnimationComponentTest, StoredLayout) {
  Korva::GameObject* root = NewSceneObject("root");
  Animation* animation = AddAnimation(root, {}, false);
  TypeTree tree;
  GenerateTypeTree(*animation, &tree);
  std::vector<std::string> names;
  for (const TypeTree& child : tree.m_Children) names.push_back(child.m_Name);
  EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Animation",
                                             "m_Animations", "m_WrapMode", "m_PlayAutomatically",
                                             "m_AnimatePhysics", "m_CullingType", "m_UserAABB"}));
  EXPECT_EQ(tree.m_Version, 3);
  const TypeTree* clip = tree.FindChild("m_Animation");
  EXPECT_EQ(clip->m_Type, "PPtr<AnimationClip>");
  EXPECT_EQ(clip->m_MetaFlag & 2048u, 2048u);
  EXPECT_EQ(tree.FindChild("m_PlayAutomatically")->m_MetaFlag & 2048u, 2048u);
  EXPECT_TRUE(tree.FindChild("m_AnimatePhysics")->m_MetaFlag & kAlignBytesFlag);
  EXPECT_EQ(tree.FindChild("m_UserAABB")->m_ByteSize, 24);
  // gameObject(8) enabled(1)+pad(3) clip(8) count(4) wrap(4) play(1) physics(1)+pad(2)
  // culling(4) box(24)
  animation->SetCullingType(2);
  animation->SetUserAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
  const transfer_test::Bytes bytes = transfer_test::WriteBytes(*animation);
  EXPECT_EQ(bytes.size(), 8u + 4 + 8 + 4 + 4 + 4 + 4 + 24);
}

TEST_F(AnimationComponentTest, PlayingByNameAndTheMessagesOfMissingStates) {
  Korva::GameObject* root = NewSceneObject("root");
  Animation* animation = AddAnimation(root, {Looping("walk"), nullptr, Looping("run")});
  EXPECT_EQ(animation->GetStateCount(), 2);
  LogCapture log;
  EXPECT_FALSE(animation->Play("jump", 0));
  EXPECT_EQ(log.Count("The animation state jump could not be played because it couldn't be "
                      "found!\nPlease attach an animation clip with the name 'jump' or call this "
                      "function only for existing animations."),
            1);
  EXPECT_TRUE(animation->Play("walk", 0));
  EXPECT_TRUE(animation->IsPlaying("walk"));
  EXPECT_TRUE(animation->IsPlayingAny());
  AnimationState foreign;
  foreign.Init("stranger", nullptr, 0.0, 0, false);
  animation->Blend(foreign, 1.0f, 0.3f);
  EXPECT_EQ(log.Count("The animation state  could not be played because it is not attached to "
                      "the animation component!\nYou have to provide an animation state that is "
                      "attached to the same animation component."),
            1);
}

TEST_F(AnimationComponentTest, NoClipsNeverJoinsTheManager) {
  Korva::GameObject* root = NewSceneObject("root");
  Animation* animation = AddAnimation(root, {});
  EXPECT_EQ(animation->GetStateCount(), 0);
  EXPECT_FALSE(animation->GetManagerNode().IsInList());
  EXPECT_FALSE(animation->IsPlayingAny());
}

TEST_F(AnimationComponentTest, CrossFadesStopTheirLayerOrAllLayers) {
  Korva::GameObject* root = NewSceneObject("root");
  Animation* animation = AddAnimation(root, {Looping("base"), Looping("upper"), Looping("b2")});
  animation->GetState("upper")->SetLayer(1);
  animation->Play("base", 0);
  animation->CrossFade("upper", 0.5f, 0);
  EXPECT_TRUE(animation->IsPlaying("base"));
  EXPECT_TRUE(animation->GetState("upper")->IsFading());
  animation->CrossFade("b2", 0.5f, Animation::kStopAll);
  EXPECT_TRUE(animation->GetState("base")->IsFading());
  EXPECT_TRUE(animation->GetState("upper")->IsFading());
  EXPECT_EQ(animation->GetState("upper")->GetTargetWeight(), 0.0f);
  // 0.001 is immediate: the others stop at once.
  animation->CrossFade("base", 0.001f, Animation::kStopAll);
  EXPECT_FALSE(animation->IsPlaying("upper"));
  EXPECT_FALSE(animation->IsPlaying("b2"));
  EXPECT_EQ(animation->GetState("base")->GetWeight(), 1.0f);
}

TEST_F(AnimationComponentTest, QueuedClonesWaitForWhatPlaysAndSortBeforeTheirParent) {
  Korva::GameObject* root = NewSceneObject("root");
  AnimationClip* idle = Looping("idle");
  AnimationClip* wave = Once("wave");
  Animation* animation = AddAnimation(root, {idle, wave});
  animation->Play("idle", 0);
  animation->UpdateAnimation(0.1);
  AnimationState* clone = animation->QueueCrossFade("wave", 0.0f, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), "wave - Queued Clone");
  EXPECT_EQ(clone->GetParentName(), "wave");
  EXPECT_EQ(clone->GetCurves(), animation->GetState("wave")->GetCurves());
  // A looping state never ends by itself: the entry waits.
  animation->UpdateAnimation(5.0);
  EXPECT_FALSE(clone->IsEnabled());
  EXPECT_EQ(animation->GetQueue().size(), 1u);
  // "wave - Queued Clone" compares greater than "wave": it comes first once sorted.
  std::vector<std::string> order;
  for (AnimationState* state : animation->GetStates()) order.push_back(state->GetName());
  EXPECT_EQ(order, (std::vector<std::string>{"wave - Queued Clone", "wave", "idle"}));
  animation->GetState("idle")->SetEnabled(false);
  animation->UpdateAnimation(5.1);
  EXPECT_TRUE(clone->IsEnabled());
  EXPECT_TRUE(animation->IsPlaying("wave"));
  EXPECT_TRUE(animation->GetQueue().empty());
  // The clone ends after its clip and is removed.
  animation->UpdateAnimation(7.0);
  animation->UpdateAnimation(7.1);
  EXPECT_EQ(animation->GetStateCount(), 2);
}

TEST_F(AnimationComponentTest, PlayWithModeQueueStartsAtOnceWhenNothingPlays) {
  Korva::GameObject* root = NewSceneObject("root");
  Animation* animation = AddAnimation(root, {Once("a")});
  EXPECT_TRUE(animation->Play("a", Animation::kQueue));
  EXPECT_FALSE(animation->IsPlaying("a"));
  animation->UpdateAnimation(0.0);
  EXPECT_TRUE(animation->IsPlaying("a"));
  // Stop empties the queue and removes every clone in the next update.
  animation->Play("a", Animation::kQueue);
  animation->Play("a", Animation::kQueue);
  animation->Stop();
  EXPECT_TRUE(animation->GetQueue().empty());
  animation->UpdateAnimation(0.1);
  EXPECT_EQ(animation->GetStateCount(), 1);
}

TEST_F(AnimationComponentTest, AQueuedCloneOfACloneSurvivesItsParentsRemoval) {
  Korva::GameObject* root = NewSceneObject("root");
  Animation* animation = AddAnimation(root, {Once("a")});
  animation->Play("a", 0);
  animation->UpdateAnimation(0.0);
  AnimationState* first = animation->QueueCrossFade("a", 0.0f, 0);
  animation->UpdateAnimation(1.5);  // "a" ends, the clone starts
  ASSERT_TRUE(first->IsEnabled());
  animation->QueueCrossFade(*first, 0.0f, 0);
  // Both clones end and go; the second shared the first's curves until its removal.
  for (double t = 1.6; t < 6.0; t += 0.5) animation->UpdateAnimation(t);
  EXPECT_EQ(animation->GetStateCount(), 1);
}

TEST_F(AnimationComponentTest, PlayDefaultFindsTheCloneFirstAfterSorting) {
  Korva::GameObject* root = NewSceneObject("root");
  AnimationClip* clip = Looping("idle");
  Animation* animation = AddAnimation(root, {clip});
  animation->SetClip(clip);
  AnimationState* clone = animation->QueueCrossFade("idle", 0.5f, 0);
  animation->UpdateAnimation(0.0);  // sorts
  ASSERT_TRUE(animation->PlayDefaultAnimation(0));
  EXPECT_TRUE(clone->IsEnabled());
}

TEST_F(AnimationComponentTest, ManagerListsAndPhysicsSteps) {
  Korva::GameObject* a = NewSceneObject("a");
  Korva::GameObject* b = NewSceneObject("b");
  Animation* frame = AddAnimation(a, {Looping("x")});
  Animation* physics = AddAnimation(b, {Looping("y")});
  physics->SetAnimatePhysics(true);
  frame->Play("x", 0);
  physics->Play("y", 0);
  EXPECT_EQ(m_Manager->GetUpdateList().size(), 1u);
  EXPECT_EQ(m_Manager->GetFixedUpdateList().size(), 1u);
  EXPECT_EQ(&*m_Manager->GetFixedUpdateList().front(), physics);
  // Disabling leaves; enabling joins again.
  frame->SetEnabled(false);
  EXPECT_TRUE(m_Manager->GetUpdateList().empty());
  frame->SetEnabled(true);
  EXPECT_EQ(m_Manager->GetUpdateList().size(), 1u);
  // Fixed steps advance only the physics list, each with the fixed-step time.
  m_Time->AdvanceTo(0.05);
  while (m_Time->NextFixedStep()) m_Manager->Update();
  EXPECT_GT(TransformOf(b).GetLocalPosition().x, 0.0f);
  EXPECT_EQ(TransformOf(a).GetLocalPosition().x, 0.0f);
  m_Manager->Update();
  EXPECT_GT(TransformOf(a).GetLocalPosition().x, 0.0f);
  // Deactivation stops the states and drops the binding.
  a->Deactivate();
  EXPECT_FALSE(frame->IsPlayingAny());
  EXPECT_TRUE(frame->GetBoundCurves().empty());
  EXPECT_TRUE(m_Manager->GetUpdateList().empty());
}

TEST_F(AnimationComponentTest, TheWalkSurvivesHandlersThatDestroyAndEnable) {
  // Three components; the first one's event destroys the second and enables a fourth.
  std::vector<Korva::GameObject*> objects;
  std::vector<Animation*> animations;
  for (int i = 0; i < 4; ++i) {
    objects.push_back(NewSceneObject(("o" + std::to_string(i)).c_str()));
    AnimationClip* clip = Looping(("c" + std::to_string(i)).c_str());
    if (i == 0) {
      AnimationEvent event;
      event.time = 0.0f;
      event.functionName = "act";
      clip->GetEvents().push_back(event);
      clip->AwakeFromLoad(0);
    }
    animations.push_back(AddAnimation(objects.back(), {clip}));
    animations.back()->Play(clip->GetName(), 0);
  }
  animations[3]->SetEnabled(false);
  std::function<void(AnimationEvent&)> act = [&](AnimationEvent&) {
    objects[1]->RemoveComponentAtIndex(objects[1]->GetComponentIndex(animations[1]));
    DestroyObjectNow(animations[1]);
    animations[3]->SetEnabled(true);
  };
  g_OnEvent = &act;
  AnimationState::SetEventInvoker(&CallEvent);
  TransformOf(objects[2]).SetLocalPosition(Vector3f(-5, 0, 0));
  TransformOf(objects[3]).SetLocalPosition(Vector3f(-5, 0, 0));
  m_Time->AdvanceTo(0.1);
  m_Manager->Update();
  g_OnEvent = nullptr;
  EXPECT_NE(TransformOf(objects[2]).GetLocalPosition().x, -5.0f);  // still updated
  EXPECT_EQ(TransformOf(objects[3]).GetLocalPosition().x, -5.0f);  // joined: next pass
  EXPECT_EQ(m_Manager->GetUpdateList().size(), 3u);
  m_Manager->Update();
  EXPECT_NE(TransformOf(objects[3]).GetLocalPosition().x, -5.0f);
}

TEST_F(AnimationComponentTest, AComponentDestroyedByItsOwnEventStopsItsUpdate) {
  Korva::GameObject* object = NewSceneObject("o");
  AnimationClip* clip = Looping("c");
  AnimationEvent event;
  event.time = 0.0f;
  event.functionName = "die";
  clip->GetEvents().push_back(event);
  clip->AwakeFromLoad(0);
  Animation* animation = AddAnimation(object, {clip});
  animation->Play("c", 0);
  std::function<void(AnimationEvent&)> die = [&](AnimationEvent&) {
    object->RemoveComponentAtIndex(object->GetComponentIndex(animation));
    DestroyObjectNow(animation);
  };
  g_OnEvent = &die;
  AnimationState::SetEventInvoker(&CallEvent);
  m_Time->AdvanceTo(0.1);
  m_Manager->Update();
  EXPECT_TRUE(m_Manager->GetUpdateList().empty());
}

TEST_F(AnimationComponentTest, PlayAutomaticallyOnAwake) {
  Korva::GameObject* root = NewSceneObject("root");
  AnimationClip* clip = Looping("idle");
  Animation* animation = AddAnimation(root, {clip}, false);
  animation->SetPlayAutomatically(true);
  animation->SetClip(clip);
  root->Activate();
  EXPECT_TRUE(animation->IsPlaying("idle"));
  // A default clip that no listed clip plays is reported.
  Korva::GameObject* other = NewSceneObject("other");
  Animation* second = AddAnimation(other, {Looping("walk")}, false);
  second->SetPlayAutomatically(true);
  second->SetClip(clip);
  LogCapture log;
  other->Activate();
  EXPECT_EQ(log.Count("Default clip could not be found in attached animations list."), 1);
}

}  // namespace
