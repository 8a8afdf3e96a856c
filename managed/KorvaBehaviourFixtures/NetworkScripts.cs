// A behaviour that hears the network manager's script messages with their managed types.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class NetworkEvents : MonoBehaviour
    {
        void OnServerInitialized(NetworkPlayer player) { Trace.Add("OnServerInitialized " + player); }
        void OnPlayerConnected(NetworkPlayer player) { Trace.Add("OnPlayerConnected " + player.Index); }
        void OnConnectedToServer() { Trace.Add("OnConnectedToServer"); }
        void OnPlayerDisconnected(NetworkPlayer player) { Trace.Add("OnPlayerDisconnected " + player); }
        void OnDisconnectedFromServer(NetworkDisconnection reason) { Trace.Add("OnDisconnectedFromServer " + reason); }
        void OnFailedToConnect(NetworkConnectionError error) { Trace.Add("OnFailedToConnect " + error); }
        void OnMasterServerEvent(MasterServerEvent happened) { Trace.Add("OnMasterServerEvent " + happened); }
    }
}
