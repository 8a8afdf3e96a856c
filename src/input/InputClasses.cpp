/*
 * Hands TimeManager and InputManager to Object::ReplaceClassCallbacks, each by its class ID with
 * its own instance of the register template.
 */
#include "input/InputClasses.h"

#include "input/InputManager.h"
#include "input/TimeManager.h"
#include "serialize/TransferFunctions.h"

void RegisterInputClasses() {
  Object::ReplaceClassCallbacks(TimeManager::kClassID, &RegisterClassWithTransfer<TimeManager>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(InputManager::kClassID, &RegisterClassWithTransfer<InputManager>,
                                nullptr, nullptr);
}
