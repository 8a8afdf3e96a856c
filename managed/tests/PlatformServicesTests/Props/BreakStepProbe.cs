// Tells a test the moment a copy of its object is made: a break's steps that make objects (the
// trigger's spawn, the effect) show through it what the steps before them had already done.
using KorvaEngine;

namespace GameTests.Props
{
    public class BreakStepProbe : MonoBehaviour
    {
        public static System.Action<GameObject> woke;

        void Awake()
        {
            if (woke != null) woke(gameObject);
        }
    }
}
