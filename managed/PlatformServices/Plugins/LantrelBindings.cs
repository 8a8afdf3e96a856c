// The player-services SDK's overlay (the pull-tab interface at the screen's edge) and its
// session, for scripts. Unlike the plug-in bindings these make no platform check: the four entry
// points are exported by every player, and the SDK decides what they do where it runs.
using System.Runtime.InteropServices;

namespace PlatformServices
{
    public static class LantrelBindings
    {
        [DllImport("__Internal")] static extern void activateLantrelUI();
        [DllImport("__Internal")] static extern void deactivateLantrelUI();
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool isLantrelUIActive();
        [DllImport("__Internal")] static extern void closeLantrelSession();

        public static void ActivateUI()
        {
            activateLantrelUI();
        }

        public static void DeactivateUI()
        {
            deactivateLantrelUI();
        }

        // The native answer is 0 or 1 in 32 bits; its low byte is the answer.
        public static bool IsUIActive()
        {
            return isLantrelUIActive();
        }

        public static void CloseSession()
        {
            closeLantrelSession();
        }
    }
}
