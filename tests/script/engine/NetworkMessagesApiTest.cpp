// The network manager's script messages, sent as it sends them (to every active game object,
// one int argument or none), reach a behaviour's methods typed as NetworkPlayer,
// NetworkDisconnection, NetworkConnectionError and MasterServerEvent.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "baseclasses/MessageIdentifier.h"
#include "scene/GameObjectCreation.h"

namespace {
class NetworkMessagesApiTest : public ScriptEngineTest {};
}  // namespace

TEST_F(NetworkMessagesApiTest, TheMessagesArriveWithTheirManagedTypes) {
  AddScript("NetworkEvents");
  Trace();
  LogCapture log;
  struct Sent {
    MessageIdentifier* message;
    int argument;
  };
  const Sent sent[] = {
      {&kOnServerInitialized, -2},      {&kOnPlayerConnected, 3},   {&kOnPlayerDisconnected, 1},
      {&kOnDisconnectedFromServer, 20}, {&kOnFailedToConnect, 23},  {&kOnFailedToConnect, -5},
      {&kOnFailedToConnect, 71},        {&kOnMasterServerEvent, 4},
  };
  for (const Sent& s : sent) {
    MessageData data = MessageData::Int(s.argument);
    SendMessageToAllActiveGameObjects(*s.message, data);
  }
  MessageData none;
  SendMessageToAllActiveGameObjects(kOnConnectedToServer, none);
  EXPECT_EQ(Trace(),
            "OnServerInitialized -2 OnPlayerConnected 3 OnPlayerDisconnected 1 "
            "OnDisconnectedFromServer LostConnection OnFailedToConnect InvalidPassword "
            "OnFailedToConnect InternalDirectConnectFailed OnFailedToConnect "
            "NATTargetConnectionLost OnMasterServerEvent HostListReceived OnConnectedToServer");
  EXPECT_FALSE(log.Contains("Script error", true));
}
