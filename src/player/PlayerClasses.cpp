/*
 * Replaces the callbacks that the object system holds for PreloadData's class id.
 */
#include "player/PlayerClasses.h"

#include "player/PreloadData.h"
#include "serialize/TransferFunctions.h"

void RegisterPlayerClasses() {
  Object::ReplaceClassCallbacks(PreloadData::kClassID, &RegisterClassWithTransfer<PreloadData>,
                                nullptr, nullptr);
}
