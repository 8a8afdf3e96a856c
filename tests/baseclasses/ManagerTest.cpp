/*
 * Checks the table that holds one manager object per slot, and the naming rules of managers and
 * named objects. A test creates an object by class id, stores it in a slot with
 * SetManagerInContext and reads it back. Destroying the object empties its slot, so the context,
 * which the tests share, keeps no pointer to a dead manager.
 */
#include <gtest/gtest.h>

#include "ObjectModelFixture.h"
#include "baseclasses/EditorExtension.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/NotificationManager.h"

TEST(ManagerContext, SlotsKnowTheirClasses) {
  const ManagerContext& context = GetManagerContext();
  struct Case {
    int slot;
    int classID;
  } cases[] = {
      {kPlayerSettingsSlot, 129},     {kInputManagerSlot, 13},   {kTagManagerSlot, 78},
      {kNotificationManagerSlot, 52}, {kNavMeshLayersSlot, 126}, {kSceneSlot, 29},
      {kRenderSettingsSlot, 104},     {kHaloManagerSlot, 127},   {kNavMeshSettingsSlot, 196}};
  for (const Case& c : cases) EXPECT_EQ(context.m_ManagerClassIDs[c.slot], c.classID) << c.slot;
  // The table above spot-checks fixed numbers; this loop covers every slot by turning its class
  // name back into an id, so the name list and the id list cannot drift apart.
  for (int slot = 0; slot < kManagerCount; ++slot)
    EXPECT_EQ(Object::StringToClassID(GetManagerSlotClassName(slot)),
              context.m_ManagerClassIDs[slot]);
  // Indices -1 and 23 give null instead of an object.
  EXPECT_EQ(GetManagerFromContext(-1), nullptr);
  EXPECT_EQ(GetManagerFromContext(23), nullptr);
  EXPECT_TRUE(IsInPlayMode());
}

TEST(ManagerContext, DestroyingAManagerClearsOnlyItsSlot) {
  Object* scene = Object::CreateObjectOfClass(29, 0, kMemBaseObject, kCreateObjectLocked);
  Object* time = Object::CreateObjectOfClass(5, 0, kMemBaseObject, kCreateObjectLocked);
  SetManagerInContext(kSceneSlot, scene);
  SetManagerInContext(kTimeManagerSlot, time);
  EXPECT_EQ(GetManagerFromContext(kSceneSlot), scene);
  // A slot that nothing was stored in reads as null, the same result as after its manager is
  // destroyed.
  EXPECT_EQ(GetManagerFromContext(kNetworkManagerSlot), nullptr);
  DestroyObjectNow(scene);
  EXPECT_EQ(GetManagerFromContext(kSceneSlot), nullptr);
  EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), time);
  EXPECT_NE(GetNotificationManager(), nullptr);
  // Destroying this one as well leaves its slot empty for whichever test runs next.
  DestroyObjectNow(time);
  EXPECT_EQ(GetManagerFromContext(kTimeManagerSlot), nullptr);
}

TEST(ManagerContext, ManagersAreNamedByTheirClass) {
  Object* global = Object::CreateObjectOfClass(47, 0, kMemBaseObject, kCreateObjectLocked);
  Object* level = Object::CreateObjectOfClass(157, 0, kMemBaseObject, kCreateObjectLocked);
  // No name was set on either object; the text comes from the class, 47 and 157 here.
  EXPECT_STREQ(global->GetName(), "QualitySettings");
  EXPECT_STREQ(level->GetName(), "LightmapSettings");
  auto* manager = static_cast<GameManager*>(global);
  EXPECT_EQ(manager->UnusedHook(), 0);
  DestroyObjectNow(global);
  DestroyObjectNow(level);
}

TEST(NamedObject, SetNameLeavesAnEqualNameUntouched) {
  Object* mesh = Object::CreateObjectOfClass(43, 0, kMemBaseObject, kCreateObjectLocked);
  auto* named = static_cast<NamedObject*>(mesh);
  EXPECT_STREQ(named->GetName(), "");
  named->SetName("a mesh with a name too long for the small-string buffer");
  // The address of the characters shows whether the second SetName replaced the buffer. A short
  // name would be stored inside the string object itself, where the address says nothing about a
  // reallocation.
  const char* storage = named->GetNameString().data();
  named->SetName("a mesh with a name too long for the small-string buffer");
  EXPECT_EQ(named->GetNameString().data(), storage);
  named->SetName("");
  EXPECT_EQ(named->GetNameString(), "");
  // Null is accepted and gives an empty name, just as "" does.
  named->SetName(nullptr);
  EXPECT_EQ(named->GetNameString(), "");
  DestroyObjectNow(mesh);
}
