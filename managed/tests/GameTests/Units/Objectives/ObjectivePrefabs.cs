// Hands the tests the level's prefabs.
using KorvaEngine;

namespace GameTests.Objectives
{
    public class ObjectivePrefabs : MonoBehaviour
    {
        public Transform walker, bunker, wreck, blast, smoke, explosion, impact, windmill;
        public Transform drop, parachute, crateGlow, bonusCrate, healthCrate, dust, powder, idler;
    }
}
