#include "network/NetworkClasses.h"

#include "network/NetworkManager.h"
#include "serialize/TransferFunctions.h"

void RegisterNetworkClasses() {
  Object::ReplaceClassCallbacks(NetworkManager::kClassID,
                                &RegisterClassWithTransfer<NetworkManager>, nullptr, nullptr);
}
