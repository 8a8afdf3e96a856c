/*
 * Puts registration callbacks built from a transfer template in place of those held for the three
 * network classes, each keyed by its class ID. The two remaining callback arguments are null for
 * all three classes.
 */
#include "network/NetworkClasses.h"

#include "network/MasterServerInterface.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "serialize/TransferFunctions.h"

void RegisterNetworkClasses() {
  Object::ReplaceClassCallbacks(NetworkView::kClassID, &RegisterClassWithTransfer<NetworkView>,
                                nullptr, nullptr);
  Object::ReplaceClassCallbacks(NetworkManager::kClassID,
                                &RegisterClassWithTransfer<NetworkManager>, nullptr, nullptr);
  Object::ReplaceClassCallbacks(MasterServerInterface::kClassID,
                                &RegisterClassWithTransfer<MasterServerInterface>, nullptr,
                                nullptr);
}
