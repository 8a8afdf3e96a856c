// Hands the tests the level's prefabs: the unit, the squad's charge and projectile, the target
// ring, the pickups and the four collectibles, the bombardment's marker and shell,
// a plain enemy, three heavies, a grenadier, the two gunners, a plain shooter and a bombardier.
using KorvaEngine;

namespace GameTests.Units
{
    public class UnitPrefabs : MonoBehaviour
    {
        public Transform trooper;
        public Transform charge;
        public Transform rocket;
        public Transform ring;
        public Transform healthPack;
        public Transform bonus;
        public Transform itemA, itemB, itemC, itemD;
        public Transform bombMarker, shell;
        public Transform grunt, heavy, strider, grenadier, brute;
        public Transform gunner, holdingGunner, shooter, bombardier;
    }
}
