// Hands the tests the level's prefabs and clips.
using KorvaEngine;

namespace GameTests.SceneBehaviours
{
    public class BehaviourPrefabs : MonoBehaviour
    {
        public Transform oneShot, loopingParent, legacy, loopingOnly, toggle, musicA, musicB, musicC, ambience, swapper;
        public AudioClip longClip, shortClip;

        public static BehaviourPrefabs Get()
        {
            return GameObject.Find("Fixtures").GetComponent<BehaviourPrefabs>();
        }

        public static Transform Make(Transform prefab, Vector3 at)
        {
            return (Transform)Object.Instantiate(prefab, at, prefab.rotation);
        }
    }
}
