// A service prefab's stand-in content: counts the copies the bootstrap made.
using KorvaEngine;

namespace SocialTests
{
    public class ServiceMarker : MonoBehaviour
    {
        public static int created;

        void Awake()
        {
            created++;
        }
    }
}
