// What the network views need of the script host, which sits above them: packing a script's
// state, calling remote procedures and the instantiation notice on behaviours, and a script's
// destroy. The script area installs them; without it scripts are skipped.
#pragma once

#include <string>

#include "network/NetworkView.h"

class BitstreamPacker;
class MonoBehaviour;
namespace NetKit {
class BitStream;
}

struct NetworkScriptHooks {
  // A script-observed behaviour (class 114) through its OnSerializeNetworkView; false when the
  // behaviour is inactive, has no instance or no such method (nothing was packed).
  bool (*serializeScript)(Korva::Component& behaviour, BitstreamPacker& packer,
                          const NetworkMessageInfo& info, NetworkView& view) = nullptr;
  // Finds the procedure among the object's scripts and invokes it with the arguments that
  // follow in the stream, reporting what fails with the view as context.
  void (*invokeRPC)(Korva::GameObject& object, const std::string& name,
                    NetKit::BitStream& parameters, const NetworkMessageInfo& info,
                    NetworkView& view) = nullptr;
  // OnNetworkInstantiate on every behaviour of the new object and its children.
  void (*notifyInstantiated)(Korva::GameObject& object, const NetworkMessageInfo& info) = nullptr;
  // A script's Destroy of the object (a delay of 0 or less: at once).
  void (*destroyObject)(int instanceID, float delay) = nullptr;
};

void SetNetworkScriptHooks(const NetworkScriptHooks& hooks);
const NetworkScriptHooks& GetNetworkScriptHooks();
