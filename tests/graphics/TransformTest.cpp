#include <gtest/gtest.h>

#include <cmath>

#include "CallTrace.h"
#include "FakeScriptHost.h"
#include "ObjectModelTestSetup.h"
#include "TransferRecorder.h"
#include "baseclasses/StubClassKit.h"
#include "graphics/Transform.h"

namespace {

class GraphicsEnvironment : public testing::Environment {
 public:
  void SetUp() override { StartObjectModelForTests(&RegisterGraphicsClasses); }
};
[[maybe_unused]] testing::Environment* const g_Environment =
    testing::AddGlobalTestEnvironment(new GraphicsEnvironment());

// A scene object with a Transform and one scripted behaviour named after it.
struct Node {
  Korva::GameObject* gameObject;
  Transform* transform;
  FakeMonoBehaviour* behaviour;
  FakeScript script;
};

class TransformTest : public testing::Test {
 protected:
  Node& Make(const std::string& name, Node* parent = nullptr) {
    nodes.emplace_back(new Node());
    Node& node = *nodes.back();
    node.script.name = name;
    node.gameObject = NewObject<Korva::GameObject>();
    node.gameObject->SetName(name.c_str());
    node.transform = NewObject<Transform>();
    node.transform->Reset();
    node.gameObject->AttachComponent(*node.transform);
    node.behaviour = NewObject<FakeMonoBehaviour>();
    node.behaviour->SetScript(&node.script);
    node.gameObject->AttachComponent(*node.behaviour);
    if (parent != nullptr) node.transform->SetParent(parent->transform);
    return node;
  }
  void TearDown() override {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
      Node& node = **it;
      node.gameObject->RemoveComponentAtIndex(1);
      node.gameObject->RemoveComponentAtIndex(0);
      DestroyObjectNow(node.behaviour);
      DestroyObjectNow(node.transform);
      DestroyObjectNow(node.gameObject);
    }
  }
  std::vector<std::unique_ptr<Node>> nodes;
};

}  // namespace

TEST_F(TransformTest, IsTheRealClassForId4) {
  EXPECT_FALSE(IsStubClass(4));
  Object* object = Object::CreateObjectOfClass(4, 0, kMemBaseObject, kCreateObjectLocked);
  EXPECT_NE(dynamic_cast<Transform*>(object), nullptr);
  DestroyObjectNow(object);
}

TEST_F(TransformTest, SetActiveRecursivelyAwakesDescendantsFirstWithAllFlagsSet) {
  Node& root = Make("root");
  Node& child = Make("child", &root);
  Node& grandchild = Make("grandchild", &child);
  Node& sibling = Make("sibling", &root);
  bool allActiveAtFirstAwake = false;
  CallTrace trace;
  grandchild.script.messageMethods.clear();
  root.gameObject->SetActiveFlagRecursively(true);
  allActiveAtFirstAwake = root.gameObject->IsActive() && grandchild.gameObject->IsActive() &&
                          sibling.gameObject->IsActive();
  root.gameObject->SetActiveRecursively(true);
  EXPECT_TRUE(allActiveAtFirstAwake);
  EXPECT_EQ(trace.Entries(), (std::vector<std::string>{"Awake grandchild 8", "Awake child 8",
                                                       "Awake sibling 8", "Awake root 8"}));
  trace.Clear();
  root.gameObject->SetActiveFlagRecursively(false);
  root.gameObject->SetActiveRecursively(false);
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"Deactivate grandchild 0", "Deactivate child 0",
                                      "Deactivate sibling 0", "Deactivate root 0"}));
  EXPECT_FALSE(child.gameObject->IsActive());
}

TEST_F(TransformTest, ReportsTransformChangedBitWhenAComponentCanHandleIt) {
  Node& node = Make("n");
  node.gameObject->Activate();
  node.gameObject->UpdateSupportedMessages();
  EXPECT_EQ(node.transform->GetSupportedMessages(), 0u);
  Object* light = Object::CreateObjectOfClass(108, 0, kMemBaseObject, kCreateObjectLocked);
  node.gameObject->AttachComponent(*static_cast<Korva::Component*>(light));
  EXPECT_EQ(node.transform->GetSupportedMessages(), 8u);
  EXPECT_EQ(node.gameObject->GetSupportedMessages() & 8u, 8u);
  node.gameObject->RemoveComponentAtIndex(2);
  DestroyObjectNow(light);
  EXPECT_EQ(node.gameObject->GetSupportedMessages(), 0u);
}

TEST_F(TransformTest, HierarchyAndWorldValues) {
  Node& root = Make("root");
  Node& child = Make("child", &root);
  root.transform->SetLocalPosition(Vector3f(1, 2, 3));
  root.transform->SetLocalScale(Vector3f(2, 2, 2));
  child.transform->SetLocalPosition(Vector3f(1, 0, 0));
  EXPECT_EQ(child.transform->GetParent(), root.transform);
  ASSERT_EQ(root.transform->GetChildrenCount(), 1);
  EXPECT_EQ(&root.transform->GetChild(0), child.transform);
  Vector3f world = child.transform->GetPosition();
  EXPECT_FLOAT_EQ(world.x, 3);
  EXPECT_FLOAT_EQ(world.y, 2);
  child.transform->SetPosition(Vector3f(5, 2, 3));
  EXPECT_FLOAT_EQ(child.transform->GetLocalPosition().x, 2);
  Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f);
  root.transform->SetLocalRotation(quarter);
  child.transform->SetRotation(quarter);
  EXPECT_NEAR(child.transform->GetLocalRotation().w, 1.0f, 1e-6f);
  EXPECT_FALSE(root.transform->SetParent(child.transform));  // a cycle is refused
  child.transform->DetachFromFather();
  EXPECT_EQ(root.transform->GetChildrenCount(), 0);
  EXPECT_EQ(child.transform->GetParent(), root.transform);  // left as it is
  child.transform->SetParent(nullptr);
}

TEST_F(TransformTest, TransferSkipsTheHierarchyWhenCloning) {
  Node& root = Make("root");
  Make("child", &root);
  TransferRecorder full, clone(kTransferCloneObject);
  root.transform->Transfer(full);
  root.transform->Transfer(clone);
  auto names = [](const TransferRecorder& r) {
    std::vector<std::string> top;
    for (const std::string& line : r.lines)
      if (line[0] != ' ') top.push_back(line);
    return top;
  };
  EXPECT_EQ(names(full),
            (std::vector<std::string>{
                "m_GameObject PPtr<GameObject> 0x10041", "m_LocalRotation Quaternionf 0x200000",
                "m_LocalPosition Vector3f 0x200000", "m_LocalScale Vector3f 0x200000",
                "m_Children vector 0x0", "m_Father PPtr<Transform> 0x0"}));
  EXPECT_EQ(names(clone), (std::vector<std::string>{"m_LocalRotation Quaternionf 0x200000",
                                                    "m_LocalPosition Vector3f 0x200000",
                                                    "m_LocalScale Vector3f 0x200000"}));
}
