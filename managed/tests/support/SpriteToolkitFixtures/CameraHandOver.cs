// Hands the camera users of its object their camera once every behaviour has started (in the
// first frame's LateUpdate, then it switches itself off), as a game's screen does when it shows
// its interface: each one's own camera is re-applied.
using KorvaEngine;

namespace SpriteToolkitFixtures
{
    public class CameraHandOver : MonoBehaviour
    {
        void LateUpdate()
        {
            enabled = false;
            foreach (MonoBehaviour behaviour in gameObject.GetComponents<MonoBehaviour>())
            {
                ICameraUser user = behaviour as ICameraUser;
                if (user != null) user.RefreshCamera();
            }
        }
    }

    // Counts the placements' move messages.
    public class MoveCounter : MonoBehaviour
    {
        public int moves;

        void OnScreenAnchorMoved()
        {
            ++moves;
        }
    }
}
