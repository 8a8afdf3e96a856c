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

namespace KorvaBehaviourFixtures
{
    // Remote procedures of several signatures, one returning an enumerator, one throwing and
    // one with a parameter type no call can carry.
    public class NetworkCalls : MonoBehaviour
    {
        [RPC] void Count(int n) { Trace.Add("Count " + n); }
        [RPC] void Greet(int n, string text, NetworkMessageInfo info)
        {
            Trace.Add("Greet " + n + " " + text + " " + info.sender + " " + info.timestamp + " " + info.viewID);
        }
        [RPC] void Place(Vector3 position, Quaternion rotation)
        {
            Trace.Add("Place " + position.x + "," + position.y + "," + position.z + " " + rotation.w);
        }
        [RPC] void Mixed(bool flag, float f, byte[] bytes, NetworkPlayer player, NetworkViewID id)
        {
            Trace.Add("Mixed " + flag + " " + f + " " + bytes.Length + ":" + (bytes.Length > 0 ? bytes[0] : 0) + " " +
                      player + " " + id);
        }
        [RPC] void Paint(Color color) { Trace.Add("Paint"); }
        [RPC] System.Collections.IEnumerator Wait()
        {
            Trace.Add("Wait begins");
            yield return null;
            Trace.Add("Wait ends");
        }
        [RPC] void Throw() { throw new System.InvalidOperationException("thrown on purpose"); }
        void Plain(int n) { Trace.Add("Plain " + n); }
        void OnNetworkInstantiate(NetworkMessageInfo info)
        {
            Trace.Add("OnNetworkInstantiate " + info.sender + " " + info.timestamp + " " + info.viewID);
        }
    }

    // A second script with the same procedure: reached only when the first one fails.
    public class NetworkCallsToo : MonoBehaviour
    {
        [RPC] void Count(int n) { Trace.Add("CountToo " + n); }
        [RPC] void Paint(int n) { Trace.Add("PaintToo " + n); }
    }

    // A view's state packed by a script.
    public class NetworkPackedState : MonoBehaviour
    {
        public int health;
        public Vector3 where;
        public bool fail;
        public bool quiet;
        void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
        {
            stream.Serialize(ref health);
            stream.Serialize(ref where);
            if (!quiet)
                Trace.Add("Serialize " + (stream.isWriting ? "writing" : "reading") + " " + health + " " + info.sender +
                          " " + info.timestamp + " " + info.viewID);
            if (fail) throw new System.InvalidOperationException("packing failed");
        }
    }
}

namespace KorvaBehaviourFixtures
{
    // Remote procedures that do next to nothing, for the cost of arrival itself.
    public class NetworkCallTargets : MonoBehaviour
    {
        public static int sum;
        [RPC] void One(int n) { sum += n; }
        [RPC] void Three(int n, string text, NetworkMessageInfo info) { sum += n + text.Length + info.sender.Index; }
        [RPC] void Pose(Vector3 position, Quaternion rotation) { sum += (int)(position.x + rotation.w); }
    }
}
