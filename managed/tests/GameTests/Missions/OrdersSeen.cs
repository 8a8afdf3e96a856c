// Only the headless mission runs without taps carry it: their player has already seen the
// one-time orders pop-up, so no pop-up pauses the mission for a tap that never comes.
using KorvaEngine;

namespace GameTests.Missions
{
    public class OrdersSeen : MonoBehaviour
    {
        public const int OrdersPopup = 0;

        void Awake()
        {
            PopupRegistry.MarkShown(OrdersPopup);
        }
    }
}
