// Why the connection to the server ended, as OnDisconnectedFromServer reports it.
namespace KorvaEngine
{
    public enum NetworkDisconnection
    {
        Disconnected = 19,
        LostConnection = 20,
    }
}
