/*
 * Sets the class-id count and then records class callbacks one class at a time. GameObject comes
 * first, with an initialize callback besides its register one, and Component second; the remaining
 * classes go through a table handed to RegisterClassesInIdOrder.
 */
#include "baseclasses/BaseClasses.h"

#include "baseclasses/NotificationManager.h"
#include "baseclasses/StubClassKit.h"

void RegisterBaseClasses() {
  Object::SetMaximumClassID(kMaximumClassID);
  Object::RegisterClassCallbacks(Korva::GameObject::kClassID, &Korva::GameObject::RegisterClass,
                                 &Korva::GameObject::InitializeClass, nullptr);
  Object::RegisterClassCallbacks(Korva::Component::kClassID, &Korva::Component::RegisterClass,
                                 nullptr, nullptr);
  // The rest in ascending id order: the kit's real classes and the stand-ins.
  const RealClassCallbacks real[] = {
      {LevelGameManager::kClassID, &LevelGameManager::RegisterClass},
      {Behaviour::kClassID, &Behaviour::RegisterClass},
      {GameManager::kClassID, &GameManager::RegisterClass},
      {EditorExtension::kClassID, &EditorExtension::RegisterClass},
      {NotificationManager::kClassID, &NotificationManager::RegisterClass},
      {NamedObject::kClassID, &NamedObject::RegisterClass},
  };
  // The count is computed from the array, so a row added to the table is registered without
  // another edit.
  RegisterClassesInIdOrder(real, sizeof(real) / sizeof(real[0]));
}
