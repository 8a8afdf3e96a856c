/*
 * Checks which fields objects hand to a transfer, in what order and with which types and flags. A
 * TransferRecorder passed to Transfer keeps a text line per step and the instance IDs of the
 * references it meets, and the tests compare both with literal lists. Other tests cover the
 * compile-time SerializeTraits and the dispatch from VirtualTransfer to functions registered per
 * class. Objects made through SceneScope clean themselves up, while those made directly are
 * destroyed at the end of their test.
 */
#include <gtest/gtest.h>

#include "ObjectModelFixture.h"
#include "TransferRecorder.h"
#include "baseclasses/Behaviour.h"
#include "baseclasses/EditorExtension.h"

using Korva::Component;
using Korva::GameObject;

TEST(Transfer, SceneObjectStoredForm) {
  SceneScope scope;
  GameObject& go = scope.NewGameObject("Hero");
  Component& light = scope.Add(go, 108);
  go.SetLayer(3);
  TransferRecorder recorder;
  go.Transfer(recorder);
  // Indentation shows nesting and the hex number holds the flags. Values are not recorded, so
  // layer 3 leaves no trace, but array sizes are: 1 for the single component and 4 for the letters
  // of "Hero".
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{
                                "Version 3",
                                "m_Component vector 0x10041",
                                "  Array Array 0x0 size 1",
                                "    data pair 0x0",
                                "      first SInt32 0x0",
                                "      second PPtr<Component> 0x0",
                                "        m_FileID SInt32 0x1",
                                "        m_PathID SInt32 0x1",
                                "m_Layer UInt32 0x0",
                                "m_Name string 0x0",
                                "  Array Array 0x0 size 4",
                                "m_Tag UInt16 0x0",
                                "m_IsActive UInt8 0x0",
                            }));
  EXPECT_EQ(recorder.references, std::vector<SInt32>{light.GetInstanceID()});
}

TEST(Transfer, CloningSkipsTheComponentLinks) {
  SceneScope scope;
  GameObject& go = scope.NewGameObject("Hero");
  Component& light = scope.Add(go, 108);
  // Each transfer gets its own recorder, so the three results can be compared separately.
  TransferRecorder goClone(kTransferCloneObject), lightClone(kTransferCloneObject), lightFull;
  go.Transfer(goClone);
  static_cast<Behaviour&>(light).Transfer(lightClone);
  static_cast<Behaviour&>(light).Transfer(lightFull);
  // In the full form index 1 is m_Component. With the clone flag that whole block is gone and
  // m_Layer follows the version line directly.
  EXPECT_EQ(goClone.lines[1], "m_Layer UInt32 0x0");
  EXPECT_TRUE(goClone.references.empty());
  EXPECT_EQ(lightFull.lines, (std::vector<std::string>{
                                 "m_GameObject PPtr<GameObject> 0x10041", "  m_FileID SInt32 0x1",
                                 "  m_PathID SInt32 0x1", "m_Enabled UInt8 0x101", "Align"}));
  // The clone loses just the three lines of the m_GameObject reference; the enabled byte and its
  // alignment stay.
  EXPECT_EQ(lightClone.lines, (std::vector<std::string>{"m_Enabled UInt8 0x101", "Align"}));
}

TEST(Transfer, RemappedReferencesAreStoredUnresolved) {
  SceneScope scope;
  GameObject& go = scope.NewGameObject("Hero");
  Component& light = scope.Add(go, 108);
  GameObject& other = scope.NewGameObject("Other");
  TransferRecorder remap;
  // The recorder calls this for the component's link to its game object and stores the returned ID
  // in place of the old one.
  remap.remap = [&](SInt32 id, TransferMetaFlags flags) {
    EXPECT_EQ(flags, kComponentLinkMetaFlags);
    EXPECT_EQ(id, go.GetInstanceID());
    return other.GetInstanceID();
  };
  static_cast<Component&>(light).Transfer(remap);
  // Only the new ID is stored at first. GetGameObjectPtr below then finds the object by that ID,
  // so the order of these checks matters.
  EXPECT_FALSE(light.GetGameObjectReference().IsResolved());
  EXPECT_EQ(light.GetGameObjectReference().GetInstanceID(), other.GetInstanceID());
  EXPECT_EQ(light.GetGameObjectPtr(), &other);
  // Puts the true owner back. SceneScope detaches a component through this link, and "Other" never
  // listed the light, so "Hero" would keep an entry for a destroyed component.
  light.SetGameObjectInternal(&go);
}

TEST(Transfer, NamedObjectStoresItsName) {
  Object* texture = Object::CreateObjectOfClass(28, 0, kMemBaseObject, kCreateObjectLocked);
  texture->SetName("grass");
  TransferRecorder recorder;
  static_cast<NamedObject*>(texture)->Transfer(recorder);
  EXPECT_EQ(recorder.lines,
            (std::vector<std::string>{"m_Name string 0x1", "  Array Array 0x0 size 5"}));
  DestroyObjectNow(texture);
}

TEST(Transfer, TraitsOfLeavesAndContainers) {
  EXPECT_STREQ(SerializeTraits<bool>::GetTypeString(), "bool");
  EXPECT_STREQ(SerializeTraits<SInt16>::GetTypeString(), "SInt16");
  EXPECT_STREQ(SerializeTraits<double>::GetTypeString(), "double");
  EXPECT_EQ(SerializeTraits<double>::kByteSize, 8);
  // Arrays of the one-byte types UInt8 and char align after their elements, whichever container
  // holds them; arrays of float do not.
  EXPECT_TRUE(SerializeTraits<std::vector<UInt8>>::kAlignAfterElements);
  EXPECT_FALSE(SerializeTraits<std::vector<float>>::kAlignAfterElements);
  EXPECT_TRUE(SerializeTraits<dynamic_array<char>>::kAlignAfterElements);
  EXPECT_STREQ(SerializeTraits<dynamic_array<int>>::GetTypeString(), "vector");
  // The extra parentheses keep the comma in std::map<int, float> from splitting the macro's
  // arguments.
  EXPECT_STREQ((SerializeTraits<std::map<int, float>>::GetTypeString()), "map");
  EXPECT_STREQ(SerializeTraits<std::set<int>>::GetTypeString(), "set");
  EXPECT_TRUE(SerializeTraits<PPtr<Component>>::kKind == TransferKind::kReference);
  EXPECT_STREQ(SerializeTraits<PPtr<Component>>::GetTypeString(), "PPtr<Component>");
}

namespace {
// Stands in for the write pass: the dispatch only passes the reference on.
std::vector<int> g_TransferredClasses;
// Must not touch the transfer argument, which the test below binds to a plain int.
void RecordWrite(Object& object, BinaryWriteTransfer&) {
  g_TransferredClasses.push_back(object.GetClassIDVirtual());
}
}  // namespace

TEST(Transfer, VirtualTransferUsesTheNearestRegisteredClass) {
  ObjectTransferFunctions functions;
  functions.write = &RecordWrite;
  // Registered for NamedObject and not for class 28, so the texture finds it only by going up its
  // base classes.
  Object::RegisterTransferFunctions(NamedObject::kClassID, functions);
  Object* texture = Object::CreateObjectOfClass(28, 0, kMemBaseObject, kCreateObjectLocked);
  Object* gameObject = NewObject<GameObject>();
  int pass = 0;
  BinaryWriteTransfer& write = *reinterpret_cast<BinaryWriteTransfer*>(&pass);
  texture->VirtualTransfer(write);
  gameObject->VirtualTransfer(write);  // no class on its chain has one: nothing
  // One entry proves that the game object called nothing, and 28 shows that the function receives
  // the real object and not the class it was registered for.
  EXPECT_EQ(g_TransferredClasses, std::vector<int>{28});
  // The registration outlives the test, so an empty set takes its place.
  Object::RegisterTransferFunctions(NamedObject::kClassID, ObjectTransferFunctions());
  DestroyObjectNow(texture);
  DestroyObjectNow(gameObject);
}
