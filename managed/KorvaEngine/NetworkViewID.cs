// The id that names a network view on every machine: a scene id with the level prefix of its
// load, or an id the server handed out. Laid out as the engine's own (three 32-bit words).
namespace KorvaEngine
{
    public struct NetworkViewID
    {
        internal uint m_LevelPrefix;
        internal uint m_ID;
        internal uint m_Type;

        // The id no view carries.
        public static NetworkViewID unassigned { get { return new NetworkViewID(); } }

        public static bool operator ==(NetworkViewID a, NetworkViewID b)
        {
            return a.m_LevelPrefix == b.m_LevelPrefix && a.m_ID == b.m_ID && a.m_Type == b.m_Type;
        }
        public static bool operator !=(NetworkViewID a, NetworkViewID b) { return !(a == b); }
        public override bool Equals(object other)
        {
            return other is NetworkViewID && (NetworkViewID)other == this;
        }
        public override int GetHashCode() { return (int)(m_ID ^ (m_Type << 30) ^ (m_LevelPrefix << 16)); }

        // The engine's text form.
        public override string ToString()
        {
            if (m_Type == 1)
                return "SceneID: " + m_ID + " Level Prefix: " + m_LevelPrefix;
            return "AllocatedID: " + m_ID;
        }
    }
}
