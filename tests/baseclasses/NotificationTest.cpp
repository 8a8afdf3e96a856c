/*
 * Tests registering callbacks for a notification, posting it and removing the registrations again.
 * An entry combines a callback, a user data pointer and an optional target object; posting looks
 * entries up by target, and removal goes by user data, optionally narrowed to one target's
 * instance id. The manager is shared between tests, so each test removes what it added before its
 * local user data goes out of scope.
 */
#include <gtest/gtest.h>

#include "ObjectModelFixture.h"
#include "baseclasses/NotificationManager.h"

namespace {

// Global because the callback is a plain function and cannot capture a local list; each test
// clears it first. A poster may be destroyed after it is recorded, so its pointer may be compared
// but not followed.
std::vector<std::pair<Object*, void*>> g_NotifiedCalls;

void Record(Object* poster, void* userData, NotificationManager::Entry&) {
  g_NotifiedCalls.push_back({poster, userData});
}

}  // namespace

TEST(NotificationManager, PostCallsOnlyTheFirstRegistrationForTheTarget) {
  NotificationManager& manager = *GetNotificationManager();
  g_NotifiedCalls.clear();
  int first = 1, second = 2;
  Object* light = Object::CreateObjectOfClass(108, 0, kMemBaseObject, kCreateObjectLocked);
  manager.AddNotification(kOnDestroyedComponent, &Record, &first, light);
  // A second registration for the same target is stored but stays silent while the first exists.
  // It still counts and has to be removed separately.
  manager.AddNotification(kOnDestroyedComponent, &Record, &second, light);
  manager.PostNotification(kOnDestroyedComponent, light);
  manager.PostNotification(kOnDestroyedComponent, light);  // posting keeps the entry
  EXPECT_EQ(g_NotifiedCalls,
            (std::vector<std::pair<Object*, void*>>{{light, &first}, {light, &first}}));
  g_NotifiedCalls.clear();
  DestroyObjectNow(light);  // the component posts for itself
  EXPECT_EQ(g_NotifiedCalls.size(), 1u);
  EXPECT_EQ(g_NotifiedCalls[0].second, &first);
  // Destroying the target does not drop its registrations: both are still there to remove, and
  // they point at locals of this test.
  EXPECT_TRUE(manager.RemoveNotification(kOnDestroyedComponent, &first));
  EXPECT_TRUE(manager.RemoveNotification(kOnDestroyedComponent, &second));
  EXPECT_EQ(manager.GetRegistrationCount(kOnDestroyedComponent), 0u);
}

TEST(NotificationManager, RemoveByUserDataWhateverTheTarget) {
  NotificationManager& manager = *GetNotificationManager();
  g_NotifiedCalls.clear();
  int shared = 0, other = 0;
  Object* a = Object::CreateObjectOfClass(33, 0, kMemBaseObject, kCreateObjectLocked);
  Object* b = Object::CreateObjectOfClass(33, 0, kMemBaseObject, kCreateObjectLocked);
  manager.AddNotification(kOnDestroyedComponent, &Record, &shared, a);
  manager.AddNotification(kOnDestroyedComponent, &Record, &shared, b);
  // A null target is a target of its own: this entry is not called when a or b is destroyed, only
  // when null is posted.
  manager.AddNotification(kOnDestroyedComponent, &Record, &other, nullptr);
  // By target: only that target's registration goes.
  EXPECT_FALSE(manager.RemoveNotification(kOnDestroyedComponent, &other, a->GetInstanceID()));
  // Three entries become two: the one for b, which has the same user data, and the one without
  // target.
  EXPECT_TRUE(manager.RemoveNotification(kOnDestroyedComponent, &shared, a->GetInstanceID()));
  EXPECT_EQ(manager.GetRegistrationCount(kOnDestroyedComponent), 2u);
  // With no instance id given, the user data alone selects the entry, so the one for b goes. The
  // repeated call finds nothing and returns false.
  EXPECT_TRUE(manager.RemoveNotification(kOnDestroyedComponent, &shared));
  EXPECT_FALSE(manager.RemoveNotification(kOnDestroyedComponent, &shared));
  EXPECT_EQ(manager.GetRegistrationCount(kOnDestroyedComponent), 1u);
  DestroyObjectNow(a);
  DestroyObjectNow(b);
  EXPECT_TRUE(g_NotifiedCalls.empty());                      // nobody registered for them any more
  manager.PostNotification(kOnDestroyedComponent, nullptr);  // the entry without target
  ASSERT_EQ(g_NotifiedCalls.size(), 1u);
  EXPECT_EQ(g_NotifiedCalls[0].second, &other);
  EXPECT_TRUE(manager.RemoveNotification(kOnDestroyedComponent, &other));
  // Messages that are not notifications have no maps.
  EXPECT_FALSE(manager.RemoveNotification(kOnLayersChanged, &other));
}
