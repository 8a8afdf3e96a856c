// A player of a network game as the network messages name it: the player id (0 the server,
// -1 and -2 the proxy answers of OnServerInitialized).
namespace KorvaEngine
{
    public struct NetworkPlayer
    {
        // The only field: the message's int argument is this struct's whole layout.
        internal int index;

        public NetworkPlayer(int index)
        {
            this.index = index;
        }

        public int Index { get { return index; } }

        public static bool operator ==(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
        public static bool operator !=(NetworkPlayer a, NetworkPlayer b) { return a.index != b.index; }
        public override bool Equals(object other)
        {
            return other is NetworkPlayer && ((NetworkPlayer)other).index == index;
        }
        public override int GetHashCode() { return index; }
        public override string ToString() { return index.ToString(); }
    }
}
