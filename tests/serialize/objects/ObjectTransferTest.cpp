// The object model's stored forms through the passes: scene objects and transforms against the
// struct-made golden images, in full and as the cloning passes see them.
#include <gtest/gtest.h>

#include "ObjectModelTestEnvironment.h"
#include "SerializeTestSupport.h"
#include "baseclasses/GameObject.h"
#include "graphics/GraphicsClasses.h"
#include "graphics/Transform.h"

using namespace serialize_test;

namespace {

// Reads golden byte images into live objects, checks the values through their accessors, and
// writes the objects back to compare the bytes, once in full and once with the clone option. This
// variable exists for its initializer, which hands over the environment setup during static
// initialization, before a test body runs. The helpers below go through VirtualTransfer, for which
// the transfer functions of the tested classes are registered here.
[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&RegisterGraphicsClasses, [] {
  RegisterObjectTransferFunctions<Korva::GameObject>();
  RegisterObjectTransferFunctions<Korva::Component>();
  RegisterObjectTransferFunctions<Transform>();
});

// Returns the bytes the object writes under the given options. The cached writer must be attached
// before the transfer and completed after it, so that the copy taken at the end holds the finished
// output.
Bytes WriteObject(Object& object, TransferOptions options) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer(options, options & kTransferCloneObject ? -2 : 0);
  transfer.GetCachedWriter().InitWrite(writer);
  object.VirtualTransfer(transfer);
  transfer.GetCachedWriter().CompleteWriting();
  return CopyWritten(writer);
}

// Fills the object from the bytes, served in blocks of the writer's cache size, and returns the
// position where reading ended. Callers compare it with the image size to show that the image was
// used up exactly. The blocks are declared before the transfer so that they outlive the reader
// using them.
size_t ReadObject(const Bytes& bytes, Object& object, TransferOptions options) {
  BlockedBytes blocks(bytes, BlockMemoryCacheWriter::kCacheSize);
  BinaryReadTransfer transfer(options);
  transfer.GetCachedReader().Init(blocks.Reader(), 0, bytes.size());
  object.VirtualTransfer(transfer);
  return transfer.GetCachedReader().End();
}

TEST(ObjectTransferTest, SceneObjectMatchesItsImageAndClonesLeaveTheComponentsOut) {
  Korva::GameObject* go = NewObject<Korva::GameObject>();
  const Bytes& golden = Golden("gameobject");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadObject(golden, *go, 0), golden.size());
  EXPECT_STREQ(go->GetName(), "Hero");
  EXPECT_EQ(go->GetLayer(), 5u);
  EXPECT_EQ(go->GetTag(), 7);
  ASSERT_EQ(go->GetComponentCount(), 2);
  EXPECT_EQ(go->GetComponentClassIDAtIndex(1), 23);
  EXPECT_EQ(go->GetComponentContainer()[1].second.GetInstanceID(), 22);
  // The object now holds what the image held, so writing it must give back the same bytes; a field
  // dropped or reordered on either side shows up here.
  EXPECT_EQ(WriteObject(*go, 0), golden);
  EXPECT_EQ(WriteObject(*go, kTransferCloneObject), Golden("gameobject_clone"));

  TypeTree tree;
  GenerateTypeTree(*go, &tree);
  EXPECT_EQ(tree.m_Name, "Base");
  EXPECT_EQ(tree.m_Type, "GameObject");
  EXPECT_EQ(tree.m_Version, 3);
  std::vector<std::string> names;
  for (const TypeTree& child : tree.m_Children) names.push_back(child.m_Name);
  // The list pins both the set of stored fields and their order, which is the order of their bytes
  // in the image.
  EXPECT_EQ(names,
            std::vector<std::string>({"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"}));
  EXPECT_EQ(tree.FindChild("m_Component.Array.data.second")->m_Type, "PPtr<Component>");
  EXPECT_EQ(tree.FindChild("m_Component")->m_MetaFlag, kComponentLinkMetaFlags);
  DestroyObjectNow(go);
}

TEST(ObjectTransferTest, TransformMatchesItsImageAndClonesKeepOnlyTheLocalValues) {
  Transform* transform = NewObject<Transform>();
  const Bytes& golden = Golden("transform");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(ReadObject(golden, *transform, 0), golden.size());
  EXPECT_TRUE(transform->GetLocalPosition() == Vector3f(1, 2, 3));
  EXPECT_TRUE(transform->GetLocalScale() == Vector3f(2, 2, 2));
  // The squared length of this rotation is 0.0625 + 0.25 + 0.5625 + 1 = 1.875, so it is not a unit
  // quaternion. Getting it back unchanged shows that reading does not normalize it, which the byte
  // comparison below relies on too.
  EXPECT_TRUE(transform->GetLocalRotation() == Quaternionf(0.25f, -0.5f, 0.75f, 1.0f));
  EXPECT_EQ(transform->GetChildrenCount(), 2);
  EXPECT_EQ(transform->GetGameObjectReference().GetInstanceID(), 30);
  EXPECT_EQ(WriteObject(*transform, 0), golden);
  EXPECT_EQ(WriteObject(*transform, kTransferCloneObject), Golden("transform_clone"));

  // A clone's read fills the local values and leaves the links as they are.
  Transform* clone = NewObject<Transform>();
  // Uses a fresh transform, so the empty links checked afterwards cannot be left over from the
  // full read. The clone option has to match the one the image was written with, because it
  // decides which fields are present.
  EXPECT_EQ(ReadObject(Golden("transform_clone"), *clone, kTransferCloneObject),
            Golden("transform_clone").size());
  EXPECT_TRUE(clone->GetLocalPosition() == Vector3f(1, 2, 3));
  EXPECT_EQ(clone->GetChildrenCount(), 0);
  EXPECT_EQ(clone->GetGameObjectReference().GetInstanceID(), 0);

  TypeTree tree;
  GenerateTypeTree(*transform, &tree);
  EXPECT_EQ(tree.m_Type, "Transform");
  // Masking first lets the node carry other flags while still requiring the full set of value-type
  // bits.
  EXPECT_EQ(tree.FindChild("m_LocalRotation")->m_MetaFlag & kTransferValueTypeMask,
            kTransferValueTypeMask);
  EXPECT_EQ(tree.FindChild("m_Children.Array.data")->m_Type, "PPtr<Transform>");

  DestroyObjectNow(clone);
  DestroyObjectNow(transform);
}

}  // namespace
