// Hands the tests the level's prefabs.
using KorvaEngine;

namespace GameTests.Allies
{
    public class AllyPrefabs : MonoBehaviour
    {
        public Transform ally, follower, runner, simple, soldier, grunt, grenadier, walker;
        public Transform crate, debris, hitEffect, deathSmoke, deathBurst, deathSelf, roamer, beast;
    }
}
