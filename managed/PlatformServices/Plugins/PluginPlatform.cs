// The platform gate every binding of a native plug-in service passes first: the services exist
// only in the iPhone player, and elsewhere a binding calls nothing and answers its off-device
// value (false, 0, the empty string, nothing).
using KorvaEngine;

namespace PlatformServices
{
    public static class PluginPlatform
    {
        public const RuntimePlatform kServicePlatform = RuntimePlatform.IPhonePlayer;

        public static bool servicesAvailable
        {
            get { return Application.platform == kServicePlatform; }
        }
    }
}
