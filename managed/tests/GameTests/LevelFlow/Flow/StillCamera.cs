// Holds the main camera as the level sets it up, for the run whose recorded taps are aimed from
// there: the battle camera's follow and the zoom's field of view are switched off before their
// first step.
using KorvaEngine;

namespace GameTests.Flow
{
    public class StillCamera : MonoBehaviour
    {
        void Start()
        {
            BattleCamera follow = GetComponent<BattleCamera>();
            if (follow != null) follow.enabled = false;
            CameraZoomControl zoom = GetComponent<CameraZoomControl>();
            if (zoom != null) zoom.enabled = false;
        }
    }
}
