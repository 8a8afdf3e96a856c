// The shortcut properties of scene objects and components as scripts read them: the first
// component of each kind, derived classes included, and null where there is none.
#include "ScriptEngineTestRuntime.h"
#include "animation/Animation.h"
#include "audio/AudioSource.h"
#include "baseclasses/GameObject.h"
#include "camera/Camera.h"
#include "dynamics/BoxCollider.h"
#include "dynamics/ConstantForce.h"
#include "dynamics/Joint.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "graphics/Transform.h"
#include "guilayer/GUIText.h"
#include "guilayer/GUITexture.h"
#include "legacyparticles/EllipsoidParticleEmitter.h"
#include "lighting/Light.h"
#include "mesh/Mesh.h"
#include "meshrenderers/SkinnedMeshRenderer.h"
#include "particles/ParticleSystem.h"
#include "scene/GameObjectUtility.h"
#include "script/ScriptingUtilities.h"

namespace {

class ComponentShortcutsTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    m_Physics = NewObject<PhysicsManager>();
    SetManagerInContext(kPhysicsManagerSlot, m_Physics);
    m_Physics->AwakeFromLoad(kAwakeFromLoad);
  }
  void TearDown() override {
    ScriptEngineTest::TearDown();
    SetManagerInContext(kPhysicsManagerSlot, nullptr);
    DestroyObjectNow(m_Physics);
  }
  PhysicsManager* m_Physics = nullptr;
};

TEST_F(ComponentShortcutsTest, EachShortcutFindsItsKind) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* script = AddScript("Receiver", &gameObject);
  EXPECT_EQ(CallStaticText("ShortcutApi", "FromObject", {GetMonoWrapper(gameObject)}),
            "null null null null null null null");
  for (int classID : {Rigidbody::kClassID, Camera::kClassID, Light::kClassID, Animation::kClassID,
                      ConstantForce::kClassID, AudioSource::kClassID, BoxCollider::kClassID}) {
    ASSERT_NE(AddComponent(*gameObject, classID), nullptr) << classID;
  }
  // The collider shortcut finds the box collider, a class derived from Collider.
  EXPECT_EQ(CallStaticText("ShortcutApi", "FromObject", {GetMonoWrapper(gameObject)}),
            "Rigidbody Camera Light Animation ConstantForce AudioSource BoxCollider");
  EXPECT_EQ(CallStaticText("ShortcutApi", "FromComponent", {GetMonoWrapper(script)}),
            "Rigidbody Camera Light Animation AudioSource BoxCollider");
}

// guiElement finds either kind of element; guiText and guiTexture only their own.
TEST_F(ComponentShortcutsTest, GuiShortcutsFindTheirElements) {
  Korva::GameObject* textObject = nullptr;
  MonoBehaviour* textScript = AddScript("Receiver", &textObject);
  ASSERT_NE(AddComponent(*textObject, GUIText::kClassID), nullptr);
  EXPECT_EQ(CallStaticText("ShortcutApi", "Gui",
                           {GetMonoWrapper(textObject), GetMonoWrapper(textScript)}),
            "GUIText GUIText null GUIText null");
  Korva::GameObject* textureObject = nullptr;
  MonoBehaviour* textureScript = AddScript("Receiver", &textureObject);
  ASSERT_NE(AddComponent(*textureObject, GUITexture::kClassID), nullptr);
  EXPECT_EQ(CallStaticText("ShortcutApi", "Gui",
                           {GetMonoWrapper(textureObject), GetMonoWrapper(textureScript)}),
            "null GUITexture GUITexture null GUITexture");
}

// The renderer shortcut finds a skinned mesh renderer, whose mesh and bones scripts set: bones
// are kept by instance id, a null element as no bone.
TEST_F(ComponentShortcutsTest, RendererShortcutAndSkinnedMeshRenderer) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* script = AddScript("Receiver", &gameObject);
  auto* skinned =
      static_cast<SkinnedMeshRenderer*>(AddComponent(*gameObject, SkinnedMeshRenderer::kClassID));
  ASSERT_NE(skinned, nullptr);
  Mesh* mesh = NewObject<Mesh>();
  Transform& bone = *gameObject->QueryComponent<Transform>();
  EXPECT_EQ(CallStaticText("ShortcutApi", "Renderers",
                           {GetMonoWrapper(gameObject), GetMonoWrapper(script),
                            GetMonoWrapper(mesh), GetMonoWrapper(&bone)}),
            "SkinnedMeshRenderer SkinnedMeshRenderer True");
  EXPECT_EQ(skinned->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
  ASSERT_EQ(skinned->GetBones().size(), 2u);
  EXPECT_EQ(skinned->GetBones()[0].GetInstanceID(), bone.GetInstanceID());
  EXPECT_EQ(skinned->GetBones()[1].GetInstanceID(), 0);
  Destroy(gameObject);
  DestroyObjectNow(mesh);
}

// particleEmitter finds the ellipsoid emitter, a class derived from ParticleEmitter (scripts see
// it as a ParticleEmitter).
TEST_F(ComponentShortcutsTest, ParticleShortcuts) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* script = AddScript("Receiver", &gameObject);
  EXPECT_EQ(CallStaticText("ShortcutApi", "Particles",
                           {GetMonoWrapper(gameObject), GetMonoWrapper(script)}),
            "null null null");
  ASSERT_NE(AddComponent(*gameObject, EllipsoidParticleEmitter::kClassID), nullptr);
  ASSERT_NE(AddComponent(*gameObject, ParticleSystem::kClassID), nullptr);
  EXPECT_EQ(CallStaticText("ShortcutApi", "Particles",
                           {GetMonoWrapper(gameObject), GetMonoWrapper(script)}),
            "ParticleEmitter ParticleEmitter ParticleSystem");
}

// hingeJoint finds the hinge (its rigidbody comes with it); networkView the network view, a
// component known by its class id only.
TEST_F(ComponentShortcutsTest, NetworkViewAndHingeJointShortcuts) {
  Korva::GameObject* gameObject = nullptr;
  AddScript("Receiver", &gameObject);
  EXPECT_EQ(CallStaticText("ShortcutApi", "NetworkAndJoint", {GetMonoWrapper(gameObject)}),
            "null null");
  ASSERT_NE(AddComponent(*gameObject, Korva::HingeJoint::kClassID), nullptr);
  ASSERT_NE(AddComponent(*gameObject, 148), nullptr);
  EXPECT_EQ(CallStaticText("ShortcutApi", "NetworkAndJoint", {GetMonoWrapper(gameObject)}),
            "NetworkView HingeJoint");
}

TEST_F(ComponentShortcutsTest, ADestroyedComponentRaises) {
  Korva::GameObject* gameObject = nullptr;
  MonoBehaviour* script = AddScript("Receiver", &gameObject);
  MonoObject* wrapper = GetMonoWrapper(script);
  Destroy(gameObject);
  EXPECT_EQ(CallStaticText("ShortcutApi", "Detached", {wrapper}), "NullReferenceException: ");
}

}  // namespace
