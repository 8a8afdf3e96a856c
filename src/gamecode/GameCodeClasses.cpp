/*
 * Replaces the class callbacks of two classes: Behaviour also gets set-up and tear-down functions,
 * while DelayedCallManager has null for both.
 */
#include "gamecode/GameCodeClasses.h"

#include "gamecode/BehaviourManager.h"
#include "gamecode/CallDelayed.h"

void RegisterGameCodeClasses() {
  Object::ReplaceClassCallbacks(Behaviour::kClassID, &Behaviour::RegisterClass,
                                &InitializeBehaviourManagers, &CleanupBehaviourManagers);
  Object::ReplaceClassCallbacks(DelayedCallManager::kClassID, &DelayedCallManager::RegisterClass,
                                nullptr, nullptr);
}
