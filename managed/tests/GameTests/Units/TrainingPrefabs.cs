// The pickups of the Training level, for the tutorial-step tests.
using KorvaEngine;

namespace GameTests.Units
{
    public class TrainingPrefabs : MonoBehaviour
    {
        public Transform bonus;
        public Transform item;
    }
}
