// What a script hears with a packed state, an arriving call or a network instantiation: the
// sender's time in seconds (-1 for none), the sender and the view. Laid out as the engine's own.
namespace KorvaEngine
{
    public struct NetworkMessageInfo
    {
        // Filled by the engine.
#pragma warning disable 649
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;
#pragma warning restore 649

        public double timestamp { get { return m_TimeStamp; } }
        public NetworkPlayer sender { get { return m_Sender; } }
        public NetworkViewID viewID { get { return m_ViewID; } }
    }
}
