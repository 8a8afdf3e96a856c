/*
 * Brings the object model up in a fixed order and offers two ways to tear objects down between
 * tests. Registration and replacement of classes come before InitializeAllClasses, and the message
 * and manager tables are filled before the class callbacks run.
 */
#include "ObjectModelTestSetup.h"

#include <vector>

#include "FakeScriptHost.h"
#include "baseclasses/BaseClasses.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/NotificationManager.h"
#include "baseclasses/StubClassKit.h"

void StartObjectModelForTests(void (*replaceClasses)()) {
  // Only the first call in the process has an effect; a replaceClasses passed to a later call is
  // ignored.
  static bool started = false;
  if (started) return;
  started = true;
  RegisterBaseClasses();
  FakeScriptHost::RegisterClasses();
  // Runs after the fake script class is in place, so the caller can replace that one too.
  if (replaceClasses != nullptr) replaceClasses();
  Object::InitializeAllClasses();
  GetMessageHandler().InitializeMessageIdentifiers();
  GetManagerContext().InitializeClassIDs();
  Object::CallInitializeClassCallbacks();
  InitializeGameObjectMessageHandlers();
  // Global managers are loaded objects with positive ids; run-time ids stay free for the tests.
  SetManagerInContext(kNotificationManagerSlot,
                      Object::CreateObjectOfClass(NotificationManager::kClassID, 2, kMemBaseObject,
                                                  kCreateObjectLocked));
}

void DestroyAllGameManagers() {
  std::vector<Object*> managers;
  Object::FindObjectsOfType(GameManager::kClassID, &managers, false);
  for (Object* manager : managers) {
    Object::SetIsPersistent(manager, false);
    DestroyObjectNow(manager);
  }
  // Cleared afterwards so that no slot keeps a pointer to a destroyed manager.
  for (int slot = 0; slot < kManagerCount; ++slot) SetManagerInContext(slot, nullptr);
}

void DestroySceneObjectNow(Korva::GameObject& gameObject) {
  if (gameObject.IsActive()) gameObject.Deactivate(Korva::kWillDestroyGameObjectDeactivate);
  while (gameObject.GetComponentCount() > 0) {
    // Taking the last of three components, index 2, leaves 0 and 1 where they are.
    const int last = gameObject.GetComponentCount() - 1;
    Korva::Component& component = gameObject.GetComponentAtIndex(last);
    gameObject.RemoveComponentAtIndex(last);
    DestroyObjectNow(&component);
  }
  DestroyObjectNow(&gameObject);
}
