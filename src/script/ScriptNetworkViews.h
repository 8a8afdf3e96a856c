// The script side of network views: every RPC-attributed method registered as a procedure of
// the network manager's peer, a script's OnSerializeNetworkView packing the view's state
// through a managed BitStream, arriving calls invoked with their arguments unpacked by the
// method's parameter list, and OnNetworkInstantiate on new copies.
#pragma once

#include <string>

#include "script/MonoTypes.h"

class MonoBehaviour;
namespace Korva {
class GameObject;
}
struct NetworkMessageInfo;
class NetworkView;
namespace NetKit {
class BitStream;
}

// Installs the registration hook and the network views' script hooks; called when the script
// classes register.
void InstallNetworkScriptHooks();
// Drops what was learnt about methods, when the runtime or its assemblies go.
void ForgetNetworkCallPlans();

// Reads one argument per parameter of the method from the stream (plain mode), the
// NetworkMessageInfo ones from the call info, and invokes it on the behaviour's instance; an
// enumerator result starts as a coroutine. False (reported with the view as context) when a
// parameter type is not supported or a read fails, or when the method throws (logged).
bool UnpackAndInvoke(MonoBehaviour& behaviour, MonoMethod* method, NetKit::BitStream& parameters,
                     const NetworkMessageInfo& info, NetworkView* view);
// The procedure on the first script of the object, in component order, that has it with the
// RPC attribute and whose invocation succeeds; the failures are reported.
void InvokeRPC(Korva::GameObject& object, const std::string& name, NetKit::BitStream& parameters,
               const NetworkMessageInfo& info, NetworkView& view);
