// The scene side of a native plug-in service: native code addresses its answers to a scene
// object by name, so the manager names its object after its own class and keeps it across level
// loads. Subclasses turn each answer (one text) into one of their class-wide events.
using KorvaEngine;

namespace PlatformServices
{
    public abstract class PluginManager : MonoBehaviour
    {
        protected virtual void Awake()
        {
            gameObject.name = GetType().Name;
            DontDestroyOnLoad(this);
        }
    }
}
