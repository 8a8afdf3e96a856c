// Counts the copies of the optional service prefab that came alive.
using KorvaEngine;

namespace GameCenterTests
{
    public class ServiceMarker : MonoBehaviour
    {
        public static int awakened;

        void Awake()
        {
            ++awakened;
        }
    }
}
