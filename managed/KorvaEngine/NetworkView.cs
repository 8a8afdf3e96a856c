// The network view component as scripts reach it through GameObject.networkView; its behaviour
// is the component's own.
namespace KorvaEngine
{
    public sealed class NetworkView : Behaviour
    {
        public NetworkView()
        {
        }
    }
}
