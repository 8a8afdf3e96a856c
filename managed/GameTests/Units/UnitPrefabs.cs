// Hands the tests the level's prefabs: the unit, the squad's charge and projectile, the target
// ring.
using KorvaEngine;

namespace GameTests.Units
{
    public class UnitPrefabs : MonoBehaviour
    {
        public Transform trooper;
        public Transform charge;
        public Transform rocket;
        public Transform ring;
    }
}
