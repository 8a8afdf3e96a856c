// Why a connection attempt failed, as OnFailedToConnect and OnFailedToConnectToMasterServer
// report it: the network kit's message ids, or a negative code of the engine's own.
namespace KorvaEngine
{
    public enum NetworkConnectionError
    {
        NoError = 0,
        ConnectionFailed = 15,
        AlreadyConnectedToServer = 16,
        TooManyConnectedPlayers = 18,
        RSAPublicKeyMismatch = 21,
        ConnectionBanned = 22,
        InvalidPassword = 23,
        NATTargetNotConnected = 69,
        NATTargetConnectionLost = 71,
        NATPunchthroughFailed = 73,
        CreateSocketOrThreadFailure = -2,
        IncorrectParameters = -3,
        InternalDirectConnectFailed = -5,
    }
}
