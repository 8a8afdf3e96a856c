// Hands the battle tests the level's prefabs.
using KorvaEngine;

namespace GameTests.Combat
{
    public class CombatPrefabs : MonoBehaviour
    {
        public Transform bullet, gate, gunnerPost, mortar, charge, blast;
        public Transform recruit, arrivalEffect, signal, roamer, roar, flame;
        public Transform crate, carrier, ruin;
    }
}
