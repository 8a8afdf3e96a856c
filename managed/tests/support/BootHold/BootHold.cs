// A test bundle's hold on the boot scene: without a cloud account the boot scene goes on to the
// title by itself in its first frames, and a title that ran beside the tests would change the
// frame rate and the run's start-up state under them. The first boot scene of the host process
// keeps its wait switched off; a test that opens the boot scene again sees it as a player does.
using KorvaEngine;

namespace GameTests
{
    public class BootHold : MonoBehaviour
    {
        static bool held;

        void Awake()
        {
            if (held) return;
            held = true;
            foreach (Object found in Object.FindObjectsOfType(typeof(CloudFileChecker)))
                ((CloudFileChecker)found).enabled = false;
        }
    }
}
